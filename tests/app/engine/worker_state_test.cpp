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

#include "app/engine/ai/id_photo.h"
#include "app/engine/cv_io.h"
#include "app/engine/worker_state.h"
#include "app/l10n/tr.h"
#include "tests/app/support/file_helpers.h"
#include "test_environment.h"
#include "test_models.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const cv::Scalar kBlue(255, 0, 0);
const cv::Scalar kRed(0, 0, 255);
// A click in the middle of the photo.
const EraseStroke kClick{{{0.5, 0.5}}, 0.02};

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
    analysed.handle(ExportJob{photo.string(), lit, out.string(), {}, 0, std::nullopt, {}});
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
    const fs::path idPhoto = photos / "id.jpg";
    for (const EngineJob& job : {EngineJob(AnalyzeJob{photo.string()}),
                                 EngineJob(AutoFrameJob{photo.string(), {}, FrameStyle::id3x4}),
                                 EngineJob(IdPhotoJob{
                                     .path = photo.string(), .adjustments = {}, .outPath = idPhoto.string()}),
                                 EngineJob(EraseJob{photo.string(), {kClick}})}) {
        try {
            state.handle(job);
            ADD_FAILURE() << "answered without models";
        } catch (const std::runtime_error& failure) {
            EXPECT_STREQ(failure.what(), "AI models are not available");
        }
    }
    EXPECT_FALSE(fs::exists(idPhoto));
    EXPECT_FALSE(fs::exists(EditorEngine::basePathFor(photo.string())));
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

// A person (red) standing on blue, whose face the detector finds in the 640 x 480 photo.
class IdPhotoJobTest : public WorkerStateTest {
protected:
    static cv::Mat person(int left) {
        cv::Mat picture(480, 640, CV_8UC3, kBlue);
        picture(cv::Rect(left, 80, 200, 400)).setTo(kRed);
        return picture;
    }

    // What the job must write: the photo edited upright and placed by `analysis`.
    std::string expected(const cv::Mat& picture, const Adjustments& recipe, const PhotoAnalysis& analysis) {
        const cv::Mat edited = EditorEngine::apply(picture.clone(), recipe);
        const std::vector<std::uint8_t> bytes = IdPhoto::render(edited, analysis, spec, 0xFF4A90D9, 1, 0);
        return {bytes.begin(), bytes.end()};
    }

    std::string written(WorkerState& state, const Adjustments& recipe) {
        const fs::path out = photos / "id.jpg";
        const auto answer = std::get<std::string>(state.handle(
            IdPhotoJob{.path = photo.string(), .adjustments = recipe, .spec = spec, .background = 0xFF4A90D9,
                       .outPath = out.string()}));
        EXPECT_EQ(answer, out.string());
        return testsupport::readBytes(out);
    }

    const fs::path faceModels =
        testmodels::writeModels(testsupport::makeTempDir("face"), {640, 480}, {{270, 100, 100, 120}});
    AiModels reference{faceModels.string()};
    const IdPhotoSpec spec = IdPhotoSpec::all().front();
    const fs::path photo = photos / "portrait.png";
    const fs::file_time_type then = fs::file_time_type::clock::now() - 1h;
};

TEST_F(IdPhotoJobTest, APlainRecipeIsPlacedByTheCachedAnalysisAStraightenedOneByItsOwn) {
    WorkerState state(faceModels.string());
    // The analysis of the first picture is cached; the file then changes under the same time.
    ASSERT_TRUE(engine::writeImage(photo.string(), person(220)));
    fs::last_write_time(photo, then);
    written(state, {});
    const PhotoAnalysis cached = PhotoAnalysis::analyze(person(220), reference);
    const cv::Mat moved = person(300);
    ASSERT_TRUE(engine::writeImage(photo.string(), moved));
    fs::last_write_time(photo, then);

    EXPECT_EQ(written(state, {}), expected(moved, {}, cached));

    const Adjustments straightened({.angle = 5});
    const cv::Mat edited = EditorEngine::apply(moved.clone(), straightened);
    const std::string own = expected(moved, straightened, PhotoAnalysis::analyze(edited, reference));
    EXPECT_EQ(written(state, straightened), own);
    EXPECT_NE(own, expected(moved, straightened, cached)) << "the cached analysis would place it elsewhere";
}

