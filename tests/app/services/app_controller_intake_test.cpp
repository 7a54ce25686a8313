// How shots are taken in when they come close together, during a folder switch, when a
// step of their intake fails, into which folders, and around sample shots.
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/engine/editor_engine.h"
#include "controller_fixture.h"
#include "platform/file_moves.h"
#include "qt_task.h"
#include "tests/app/support/file_helpers.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::startTask;
using testsupport::waitForTask;

QString text(const fs::path& path) { return QString::fromStdString(path.string()); }

TEST_F(ControllerTest, ShotsBackToBackEnterInTheOrderTheyCame) {
    start();
    tether().update({.naming = TetherNaming::customSequence, .customName = "Party"});
    shoot("DSCF0001.JPG");
    shoot("DSCF0002.JPG");
    ASSERT_TRUE(awaitPhotos(2));
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Party_0002.JPG", "Party_0001.JPG"}));
}

TEST_F(ControllerTest, AShotSavedIntoTheFolderLeftDuringASwitchStaysThereUnlisted) {
    start();
    fujifilm->holdNextObjectData(1);
    std::vector<std::uint8_t> large(600 * 1024, 0x5A);
    shoot("DSCF0001.JPG", large);
    ASSERT_TRUE(passTimeUntil([&] { return logHas("New shot: DSCF0001.JPG"); }));
    ASSERT_TRUE(fujifilm->awaitHeld());
    const fs::path other = testsupport::makeTempDir("other");
    waitForTask(controller->openFolder(other));
    fujifilm->releaseHold();
    ASSERT_TRUE(passTimeUntil([&] { return logHas("Not added to the open folder: "); }));
    EXPECT_TRUE(logHas("Not added to the open folder: " + text(folder / "DSCF0001.JPG")));
    EXPECT_TRUE(library().photos().empty());
    EXPECT_TRUE(fs::exists(folder / "DSCF0001.JPG"));
    EXPECT_EQ(plugin->CurrentDestination(), other.string());
}

TEST_F(ControllerTest, AShotThatComesWhileItsFolderIsOpenedAgainIsListedOnceWithItsLook) {
    start();
    controller->presets().setAuto(true, 0.8, QStringLiteral("portrait-warm"));
    tether().update({.nextEffect = TetherNextEffect::look});
    testsupport::writeBytes(folder / "DSCF0001.JPG", "saved by the camera");
    const auto reopened = startTask(controller->openFolder(folder));
    // The reopening scan may already have listed the file by now (its off-thread listing can
    // finish before the coroutine awaits it); either way the shot must not list it twice.
    emit controller->camera().shots(text(folder / "DSCF0001.JPG"));
    ASSERT_TRUE(reopened->waitUntilDone());
    ASSERT_TRUE(eventually([&] { return !library().photos().empty() && library().photos().front()->lookId(); }));
    EXPECT_EQ(listedNames(), std::vector<std::string>{"DSCF0001.JPG"});
    EXPECT_EQ(library().photos().front()->lookId(), QStringLiteral("portrait-warm"));
}

TEST_F(ControllerTest, APathWithNoFileIsSkippedAndAFileThatDoesNotDecodeStillEnters) {
    start();
    emit controller->camera().shots(text(folder / "GONE.JPG"));
    testsupport::drainUiQueue();
    EXPECT_TRUE(library().photos().empty());

    shoot("DSCF0001.JPG", {'n', 'o', 't', ' ', 'a', ' ', 'J', 'P', 'E', 'G'});
    ASSERT_TRUE(awaitPhotos(1));
    const auto preview = testsupport::outcomeOf(
        EditorEngine::renderPreviewInBackground((folder / "DSCF0001.JPG").string(), Adjustments(), 40));
    const auto error = preview->template thrown<std::runtime_error>();
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "Unsupported or unreadable image");
}

TEST_F(ControllerTest, ALongCustomNameIsCutSoThatTheShotIsStillRenamed) {
    start();
    tether().update({.naming = TetherNaming::customAndFile, .customName = QString(250, QLatin1Char('a'))});
    shoot("DSCF0001.JPG");
    ASSERT_TRUE(awaitPhotos(1));
    const std::string name = listedNames().front();
    EXPECT_TRUE(name.starts_with("aaa") && name.ends_with(" - DSCF0001.JPG")) << name;
    EXPECT_LE(name.size(), 255u);
    EXPECT_FALSE(logHas("Could not rename "));
}

// Without a camera: the test saves the shots itself, so no other thread moves files while a
// test's rename stands in.
class IntakeFailureTest : public ControllerTest {
protected:
    void SetUp() override {
        SettingsStore::instance().setString("workingFolder", text(folder));
        waitForTask(controller->init());
    }
    void arrive(const std::string& name) {
        testsupport::writeBytes(folder / name, "saved by the camera");
        emit controller->camera().shots(text(folder / name));
    }
};

