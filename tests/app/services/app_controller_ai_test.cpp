// New shots framed and judged through the engine's AI jobs, and the controller's quality
// check and analysis, on synthetic networks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "app/engine/ai/auto_frame.h"
#include "app/engine/ai/photo_analysis.h"
#include "app/engine/editor_engine.h"
#include "app/engine/engine_worker_pool.h"
#include "app/mobile/photo_drive/drive_entry.h"
#include "controller_fixture.h"
#include "qt_task.h"
#include "tests/app/support/file_helpers.h"
#include "test_models.h"

namespace {

namespace fs = std::filesystem;
using testsupport::waitForTask;

// A face the detector finds in the shot's 640 x 480 detection copy.
const testmodels::DetectedFace kFace{270, 100, 100, 120};

class ShotAiTest : public ControllerTest {
protected:
    // The pool on a models folder whose detector finds kFace.
    void startEngine() { EngineWorkerPool::start(models.string()); }

    static std::vector<std::uint8_t> jpegOf(const cv::Mat& picture) {
        std::vector<std::uint8_t> jpeg;
        cv::imencode(".jpg", picture, jpeg);
        return jpeg;
    }
    // 1280 x 960, detected at 640 x 480.
    static std::vector<std::uint8_t> sharpShot() {
        cv::Mat picture(960, 1280, CV_8UC3);
        cv::theRNG().state = 3;
        cv::randu(picture, 0, 256);
        return jpegOf(picture);
    }
    static std::vector<std::uint8_t> flatShot() { return jpegOf(cv::Mat(960, 1280, CV_8UC3, cv::Scalar::all(128))); }

    // A photo of the open folder.
    PhotoPtr addPhoto(const std::string& name, const std::vector<std::uint8_t>& jpeg) {
        testsupport::writeBytes(folder / name, std::string(jpeg.begin(), jpeg.end()));
        return library().add(folder / name);
    }

    PhotoPtr takeShot(const std::string& name, std::vector<std::uint8_t> bytes) {
        const std::size_t before = library().photos().size();
        shoot(name, std::move(bytes));
        EXPECT_TRUE(awaitPhotos(before + 1));
        return library().photos().front();
    }

    QString lastStep(const Photo& photo) { return library().historyOf(photo).back().label(); }

