// The controller's operations that need the photo engine, and the engine's side files.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "app/engine/editor_engine.h"
#include "app/engine/engine_worker_pool.h"
#include "controller_fixture.h"
#include "qt_task.h"
#include "tests/app/support/file_helpers.h"

namespace {

namespace fs = std::filesystem;
using testsupport::outcomeOf;
using testsupport::waitForTask;

// The controller on an open folder of real photos; no camera is needed here.
class EngineOperationsTest : public ControllerTest {
protected:
    EngineOperationsTest() { waitForTask(library().openFolder(folder)); }

    PhotoPtr addPhoto(const std::string& name, Adjustments adjustments = {}) {
        const std::vector<std::uint8_t> jpeg = smallJpeg();
        testsupport::writeBytes(folder / name, std::string(jpeg.begin(), jpeg.end()));
        return library().add(folder / name, {.adjustments = std::move(adjustments)});
    }

    QString lastStep(const Photo& photo) { return library().historyOf(photo).back().label(); }

    template <typename T>
    static std::string failureOf(QCoro::Task<T> task) {
        const auto outcome = outcomeOf(std::move(task));
        const auto error = outcome->template thrown<std::runtime_error>();
        return error ? error->what() : "(no failure)";
    }
};

TEST_F(EngineOperationsTest, BeforeThePoolRunsTheEngineIsNotStartedAndNothingChanges) {
    const PhotoPtr source = addPhoto("source.jpg");
    EXPECT_EQ(waitForTask(controller->matchColorsToThis(source)), 0) << "nothing ticked: no job at all";
    const PhotoPtr target = addPhoto("target.jpg");
    library().toggleChecked(target->path());
    EXPECT_EQ(failureOf(controller->autoColor(source)), "Engine not started");
    EXPECT_EQ(failureOf(controller->labStats(source->path())), "Engine not started");
    EXPECT_EQ(failureOf(controller->matchColorsToThis(source)), "Engine not started");
    EXPECT_TRUE(source->adjustments().isIdentity());
    EXPECT_FALSE(target->adjustments().hasColorMatch());
}

TEST_F(EngineOperationsTest, AutoColorReplacesTheEditAsOneStepOfTheHistory) {
    EngineWorkerPool::start(std::nullopt);
    const PhotoPtr photo = addPhoto("photo.jpg", Adjustments({.exposure = 0.2}));
    library().historyOf(*photo);  // shown, as a photo is before the panel edits it
    const Adjustments expected =
        waitForTask(EngineWorkerPool::current()->run(AutoColorJob{photo->path().string(), photo->adjustments()}));
    waitForTask(controller->autoColor(photo));
    EXPECT_EQ(photo->adjustments(), expected);
    EXPECT_EQ(lastStep(*photo), "Auto color");
    library().undo(*photo);
    EXPECT_EQ(photo->adjustments(), Adjustments({.exposure = 0.2}));

    testsupport::writeBytes(folder / "unreadable.jpg", "no pixels");
    const PhotoPtr unreadable = library().add(folder / "unreadable.jpg");
    EXPECT_EQ(failureOf(controller->autoColor(unreadable)), "Unsupported or unreadable image");
    EXPECT_TRUE(unreadable->adjustments().isIdentity());
}

TEST_F(EngineOperationsTest, AutoColorSetsItsOwnFieldsOnTheEditAsItStandsWhenTheAnswerLands) {
    EngineWorkerPool::start(std::nullopt);
    const PhotoPtr photo = addPhoto("photo.jpg", Adjustments({.exposure = 0.2}));
    const AdjustmentFields proposed =
        waitForTask(EngineWorkerPool::current()->run(AutoColorJob{photo->path().string(), photo->adjustments()}))
            .fields();
    auto correcting = controller->autoColor(photo);
    // The answer comes through the event loop: this edit lands while the job runs.
    library().setAdjustments(*photo, Adjustments({.exposure = 0.9, .saturation = 0.3, .bgBlur = 0.4, .skyStyle = 2}),
                             "Edit");
    waitForTask(std::move(correcting));
    const AdjustmentFields& f = photo->adjustments().fields();
    EXPECT_EQ(f.exposure, proposed.exposure);
    EXPECT_EQ(f.contrast, proposed.contrast);
    EXPECT_EQ(f.highlights, proposed.highlights);
    EXPECT_EQ(f.shadows, proposed.shadows);
    EXPECT_EQ(f.temperature, proposed.temperature);
    EXPECT_EQ(f.tint, proposed.tint);
    EXPECT_EQ(f.vibrance, proposed.vibrance);
    EXPECT_EQ(f.saturation, 0.3);
    EXPECT_EQ(f.bgBlur, 0.4);
    EXPECT_EQ(f.skyStyle, 2);
    EXPECT_EQ(lastStep(*photo), "Auto color");
}

TEST_F(EngineOperationsTest, MatchingGivesEachTickedPhotoTheSourcesEditedColours) {
    EngineWorkerPool::start(std::nullopt);
    const PhotoPtr source = addPhoto("source.jpg", Adjustments({.exposure = 0.5}));
    std::vector<PhotoPtr> targets;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        targets.push_back(
            addPhoto(name, Adjustments({.contrast = 0.3, .matchStats = {1, 2, 3, 4, 5, 6}, .matchStrength = 0.4})));
        library().toggleChecked(targets.back()->path());
    }
    library().toggleChecked(source->path());
    const std::vector<double> stats =
        waitForTask(EditorEngine::editedStatsInBackground(source->path().string(), source->adjustments()));
    EXPECT_EQ(waitForTask(controller->matchColorsToThis(source)), 3);
    for (const PhotoPtr& target : targets) {
        EXPECT_EQ(target->adjustments(),
                  Adjustments({.contrast = 0.3, .matchStats = stats, .matchStrength = 0.9}));
        EXPECT_EQ(lastStep(*target), "Matched to source.jpg");
    }
    EXPECT_FALSE(source->adjustments().hasColorMatch());
    EXPECT_EQ(waitForTask(controller->labStats(source->path())).size(), 6u);
}