TEST_F(IntakeFailureTest, AShotWhoseStepFailsIsListedOrLoggedAndTheNextGoesOn) {
    struct Row {
        const char* what;
        std::function<std::shared_ptr<void>()> fail;
        std::string listedAs;
        QString logged;
    };
    const Row rows[] = {
        {"its rename is refused",
         [this]() -> std::shared_ptr<void> {
             tether().update({.naming = TetherNaming::customSequence, .customName = "Party"});
             return std::make_shared<platform::ScopedRenameNoReplace>(
                 [](const std::string&, const std::string&) { return EACCES; });
         },
         "DSCF0001.JPG", "Could not rename DSCF0001.JPG: Permission denied"},
        {"its look fails once it is listed",
         [this]() -> std::shared_ptr<void> {
             controller->presets().setAuto(true, 0.8, QStringLiteral("portrait-warm"));
             tether().update({.nextEffect = TetherNextEffect::look});
             auto connection = std::make_shared<QMetaObject::Connection>();
             *connection = QObject::connect(&library(), &Library::changed, [connection] {
                 QObject::disconnect(*connection);
                 throw std::runtime_error("the look could not be applied");
             });
             return connection;
         },
         "DSCF0001.JPG", "Could not add DSCF0001.JPG: the look could not be applied"},
        {"its analysis cannot run (no engine)",
         []() -> std::shared_ptr<void> { return nullptr; }, "DSCF0001.JPG", QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(controller->qualityFilter().enabled()) << "the shot is judged";
        const qsizetype mark = controller->camera().log().size();
        {
            const std::shared_ptr<void> failing = row.fail();
            arrive("DSCF0001.JPG");
            ASSERT_TRUE(eventually([&] { return library().photos().size() == 1; }));
        }
        if (!row.logged.isEmpty()) {
            EXPECT_TRUE(eventually([&] { return logHas(row.logged, mark); }));
        }
        EXPECT_EQ(listedNames(), std::vector<std::string>{row.listedAs});
        EXPECT_TRUE(fs::exists(folder / row.listedAs)) << "the shot stays where it is";
        EXPECT_FALSE(library().photos().front()->issues()) << "judged without an engine";
        // The intake goes on with the next shot.
        tether().update({.nextEffect = TetherNextEffect::none, .naming = TetherNaming::original});
        arrive("DSCF0002.JPG");
        ASSERT_TRUE(eventually([&] { return library().photos().size() == 2; }));
        EXPECT_EQ(listedNames().front(), "DSCF0002.JPG");

        waitForTask(controller->openFolder(testsupport::makeTempDir("between")));
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
        waitForTask(controller->openFolder(folder));
    }
}

TEST_F(ControllerTest, AFolderWhoseNameIsNotUtf8IsRefusedAndShotsGoOnIntoThePreviousOne) {
    start();
    const fs::path refused = testsupport::makeTempDir("names") / "Kh\xe1" "ch";  // Latin-1, not UTF-8
    fs::create_directory(refused);
    const auto opening = testsupport::outcomeOf(controller->openFolder(refused));
    const auto error = opening->template thrown<std::runtime_error>();
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "This folder's name cannot be used for tethered shots");
    EXPECT_TRUE(logHas("This folder's name cannot be used for tethered shots"));
    EXPECT_EQ(library().folder(), folder);
    EXPECT_EQ(SettingsStore::instance().getString("workingFolder"), text(folder));
    EXPECT_EQ(plugin->CurrentDestination(), folder.string());

    shoot("DSCF0001.JPG");
    ASSERT_TRUE(awaitPhotos(1));
    EXPECT_EQ(library().photos().front()->path(), folder / "DSCF0001.JPG");
    EXPECT_TRUE(fs::is_empty(refused));
}

// Sample shots go to a folder on another file system, as the system's temporary folder can be.
class SampleShotTest : public ControllerTest {
protected:
    ~SampleShotTest() override { fs::remove_all(samples); }

    std::shared_ptr<testsupport::TaskOutcome<std::optional<fs::path>>> sample() {
        return startTask(controller->captureSample(samples));
    }
    // The camera took the release (its photo may already be on its way).
    void awaitRelease() {
        ASSERT_TRUE(eventually([&] { return logHas("Remote capture: shutter released", releaseMark); }));
        releaseMark = controller->camera().log().size();
    }
    // Puts a RAW on the camera, announced with the next listing.
    void putRaw(const std::string& name, std::size_t size = 300) {
        tethra::simcam::SimObject raw;
        raw.format = 0xB103;
        raw.filename.assign(name.begin(), name.end());
        raw.bytes = std::make_shared<const tethra::simcam::Bytes>(std::vector<std::uint8_t>(size, 7));
        fujifilm->addObject(raw);
    }
    std::vector<std::string> samplesTaken() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(samples)) names.push_back(entry.path().filename().string());
        return names;
    }

    qsizetype releaseMark = 0;
    const fs::path samples = fs::path("/dev/shm") / ("orvela-samples-" + std::to_string(::getpid()));
};

