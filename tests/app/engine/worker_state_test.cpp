// A worker's AI jobs and its cache of analyses, on real files and synthetic networks. The
// segmenter sees blue as background and red as clothes (a person), so the people share of
// an analysis tells which picture it was made from.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <stdexcept>
#include <string>

#include "app/engine/cv_io.h"
#include "app/engine/worker_state.h"
#include "app/l10n/tr.h"
#include "test_environment.h"
#include "test_models.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const cv::Scalar kBlue(255, 0, 0);
const cv::Scalar kRed(0, 0, 255);

class WorkerStateTest : public ::testing::Test {
protected:
    void SetUp() override { l10n::setVietnamese(false); }

    // A photo of one colour; its modification time stays `written` when given.
    fs::path paint(const std::string& name, const cv::Scalar& colour, cv::Size size = {64, 48},
                   std::optional<fs::file_time_type> written = std::nullopt) {
        const fs::path file = photos / name;
        EXPECT_TRUE(engine::writeImage(file.string(), cv::Mat(size, CV_8UC3, colour)));
        if (written) fs::last_write_time(file, *written);
        return file;
    }

    double people(WorkerState& state, const fs::path& photo) {
        return std::get<AnalysisSummary>(state.handle(AnalyzeJob{photo.string()})).people;
    }

    static void damage(const fs::path& file) { std::ofstream(file, std::ios::trunc) << "not a network"; }

    const fs::path photos = testsupport::makeTempDir("photos");
    // No faces, for detection images up to 640 x 480.
    const fs::path models = testmodels::writeModels(testsupport::makeTempDir("models"), {640, 480}, {});
};

TEST_F(WorkerStateTest, OneFileVersionIsAnalysedOnceAndANewModificationTimeAgain) {
    WorkerState state(models.string());
    const fs::file_time_type then = fs::file_time_type::clock::now() - 1h;
    const fs::path photo = paint("shot.png", kBlue, {800, 600}, then);
    state.handle(QualityJob{photo.string()});
    paint("shot.png", kRed, {800, 600}, then);
    state.handle(QualityJob{photo.string()});
    EXPECT_NEAR(people(state, photo), 0, 0.01) << "still the first picture's analysis";

    fs::last_write_time(photo, then + 5s);
    EXPECT_NEAR(people(state, photo), 1, 0.01);
}

TEST_F(WorkerStateTest, TheLeastRecentlyUsedOfTwentyFiveAnalysesIsDropped) {
    WorkerState state(models.string());
    const fs::file_time_type then = fs::file_time_type::clock::now() - 1h;
    std::vector<fs::path> shots;
    for (int i = 0; i < 25; ++i) shots.push_back(paint("p" + std::to_string(i) + ".png", kBlue, {64, 48}, then));
    for (int i = 0; i < 24; ++i) people(state, shots[i]);
    // Used again, the first becomes the newest; the second is then the oldest.
    paint("p0.png", kRed, {64, 48}, then);
    EXPECT_NEAR(people(state, shots[0]), 0, 0.01);
    people(state, shots[24]);
    paint("p1.png", kRed, {64, 48}, then);
    EXPECT_NEAR(people(state, shots[1]), 1, 0.01) << "analysed again";
    EXPECT_NEAR(people(state, shots[0]), 0, 0.01) << "kept";
}