    const fs::path models = testmodels::writeModels(testsupport::makeTempDir("models"), {640, 480}, {kFace});
};

TEST_F(ShotAiTest, AShotWithAFramingStyleIsCroppedAroundItsFace) {
    startEngine();
    start();
    tether().setAutoFrame(FrameStyle::id3x4);
    const PhotoPtr shot = takeShot("DSCF0001.JPG", sharpShot());
    ASSERT_TRUE(passTimeUntil([&] { return shot->adjustments().fields().crop != CropRatio::original; }));

    const Face face(270 / 640.0, 100 / 480.0, 100 / 640.0, 120 / 480.0,
                    {{{300 / 640.0, 148 / 480.0}, {340 / 640.0, 148 / 480.0}, {0, 0}, {305 / 640.0, 196 / 480.0},
                      {335 / 640.0, 196 / 480.0}}});
    const CropFrame expected = *AutoFrame::frameFor({face}, 1280, 960, FrameStyle::id3x4);
    EXPECT_EQ(shot->adjustments().fields().crop, CropRatio::r3x4);
    ASSERT_EQ(shot->adjustments().fields().frame.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(shot->adjustments().fields().frame[i], expected[i], 1e-4);
    EXPECT_EQ(lastStep(*shot), "Auto frame: ID photo 3×4");
}

TEST_F(ShotAiTest, WithoutTheFaceDetectorAutoFramingChangesNothing) {
    fs::remove(models / "yunet.onnx");
    startEngine();
    waitForTask(library().openFolder(folder));
    const PhotoPtr photo = addPhoto("a.jpg", sharpShot());
    EXPECT_FALSE(waitForTask(controller->autoFrame(photo, FrameStyle::yearbook)));
    EXPECT_TRUE(photo->adjustments().isIdentity());
}

// Automatic export and upload of shots and edited copies on; each shot mirrored, so edited.
TEST_F(ShotAiTest, AShotTheFilterHoldsBackIsExportedButNothingOfItIsQueuedForDrive) {
    SettingsStore::instance().setBool("drive.auto", true);
    SettingsStore::instance().setString("drive.what", "both");
    startEngine();
    start();
    controller->exportService().update({.autoExportShots = true});
    tether().setMirror(true);
    DriveUploader& drive = controller->drive();
    const auto queued = [&](const Photo& photo) {
        std::vector<std::string> found;
        for (const QString& text : drive.queue()) {
            const std::optional<drive::Entry> entry = drive::Entry::parse(text);
            if (entry && entry->path == photo.path()) found.push_back("shot");
            if (entry && entry->key == AppController::editedKey(photo)) found.push_back("edited copy");
        }
        return found;
    };

    const PhotoPtr flat = takeShot("DSCF0001.JPG", flatShot());
    ASSERT_TRUE(passTimeUntil([&] { return flat->issues() && flat->exportedPath(); }));
    EXPECT_EQ(*flat->issues(), std::vector<QualityIssue>{QualityIssue::blurry});
    EXPECT_TRUE(controller->qualityFilter().holds(*flat));
    EXPECT_EQ(queued(*flat), std::vector<std::string>{});

    const PhotoPtr sharp = takeShot("DSCF0002.JPG", sharpShot());
    ASSERT_TRUE(passTimeUntil([&] { return sharp->exportedPath().has_value(); }));
    EXPECT_EQ(*sharp->issues(), std::vector<QualityIssue>{});
    ASSERT_TRUE(passTimeUntil([&] { return queued(*sharp).size() == 2; }));
    EXPECT_EQ(queued(*sharp), (std::vector<std::string>{"shot", "edited copy"}));
}

TEST_F(ShotAiTest, AQualityCheckThatCannotRunStoresNothing) {
    waitForTask(library().openFolder(folder));
    const PhotoPtr photo = addPhoto("a.jpg", flatShot());
    EXPECT_TRUE(waitForTask(controller->checkQuality(photo)).empty()) << "before the pool";
    EXPECT_FALSE(photo->issues());

    std::ofstream(models / "selfie_multiclass.onnx", std::ios::trunc) << "damaged";
    startEngine();
    EXPECT_TRUE(waitForTask(controller->checkQuality(photo)).empty()) << "with a damaged segmenter";
    EXPECT_FALSE(photo->issues());
}

TEST_F(ShotAiTest, TheAnalysisIsTheWorkersSummaryAndAFailureReachesTheCaller) {
    waitForTask(library().openFolder(folder));
    const PhotoPtr photo = addPhoto("a.jpg", sharpShot());
    const auto before = testsupport::outcomeOf(controller->analyze(photo));
    ASSERT_TRUE(before->template thrown<std::runtime_error>());
    EXPECT_STREQ(before->template thrown<std::runtime_error>()->what(), "Engine not started");

    EngineWorkerPool::start(std::nullopt);
    const auto without = testsupport::outcomeOf(controller->analyze(photo));
    ASSERT_TRUE(without->template thrown<std::runtime_error>());
    EXPECT_STREQ(without->template thrown<std::runtime_error>()->what(), "AI models are not available");
}

TEST_F(ShotAiTest, ErasingRendersThePhotoAnewAndUndoingBringsItBack) {
    waitForTask(library().openFolder(folder));
    const PhotoPtr photo = addPhoto("a.jpg", flatShot());
    const std::vector<EraseStroke> click = {{{{0.5, 0.5}}, 0.02}};
    const auto before = testsupport::outcomeOf(controller->erase(photo, click));
    ASSERT_TRUE(before->template thrown<std::runtime_error>());
    EXPECT_STREQ(before->template thrown<std::runtime_error>()->what(), "Engine not started");

    startEngine();
    const int revision = photo->revision();
    waitForTask(controller->erase(photo, click));
    EXPECT_TRUE(controller->hasErasing(*photo));
    EXPECT_EQ(photo->revision(), revision + 1);
    const auto centre = [&] {
        const cv::Mat pixels = cv::imread(EditorEngine::sourceFor(photo->path().string()));
        return pixels.at<cv::Vec3b>(pixels.rows / 2, pixels.cols / 2);
    };
    EXPECT_EQ(centre(), cv::Vec3b(120, 40, 200)) << "the synthetic inpainter's colour";

    controller->undoErasing(*photo);
    EXPECT_FALSE(controller->hasErasing(*photo));
    EXPECT_EQ(photo->revision(), revision + 2);
    EXPECT_NEAR(centre()[0], 128, 3);
}

TEST_F(ShotAiTest, AFailedEraseLeavesThePhotosRendersAlone) {
    std::ofstream(models / "migan_512.onnx", std::ios::trunc) << "not a network";
    startEngine();
    waitForTask(library().openFolder(folder));
    const PhotoPtr photo = addPhoto("a.jpg", flatShot());
    const int revision = photo->revision();
    const auto outcome = testsupport::outcomeOf(controller->erase(photo, {{{{0.5, 0.5}}, 0.02}}));
    EXPECT_TRUE(outcome->template thrown<std::runtime_error>());
    EXPECT_EQ(photo->revision(), revision);
    EXPECT_FALSE(controller->hasErasing(*photo));
}

TEST_F(ShotAiTest, TheIdPhotoIsWrittenWhereAsked) {
    waitForTask(library().openFolder(folder));
    const PhotoPtr photo = addPhoto("a.jpg", sharpShot());
    const fs::path out = testsupport::makeTempDir("id") / "passport.jpg";
    const IdPhotoSpec& spec = IdPhotoSpec::all().front();
    const auto before = testsupport::outcomeOf(controller->idPhoto(photo, spec, 0xFFFFFFFF, out, 1, 0));
    ASSERT_TRUE(before->template thrown<std::runtime_error>());
    EXPECT_STREQ(before->template thrown<std::runtime_error>()->what(), "Engine not started");

    startEngine();
    EXPECT_EQ(waitForTask(controller->idPhoto(photo, spec, 0xFFFFFFFF, out, 1, 0)), out);
    EXPECT_EQ(cv::imread(out.string()).size(), cv::Size(413, 531));
    EXPECT_EQ(waitForTask(controller->idPhoto(photo, spec, 0xFFFFFFFF, out, 4, 0)), out);
    EXPECT_EQ(cv::imread(out.string()).size(), cv::Size(1200, 1800));
}

}  // namespace