TEST_F(IdPhotoJobTest, TheRecipesCropTurnAndFlipsAreLeftOut) {
    WorkerState state(faceModels.string());
    ASSERT_TRUE(engine::writeImage(photo.string(), person(220)));
    const Adjustments turned({.crop = CropRatio::r1x1, .rotation = 90, .flipH = true});
    EXPECT_EQ(written(state, turned), expected(person(220), {}, PhotoAnalysis::analyze(person(220), reference)));
}

TEST_F(IdPhotoJobTest, FailuresWriteNoFile) {
    l10n::setVietnamese(false);
    ASSERT_TRUE(engine::writeImage(photo.string(), person(220)));
    const fs::path blocker = photos / "blocker";
    testsupport::writeBytes(blocker, "a file where a folder should be");
    const fs::path under = blocker / "id.jpg";
    const auto failure = [&](const fs::path& folder, const fs::path& out) -> std::string {
        WorkerState state(folder.string());
        try {
            state.handle(IdPhotoJob{.path = photo.string(), .adjustments = {}, .spec = spec, .outPath = out.string()});
        } catch (const std::runtime_error& thrown) {
            return thrown.what();
        }
        return "written";
    };
    EXPECT_EQ(failure(faceModels, under), "Could not write " + under.string());
    // The fixture's detector finds no face.
    EXPECT_EQ(failure(models, photos / "none.jpg"), "No face found in this photo");
    EXPECT_FALSE(fs::exists(photos / "none.jpg"));
}

class EraseJobTest : public WorkerStateTest {
protected:
    std::string erase(WorkerState& state, double x) {
        return std::get<std::string>(state.handle(EraseJob{photo.string(), {{{{x, 0.5}}, 0.01}}}));
    }
    // Whether the base copy shows the inpainter's colour at x.
    bool filledAt(double x) {
        const cv::Mat base = engine::readImage(EditorEngine::basePathFor(photo.string()), cv::IMREAD_COLOR);
        return base.at<cv::Vec3b>(base.rows / 2, int(x * base.cols)) == cv::Vec3b(120, 40, 200);
    }

    const fs::path photo = paint("cable.png", cv::Scalar::all(128), {1600, 1200});
};

TEST_F(EraseJobTest, ErasingAgainBuildsOnTheBaseCopyAndOverwritesIt) {
    WorkerState state(models.string());
    const std::string base = erase(state, 0.25);
    EXPECT_EQ(base, EditorEngine::basePathFor(photo.string()));
    EXPECT_TRUE(filledAt(0.25));
    EXPECT_FALSE(filledAt(0.75));
    EXPECT_EQ(erase(state, 0.75), base);
    EXPECT_TRUE(filledAt(0.25)) << "the first erasing is kept";
    EXPECT_TRUE(filledAt(0.75));
    EXPECT_EQ(engine::readImage(photo.string(), cv::IMREAD_COLOR).at<cv::Vec3b>(600, 400), cv::Vec3b::all(128))
        << "the photo itself is never written";
}

TEST_F(EraseJobTest, AFailedEraseLeavesTheEarlierBaseCopyAsItWas) {
    {
        WorkerState state(models.string());
        erase(state, 0.25);
    }
    const std::string base = EditorEngine::basePathFor(photo.string());
    const std::string before = testsupport::readBytes(base);
    damage(models / "migan_512.onnx");
    WorkerState state(models.string());
    EXPECT_ANY_THROW(erase(state, 0.75));
    EXPECT_EQ(testsupport::readBytes(base), before);
}

TEST_F(EraseJobTest, ABaseCopyThatCannotBeWrittenIsReported) {
    testsupport::writeBytes(photos / ".caprivo", "a file where the side folder should be");
    WorkerState state(models.string());
    try {
        erase(state, 0.5);
        ADD_FAILURE() << "saved";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "Could not save the erased photo");
    }
}

}  // namespace