TEST_F(SampleShotTest, TheSampleGoesToItsFolderAndItsRawIsRemovedWhicheverComesFirst) {
    for (const bool rawFirst : {false, true}) {
        SCOPED_TRACE(rawFirst ? "RAW first" : "JPEG first");
        if (!rawFirst) start();
        // The camera numbers its shots from 1 again once the first is off the card; the
        // RAWs differ in size, so the plug-in takes the second for a new photo.
        const std::string raw = "DSCF0001.RAF";
        const std::size_t rawSize = rawFirst ? 400 : 300;
        const qsizetype mark = controller->camera().log().size();
        const auto saved = [&](const std::string& name) {
            return logHas(QString::fromStdString("✓ Saved " + name), mark);
        };
        if (rawFirst) putRaw(raw, rawSize);
        const auto taken = sample();
        awaitRelease();
        if (!rawFirst) putRaw(raw, rawSize);
        ASSERT_TRUE(passTimeUntil([&] { return taken->done && saved(raw) && !fs::exists(folder / raw); }))
            << "the sample's RAW stays";
        ASSERT_TRUE(taken->value && *taken->value);
        const fs::path file = **taken->value;
        EXPECT_EQ(file.parent_path(), samples);
        EXPECT_TRUE(file.filename().string().starts_with("sample-")) << file;
        EXPECT_EQ(file.extension(), ".JPG");
        EXPECT_TRUE(fs::exists(file));
        EXPECT_EQ(testsupport::namesIn(folder), QStringList{}) << "the camera's files stay";
        EXPECT_TRUE(library().photos().empty());
        fs::remove(file);
    }
}

TEST_F(SampleShotTest, ARawThatReusesTheSamplesNameAfterAnotherShotIsKept) {
    start();
    const auto taken = sample();
    awaitRelease();
    ASSERT_TRUE(passTimeUntil([&] { return taken->done; }));
    ASSERT_TRUE(taken->value && *taken->value);
    shoot("IMG_0002.JPG");
    ASSERT_TRUE(awaitPhotos(1));
    // The camera's counter was reset: its next RAW has the sample's name.
    const int before = shotsArrived;
    putRaw("DSCF0001.RAF");
    ASSERT_TRUE(awaitShots(before + 1));
    EXPECT_TRUE(fs::exists(folder / "DSCF0001.RAF"));
    EXPECT_EQ(listedNames(), std::vector<std::string>{"IMG_0002.JPG"});
}

TEST_F(SampleShotTest, NoPhotoInTimeGivesNoneAndTheLatePhotoIsAnOrdinaryShot) {
    start();
    fujifilm->setShotBytes(std::vector<std::uint8_t>(600 * 1024, 0x5A));
    fujifilm->holdNextObjectData(1);
    const auto taken = sample();
    awaitRelease();
    ASSERT_TRUE(passTimeUntil([&] { return logHas("New shot: DSCF0001.JPG"); }));
    ASSERT_TRUE(fujifilm->awaitHeld());
    ASSERT_TRUE(eventually([&] { return time.hasPendingTask(); })) << "the wait for the photo runs";
    time.advance(AppController::sampleTimeLimit);
    ASSERT_TRUE(taken->waitUntilDone());
    ASSERT_TRUE(taken->value);
    EXPECT_EQ(*taken->value, std::nullopt) << "a sample";
    fujifilm->releaseHold();
    ASSERT_TRUE(awaitPhotos(1));
    EXPECT_EQ(listedNames(), std::vector<std::string>{"DSCF0001.JPG"});
}

TEST_F(SampleShotTest, NoSampleWhileTheShutterCountsDown) {
    start();
    controller->shutter().shoot();
    ASSERT_TRUE(controller->shutter().countdown());
    const auto taken = sample();
    ASSERT_TRUE(taken->waitUntilDone());
    ASSERT_TRUE(taken->value);
    EXPECT_EQ(*taken->value, std::nullopt) << "a sample";
    testsupport::drainUiQueue();
    const auto operations = fujifilm->operationsReceived();
    EXPECT_EQ(std::count(operations.begin(), operations.end(), ptp::kInitiateCapture), 0);
}

TEST_F(SampleShotTest, ACameraErrorIsLoggedAndGivesNone) {
    SettingsStore::instance().setString("workingFolder", text(folder));
    waitForTask(controller->init());
    const auto taken = sample();
    ASSERT_TRUE(taken->waitUntilDone());
    ASSERT_TRUE(taken->value);
    EXPECT_EQ(*taken->value, std::nullopt) << "a sample";
    EXPECT_TRUE(logHas("Sample shot: ")) << controller->camera().log().join("\n").toStdString();
}

}  // namespace