TEST_F(EngineOperationsTest, LiquifyIsStoredBesideThePhotoAndAnEmptyFieldRemovesIt) {
    const PhotoPtr photo = addPhoto("photo.jpg", Adjustments({.exposure = 0.1}));
    const fs::path file = EditorEngine::liquifyPathFor(photo->path().string());
    EXPECT_EQ(controller->loadLiquify(*photo), std::nullopt);
    LiquifyField field = LiquifyField::forAspect(4.0 / 3.0);
    field.dab(LiquifyTool::warp, 0.5, 0.5, 1.0, 0.1, 0.0, 1.0, 0.2, 1.0);
    QSignalSpy changes(&library(), &Library::changed);
    controller->saveLiquify(*photo, field);
    EXPECT_TRUE(fs::exists(file)) << "the hidden side folder is made";
    EXPECT_TRUE(photo->adjustments().fields().liquify);
    EXPECT_EQ(lastStep(*photo), "Liquify");
    EXPECT_EQ(photo->revision(), 1);
    ASSERT_TRUE(controller->loadLiquify(*photo));
    EXPECT_FALSE(controller->loadLiquify(*photo)->isEmpty());

    controller->saveLiquify(*photo, LiquifyField::forAspect(4.0 / 3.0));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(photo->adjustments().fields().liquify);
    EXPECT_EQ(photo->revision(), 2);
    EXPECT_GE(changes.count(), 4);
}

TEST_F(EngineOperationsTest, UndoingTheEraserRemovesItsBaseCopyAndAlwaysRefreshes) {
    const PhotoPtr photo = addPhoto("photo.jpg");
    EXPECT_FALSE(controller->hasErasing(*photo));
    const fs::path base = EditorEngine::basePathFor(photo->path().string());
    EditorEngine::createSidecarDir(base.string());
    testsupport::writeBytes(base, "erased pixels");
    EXPECT_TRUE(controller->hasErasing(*photo));
    QSignalSpy changes(&library(), &Library::changed);
    controller->undoErasing(*photo);
    EXPECT_FALSE(fs::exists(base));
    EXPECT_FALSE(controller->hasErasing(*photo));
    controller->undoErasing(*photo);
    EXPECT_EQ(changes.count(), 2) << "without a base copy the renders are made again all the same";
    EXPECT_EQ(photo->revision(), 2);
}

TEST_F(EngineOperationsTest, ALookSavedFromAPhotoNeverCarriesItsLiquify) {
    const PhotoPtr photo = addPhoto("photo.jpg", Adjustments({.exposure = 0.3, .liquify = true}));
    const Preset look = controller->savePreset(*photo, "Evening");
    EXPECT_EQ(look.adjustments(), Adjustments({.exposure = 0.3}));
    EXPECT_EQ(controller->presets().userLooks().front().id(), look.id());
}

TEST_F(EngineOperationsTest, MirrorFlipsEachPhotoBackAndForth) {
    const PhotoPtr plain = addPhoto("plain.jpg");
    const PhotoPtr flipped = addPhoto("flipped.jpg", Adjustments({.flipH = true}));
    controller->mirror({plain, flipped});
    EXPECT_TRUE(plain->adjustments().fields().flipH);
    EXPECT_FALSE(flipped->adjustments().fields().flipH);
    EXPECT_EQ(lastStep(*plain), "Mirror");
    EXPECT_EQ(lastStep(*flipped), "Mirror");
}

}  // namespace