TEST_F(WorkerStateTest, TheSummaryListsFacesLeftToRightAndThePeoplesShare) {
    // Read at a quarter, the photo is detected at its own 640 x 480; the right face comes first.
    const fs::path twoFaces = testmodels::writeModels(testsupport::makeTempDir("two"), {640, 480},
                                                      {{400, 80, 100, 120}, {100, 100, 100, 120}});
    WorkerState state(twoFaces.string());
    cv::Mat picture(1920, 2560, CV_8UC3, kBlue);
    picture(cv::Rect(0, 960, 2560, 960)).setTo(kRed);
    const fs::path photo = photos / "two.png";
    ASSERT_TRUE(engine::writeImage(photo.string(), picture));

    const auto summary = std::get<AnalysisSummary>(state.handle(AnalyzeJob{photo.string()}));
    EXPECT_EQ(summary.faces, 2);
    ASSERT_EQ(summary.boxes.size(), 2u);
    EXPECT_NEAR(summary.boxes[0][0], 100 / 640.0, 1e-5);
    EXPECT_NEAR(summary.boxes[0][1], 100 / 480.0, 1e-5);
    EXPECT_NEAR(summary.boxes[1][0], 400 / 640.0, 1e-5);
    EXPECT_NEAR(summary.boxes[1][3], 120 / 480.0, 1e-5);
    EXPECT_NEAR(summary.aspect, 640 / 480.0, 1e-9);
    EXPECT_NEAR(summary.people, 0.5, 0.01);
}

// The segmenter sees the blue photo as background: previews, exports and the edited
// statistics of a recipe with background light are lit through the worker's analysis, and
// without models they render as the rest of the recipe.
TEST_F(WorkerStateTest, RendersTakeTheirPortraitAnalysisFromTheWorker) {
    const fs::path photo = paint("back.png", cv::Scalar(120, 60, 30), {320, 240});
    const Adjustments lit({.bgLight = 0.5});
    WorkerState analysed(models.string());
    WorkerState plain(std::nullopt);
    const auto preview = [&](WorkerState& state, const Adjustments& recipe) {
        const auto bytes = std::get<std::vector<std::uint8_t>>(state.handle(PreviewJob{photo.string(), recipe, 320, {}}));
        return cv::mean(cv::imdecode(bytes, cv::IMREAD_COLOR))[0];
    };
    EXPECT_GT(preview(analysed, lit), preview(analysed, Adjustments()) + 20);
    EXPECT_NEAR(preview(plain, lit), preview(plain, Adjustments()), 1);

    const fs::path out = photos / "out.png";
    analysed.handle(ExportJob{photo.string(), lit, out.string(), {}, 0, std::nullopt});
    EXPECT_GT(cv::mean(engine::readImage(out.string(), cv::IMREAD_COLOR))[0], 120 * 1.2);

    const auto stats = [&](WorkerState& state, const Adjustments& recipe) {
        return std::get<std::vector<double>>(state.handle(EditedStatsJob{photo.string(), recipe}));
    };
    EXPECT_NE(stats(analysed, lit), stats(analysed, Adjustments()));
    EXPECT_EQ(stats(plain, lit), stats(plain, Adjustments()));
}

TEST_F(WorkerStateTest, WithoutAModelsFolderTheAiJobsFailAndTheQualityCheckJudgesTheWholeFrame) {
    WorkerState state(std::nullopt);
    const fs::path photo = paint("grey.png", cv::Scalar::all(128));
    EXPECT_EQ(state.models(), nullptr);
    for (const EngineJob& job : {EngineJob(AnalyzeJob{photo.string()}),
                                 EngineJob(AutoFrameJob{photo.string(), {}, FrameStyle::id3x4})}) {
        try {
            state.handle(job);
            ADD_FAILURE() << "answered without models";
        } catch (const std::runtime_error& failure) {
            EXPECT_STREQ(failure.what(), "AI models are not available");
        }
    }
    EXPECT_EQ(std::get<QualityReport>(state.handle(QualityJob{photo.string()})).issues,
              std::vector<QualityIssue>{QualityIssue::blurry});
}

TEST_F(WorkerStateTest, ADamagedSegmenterFailsEveryAnalysisWithOpenCvsText) {
    damage(models / "selfie_multiclass.onnx");
    WorkerState state(models.string());
    const fs::path photo = paint("grey.png", cv::Scalar::all(128));
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            state.handle(QualityJob{photo.string()});
            ADD_FAILURE() << "judged without an analysis";
        } catch (const cv::Exception& failure) {
            EXPECT_NE(std::string(failure.what()).find("OpenCV"), std::string::npos);
        }
    }
}

}  // namespace
