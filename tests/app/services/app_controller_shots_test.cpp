// Shots from the simulated Fujifilm camera through the real plug-in, camera service and
// controller into the library.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/engine/editor_engine.h"
#include "app/engine/engine_worker_pool.h"
#include "app/services/looks/built_in_looks.h"
#include "controller_fixture.h"
#include "qt_task.h"
#include "tests/app/support/file_helpers.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::waitForTask;

constexpr const char* kLook = "portrait-warm";

Adjustments lookAt(double intensity) {
    std::optional<Preset> look;
    for (const Preset& preset : builtInLooks())
        if (preset.id() == kLook) look = preset;
    return look->adjustments().scaled(intensity);
}

TEST_F(ControllerTest, ANewShotComesFirstInTheLibraryAndItsPreviewIsTheEnginesRender) {
    EngineWorkerPool::start(std::nullopt);
    start();
    controller->presets().setAuto(true, 0.6, QString(kLook));
    tether().update({.nextEffect = TetherNextEffect::look});
    library().add(folder / "earlier.jpg");

    shoot("DSCF0001.JPG");
    ASSERT_TRUE(awaitPhotos(2));
    const PhotoPtr shot = library().photos().front();
    EXPECT_EQ(shot->path(), folder / "DSCF0001.JPG");
    EXPECT_EQ(library().selected(), shot) << "locateLatest selects the new shot";
    EXPECT_EQ(shot->lookId(), QString(kLook));
    EXPECT_EQ(shot->adjustments(), lookAt(0.6));

    const std::vector<std::uint8_t> pooled =
        waitForTask(EditorEngine::renderPreviewInBackground(shot->path().string(), shot->adjustments(), 40));
    EXPECT_EQ(pooled, EditorEngine::renderPreview(shot->path().string(), lookAt(0.6), 40));

    tether().update({.preview = TetherPreview::stay});
    shoot("DSCF0002.JPG");
    ASSERT_TRUE(awaitPhotos(3));
    EXPECT_EQ(listedNames().front(), "DSCF0002.JPG");
    EXPECT_EQ(library().selected(), shot) << "stay keeps the selection";
}

// One case of the intake: what is set before the shot, what the camera names it, and what
// the library and the folder then hold.
struct IntakeCase {
    const char* what;
    std::function<void(AppController&, const fs::path& folder)> setUp;
    std::vector<std::string> cameraFiles;
    std::vector<std::string> listed;           // newest first
    std::vector<std::string> alsoInTheFolder;  // unlisted
    std::function<void(const Photo& shot)> check = {};
};

void setSequence(AppController& controller, qint64 number) {
    SettingsStore::instance().setInt("tether.sequence", number);
    waitForTask(controller.tetherSettings().load());
    controller.tetherSettings().update({.naming = TetherNaming::customSequence, .customName = "Party"});
}

// A photo edited before the shot, with a look and a liquify field.
void addEditedPhoto(AppController& controller, const fs::path& folder) {
    testsupport::writeBytes(folder / "before.jpg", "x");
    controller.library().add(folder / "before.jpg",
                             {.adjustments = Adjustments({.exposure = 0.4, .flipH = true, .liquify = true}),
                              .intensity = 0.7,
                              .lookId = QString(kLook)});
}

TEST_F(ControllerTest, EachShotGetsItsNameAndItsEditByTheTetherSettings) {
    const std::vector<IntakeCase> cases = {
        {"an upper-case extension is an image's", {}, {"IMG_0001.JPG"}, {"IMG_0001.JPG"}, {}},
        {"a sequence name", [](AppController& c, const fs::path&) { setSequence(c, 7); }, {"DSCF0002.jpg"},
         {"Party_0007.jpg"}, {}},
        {"a sequence name already taken",
         [](AppController& c, const fs::path& f) {
             setSequence(c, 7);
             testsupport::writeBytes(f / "Party_0007.jpg", "earlier");
         },
         {"DSCF0003.jpg"}, {"Party_0007-1.jpg"}, {"Party_0007.jpg"}},
        {"a sequence past four digits", [](AppController& c, const fs::path&) { setSequence(c, 12345); },
         {"DSCF0004.JPG"}, {"Party_12345.JPG"}, {}},
        {"a custom name with a slash",
         [](AppController& c, const fs::path&) {
             c.tetherSettings().update({.naming = TetherNaming::customAndFile, .customName = "Party/7"});
         },
         {"DSCF0005.JPG"}, {"Party_7 - DSCF0005.JPG"}, {}},
        {"sync previous after liquify", addEditedPhoto, {"DSCF0006.JPG"}, {"DSCF0006.JPG", "before.jpg"}, {},
         [](const Photo& shot) {
             EXPECT_EQ(shot.adjustments(), Adjustments({.exposure = 0.4, .flipH = true}));
             EXPECT_EQ(shot.lookId(), QString(kLook));
             EXPECT_EQ(shot.intensity(), 0.7);
         }},
        {"the auto look",
         [](AppController& c, const fs::path&) {
             c.presets().setAuto(true, 0.5, QString(kLook));
             c.tetherSettings().update({.nextEffect = TetherNextEffect::look});
         },
         {"DSCF0007.JPG"}, {"DSCF0007.JPG"}, {},
         [](const Photo& shot) {
             EXPECT_EQ(shot.adjustments(), lookAt(0.5));
             EXPECT_EQ(shot.lookId(), QString(kLook));
             EXPECT_EQ(shot.intensity(), 0.5);
         }},
        {"auto look with auto-apply off",
         [](AppController& c, const fs::path&) {
             c.presets().setAuto(false, 0.5, QString(kLook));
             c.tetherSettings().update({.nextEffect = TetherNextEffect::look});
         },
         {"DSCF0008.JPG"}, {"DSCF0008.JPG"}, {},
         [](const Photo& shot) {
             EXPECT_TRUE(shot.adjustments().isIdentity());
             EXPECT_EQ(shot.lookId(), std::nullopt);
             EXPECT_EQ(shot.intensity(), 1.0);
         }},
        {"mirror over a mirrored recipe",
         [](AppController& c, const fs::path& f) {
             addEditedPhoto(c, f);
             c.tetherSettings().setMirror(true);
         },
         {"DSCF0009.JPG"}, {"DSCF0009.JPG", "before.jpg"}, {},
         [](const Photo& shot) { EXPECT_TRUE(shot.adjustments().fields().flipH); }},
        {"RAW and JPEG", {}, {"DSCF0010.RAF", "DSCF0010.JPG"}, {"DSCF0010.JPG"}, {"DSCF0010.RAF"}},
        {"a file that is no image", {}, {"NOTES.TXT"}, {}, {"NOTES.TXT"}},
    };
    start();
    int row = 0;
    for (const IntakeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path rowFolder = folder / std::to_string(++row);
        waitForTask(controller->openFolder(rowFolder));
        tether().update({.nextEffect = TetherNextEffect::syncPrevious, .naming = TetherNaming::original});
        tether().setMirror(false);
        if (c.setUp) c.setUp(*controller, rowFolder);
        const int before = shotsArrived;
        for (const std::string& name : c.cameraFiles) shoot(name);
        ASSERT_TRUE(awaitShots(before + static_cast<int>(c.cameraFiles.size())));
        EXPECT_EQ(listedNames(), c.listed);
        QStringList expectedFiles;
        for (const auto& name : c.listed) expectedFiles << QString::fromStdString(name);
        for (const auto& name : c.alsoInTheFolder) expectedFiles << QString::fromStdString(name);
        expectedFiles.sort();
        QStringList files = testsupport::namesIn(rowFolder);
        // The edit record, written half a second after a change.
        files.removeIf([](const QString& name) { return name.startsWith(".caprivo.json"); });
        EXPECT_EQ(files, expectedFiles);
        if (c.check && !library().photos().empty()) c.check(*library().photos().front());
    }
}

}  // namespace
