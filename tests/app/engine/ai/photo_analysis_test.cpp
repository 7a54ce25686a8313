// The analysis of a photo through real networks: small ONNX models whose answers are known,
// read and run by OpenCV as the shipped models are.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/engine/ai/ai_models.h"
#include "app/engine/ai/photo_analysis.h"
#include "app/l10n/tr.h"
#include "app/support/regular_file.h"
#include "test_environment.h"
#include "test_models.h"

namespace {

namespace fs = std::filesystem;
using ai::Segment;
using testmodels::DetectedFace;

// A models folder whose detector answers `faces` for detection images of `size`.
class AnalysisTest : public ::testing::Test {
protected:
    // The language is shared by the whole process, and the segmenter's error message is compared
    // in English below.
    void SetUp() override { l10n::setVietnamese(false); }

    // `size` is that of the scaled copy the detector sees, not of the photo: a 4000 x 3000 photo
    // needs {640, 480}.
    fs::path modelsFor(cv::Size size, const std::vector<DetectedFace>& faces = {}) {
        return testmodels::writeModels(testsupport::makeTempDir("models"), size, faces);
    }

    // The file stays present and readable but is no network, which tests a different failure from
    // a removed file.
    static void damage(const fs::path& file) { std::ofstream(file, std::ios::trunc) << "not a network"; }
};

// The landmarks sit at fixed fractions inside the box, with the nose on its middle line, so a test
// can describe a face by its box alone.
Face faceAt(double x, double y, double w, double h) {
    return Face(x, y, w, h, {{{x + 0.3 * w, y + 0.4 * h}, {x + 0.7 * w, y + 0.4 * h}, {x + 0.5 * w, y + 0.6 * h},
                              {x + 0.35 * w, y + 0.8 * h}, {x + 0.65 * w, y + 0.8 * h}}});
}

// Six maps, each filled with its own value.
std::vector<PhotoAnalysis::Map> filledMaps(const std::array<float, 6>& values) {
    std::vector<PhotoAnalysis::Map> maps;
    // Builds a map of kCells values, all v. Called with {}, the array is zero-filled, which still
    // gives six maps, all 0.
    for (const float v : values) maps.emplace_back(PhotoAnalysis::kCells, v);
    return maps;
}

struct DetectionCase {
    cv::Size image;
    cv::Size detection;
};

class DetectionSize : public AnalysisTest, public ::testing::WithParamInterface<DetectionCase> {};

// The face row (100, 50, 200, 240) of the detection image, as fractions of it: the photo
// is detected on a copy at most 640 pixels long, a small photo at its own size.
TEST_P(DetectionSize, FacesAreFractionsOfTheDetectionImage) {
    const DetectionCase c = GetParam();
    AiModels models(modelsFor(c.detection, {{100, 50, 200, 240}}));
    const std::vector<Face> faces =
        PhotoAnalysis::detectFaces(cv::Mat(c.image, CV_8UC3, cv::Scalar(90, 120, 150)), models);
    ASSERT_EQ(faces.size(), 1u);
    // The same row gives different fractions in the two cases: x is 100 / 640 = 0.15625 for the
    // large photo and 100 / 600 = 0.1667 for the small one.
    const double W = c.detection.width, H = c.detection.height;
    EXPECT_NEAR(faces[0].x(), 100 / W, 1e-5);
    EXPECT_NEAR(faces[0].y(), 50 / H, 1e-5);
    EXPECT_NEAR(faces[0].w(), 200 / W, 1e-5);
    EXPECT_NEAR(faces[0].h(), 240 / H, 1e-5);
    // The generator's landmarks: the first eye at 30 % across and 40 % down the box.
    EXPECT_NEAR(faces[0].landmarks()[0].x, 160 / W, 1e-5);
    // In pixels the eye is at 100 + 0.3 * 200 = 160 across and 50 + 0.4 * 240 = 146 down.
    EXPECT_NEAR(faces[0].landmarks()[0].y, 146 / H, 1e-5);
}

// 4000 x 3000 shrinks by 640 / 4000 = 0.16 to 640 x 480. 600 x 400 is already below the limit and
// is not enlarged.
INSTANTIATE_TEST_SUITE_P(Sizes, DetectionSize,
                         ::testing::Values(DetectionCase{{4000, 3000}, {640, 480}},
                                           DetectionCase{{600, 400}, {600, 400}}));

TEST_F(AnalysisTest, TheFaceRowOfTheLargePhotoGivesTheExpectedFractions) {
    AiModels models(modelsFor({640, 480}, {{100, 50, 200, 240}}));
    const std::vector<Face> faces = PhotoAnalysis::detectFaces(cv::Mat(3000, 4000, CV_8UC3, cv::Scalar::all(0)), models);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_NEAR(faces[0].x(), 0.15625, 1e-5);
    // 50 / 480 is 0.104167, so the rounded 0.1042 needs the wider tolerance.
    EXPECT_NEAR(faces[0].y(), 0.1042, 1e-4);
    EXPECT_NEAR(faces[0].w(), 0.3125, 1e-5);
    EXPECT_NEAR(faces[0].h(), 0.5, 1e-5);
}

TEST_F(AnalysisTest, NoFaceAndAFaceWithAValueThatIsNoNumberAreNoFaces) {
    const cv::Mat photo(480, 640, CV_8UC3, cv::Scalar::all(60));
    AiModels empty(modelsFor({640, 480}));
    EXPECT_TRUE(PhotoAnalysis::detectFaces(photo, empty).empty());

    const double inf = std::numeric_limits<double>::infinity();
    // The first row has an infinite eye position. It must be dropped without failing the detection
    // or losing the good face after it.
    AiModels odd(modelsFor({640, 480}, {{100, 50, 200, 240, {inf, 140, 240, 140, 200, 190, 170, 240, 230, 240}},
                                        {400, 200, 100, 120}}));
    const std::vector<Face> faces = PhotoAnalysis::detectFaces(photo, odd);
    ASSERT_EQ(faces.size(), 1u);
    // x = 0.625 shows that the face kept is the second row, not a repaired first one.
    EXPECT_NEAR(faces[0].x(), 400 / 640.0, 1e-5);
}

// A 3000 x 1 photo is detected on a 640 x 1 copy: a side of 0 would make resize throw.
TEST_F(AnalysisTest, ASliverOfAPhotoIsAnalysedWithoutFaces) {
    AiModels models(modelsFor({640, 1}));
    const PhotoAnalysis analysis = PhotoAnalysis::analyze(cv::Mat(1, 3000, CV_8UC3, cv::Scalar(255, 0, 0)), models);
    EXPECT_TRUE(analysis.faces().empty());
    // The photo is pure blue, the generator's colour for background, so even a one-pixel-high
    // photo gets a usable map.
    EXPECT_GT(analysis.segments()[std::size_t(Segment::background)][0], 0.99f);
}

TEST_F(AnalysisTest, RawScoresOfTheSegmenterBecomeProbabilitiesPerCell) {
    AiModels models(modelsFor({512, 512}));
    // Blue is background, red clothes (the generator's colours), stretched over the grid.
    cv::Mat photo(512, 512, CV_8UC3, cv::Scalar(255, 0, 0));
    photo(cv::Rect(0, 256, 512, 256)).setTo(cv::Scalar(0, 0, 255));
    const PhotoAnalysis analysis = PhotoAnalysis::analyze(photo, models);
    const auto& maps = analysis.segments();
    ASSERT_EQ(maps.size(), 6u);
    // Indices run row by row over the 256 x 256 grid. Two photo pixels fall on each cell along a
    // side, so the red half starts at grid row 128: row 10 is blue and row 200 is red.
    const int top = 10 * 256 + 10, bottom = 200 * 256 + 10;
    EXPECT_GT(maps[std::size_t(Segment::background)][top], 0.99f);
    EXPECT_GT(maps[std::size_t(Segment::clothes)][bottom], 0.99f);
    // Raw scores need not add up to 1, so this sum shows that they were turned into probabilities
    // within the cell.
    for (const int cell : {top, bottom}) {
        float sum = 0;
        for (const auto& map : maps) sum += map[cell];
        EXPECT_NEAR(sum, 1.0f, 1e-5);
    }
}

// Class k of a cell: weights . (red, green, blue) + bias, on a 256 x 256 photo (one cell a
// pixel). The last class dips to -0.01 where red is full.
struct SwitchCase {
    const char* name;
    bool oneRedPixel;
};

class ProbabilitySwitch : public AnalysisTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(ProbabilitySwitch, ValuesInsideZeroToOneAreCopiedAndOneBelowSwitchesEveryCell) {
    const fs::path folder = modelsFor({256, 256});
    const testmodels::SegmenterWeights weights{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {-0.02, 0, 0}},
                                               {0, 0, 0, 0, 0, 0.01}};
    // Has to come before AiModels is built, because its constructor already reads the segmenter.
    testmodels::writeSegmenter(folder / "selfie_multiclass.onnx", &weights);
    AiModels models(folder);
    cv::Mat photo(256, 256, CV_8UC3, cv::Scalar(153, 102, 51));  // red 0.2, green 0.4, blue 0.6
    // This single pixel gives the last class 0.01 - 0.02 = -0.01. One value below 0 marks the
    // whole output as raw scores.
    if (GetParam().oneRedPixel) photo.at<cv::Vec3b>(100, 100) = cv::Vec3b(153, 102, 255);
    const PhotoAnalysis analysis = PhotoAnalysis::analyze(photo, models);
    const auto& maps = analysis.segments();

    // The colour gives 0.2, 0.4 and 0.6, and the last class 0.01 - 0.004 = 0.006. They add up to
    // 1.206, so finding them unchanged shows that values inside 0 to 1 are copied without being
    // rescaled.
    const std::array<double, 6> raw = {0.2, 0.4, 0.6, 0, 0, 0.01 - 0.02 * 0.2};
    std::array<double, 6> expected = raw;
    // With the red pixel each value becomes its exponential over the sum of all six: class 0 is
    // 1.2214 / 7.5413, about 0.162.
    if (GetParam().oneRedPixel) {
        double sum = 0;
        for (const double v : raw) sum += std::exp(v);
        for (std::size_t k = 0; k < 6; ++k) expected[k] = std::exp(raw[k]) / sum;
    }
    // Row 10, column 20 lies far from the red pixel at (100, 100), so a change here proves that
    // the switch covers more than the cell that caused it.
    const int cell = 10 * 256 + 20;
    for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(maps[k][cell], expected[k], 1e-5) << "class " << k;
}

// GoogleTest accepts letters, digits and underscores in these names, and they must differ from
// each other.
INSTANTIATE_TEST_SUITE_P(Outputs, ProbabilitySwitch,
                         ::testing::Values(SwitchCase{"probabilities", false}, SwitchCase{"oneBelowZero", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnalysisTest, ASegmenterAnsweringTooFewValuesFailsTheAnalysis) {
    const fs::path folder = modelsFor({256, 256});
    // Five classes answer 5 * 65536 = 327680 values where six need 393216. The analysis must throw
    // before reading past the end of the output.
    const testmodels::SegmenterWeights fiveClasses{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}},
                                                   {0, 0, 0, 0, 0}};
    testmodels::writeSegmenter(folder / "selfie_multiclass.onnx", &fiveClasses);
    AiModels models(folder);
    try {
        PhotoAnalysis::analyze(cv::Mat(256, 256, CV_8UC3, cv::Scalar::all(100)), models);
        FAIL() << "a short output was read";
    } catch (const std::out_of_range& failure) {
        EXPECT_STREQ(failure.what(), "The person segmenter answered 327680 values, fewer than 393216");
    }
}

TEST_F(AnalysisTest, EachNetworkIsReadWhenFirstNeeded) {
    const fs::path folder = modelsFor({256, 256});
    // Building AiModels and analysing a photo both succeed with this file damaged; the error
    // appears when inpainter() asks for the network.
    damage(folder / "migan_512.onnx");
    AiModels models(folder);
    EXPECT_NO_THROW(PhotoAnalysis::analyze(cv::Mat(256, 256, CV_8UC3, cv::Scalar::all(100)), models))
        << "a damaged eraser model fails only erasing";
    EXPECT_THROW(models.inpainter(), cv::Exception);

    fs::remove(folder / "yunet.onnx");
    // A new AiModels is needed because `models` has already used its detector. Construction
    // succeeds without the file, and the first detection throws.
    AiModels noDetector(folder);
    EXPECT_THROW(PhotoAnalysis::detectFaces(cv::Mat(256, 256, CV_8UC3, cv::Scalar::all(100)), noDetector),
                 cv::Exception);

    // The segmenter is read by the constructor, so here building AiModels is what throws:
    // cv::Exception for a file that isn't a network, ReadError for one that is missing.
    damage(folder / "selfie_multiclass.onnx");
    // The braces matter: `AiModels(folder);` as a statement would declare a variable called folder
    // instead of building one from the path.
    EXPECT_THROW(AiModels{folder}, cv::Exception);
    fs::remove(folder / "selfie_multiclass.onnx");
    EXPECT_THROW(AiModels{folder}, regular_file::ReadError);
}

TEST(AnalysisValues, SizesAreCheckedAndFacesMustBeNumbers) {
    // Both sizes are checked: first five maps of the right length, then six maps of 100 cells.
    EXPECT_THROW(PhotoAnalysis({}, std::vector<PhotoAnalysis::Map>(5, PhotoAnalysis::Map(PhotoAnalysis::kCells))),
                 std::invalid_argument);
    EXPECT_THROW(PhotoAnalysis({}, std::vector<PhotoAnalysis::Map>(6, PhotoAnalysis::Map(100))), std::invalid_argument);
    EXPECT_THROW(Face(0.1, std::nan(""), 0.2, 0.2, {}), std::invalid_argument);
}

// Feathers by the longer side: 0.004 of 1000 is sigma 4 (kernel 25), 0.006 is sigma 6
// (kernel 37), 0 no blur.
struct FeatherCase {
    double feather;
    // The kernel reaches three sigma to each side of its centre: 2 * 3 * 4 + 1 = 25 and 2 * 3 * 6
    // + 1 = 37.
    int kernel;
    double sigma;
};

class MaskFeather : public ::testing::TestWithParam<FeatherCase> {};

TEST_P(MaskFeather, TheResizedMapIsBlurredBySigmaOfTheLongerSide) {
    std::vector<PhotoAnalysis::Map> maps = filledMaps({0, 0, 0, 0, 0, 0});
    // The block is 40 rows by 30 columns and off the centre, so a mask with rows and columns
    // swapped would not match.
    for (int i = 100; i < 140; ++i)
        for (int j = 60; j < 90; ++j) maps[0][i * 256 + j] = 1;
    const PhotoAnalysis analysis({}, maps);
    const std::array<Segment, 1> background = {Segment::background};
    const cv::Mat mask = analysis.mask(background, 1000, 800, GetParam().feather);

    cv::Mat expected;
    // The Mat wraps the values of maps[0] without copying them, so `maps` must stay alive and
    // unchanged until the resize is done.
    cv::resize(cv::Mat(256, 256, CV_32F, maps[0].data()), expected, cv::Size(1000, 800), 0, 0, cv::INTER_LINEAR);
    // A kernel of 0 must skip the call: with size and sigma both 0, OpenCV has nothing to work out
    // a kernel from.
    if (GetParam().kernel > 0)
        cv::GaussianBlur(expected, expected, cv::Size(GetParam().kernel, GetParam().kernel), GetParam().sigma);
    ASSERT_EQ(mask.type(), CV_32F);
    ASSERT_EQ(mask.size(), cv::Size(1000, 800));
    // NORM_INF is the largest difference at a single pixel, so one wrong pixel is enough to fail.
    EXPECT_LT(cv::norm(mask, expected, cv::NORM_INF), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Feathers, MaskFeather,
                         ::testing::Values(FeatherCase{0.004, 25, 4}, FeatherCase{0.006, 37, 6}, FeatherCase{0, 0, 0}));

TEST(Mask, SkinOfFaceAndBodyIsTheSumOfBothMaps) {
    const PhotoAnalysis analysis({}, filledMaps({0.1f, 0, 0.25f, 0.5f, 0, 0}));
    const std::array<Segment, 2> skin = {Segment::faceSkin, Segment::bodySkin};
    const cv::Mat mask = analysis.mask(skin, 64, 48, 0);
    double low = 0, high = 0;
    // Equal minimum and maximum show that the mask is 0.25 + 0.5 = 0.75 throughout. The
    // background's 0.1 must not be added.
    cv::minMaxLoc(mask, &low, &high);
    EXPECT_NEAR(low, 0.75, 1e-6);
    EXPECT_NEAR(high, 0.75, 1e-6);
}

TEST(MainFace, TheLargestFaceAndOnATieTheFirst) {
    EXPECT_FALSE(PhotoAnalysis({}, filledMaps({})).mainFace());
    // The first two faces have the same area, 0.1 * 0.2 = 0.02, in different shapes, and the third
    // has 0.005. The tie has to go to the earlier one.
    const PhotoAnalysis analysis({faceAt(0.1, 0.1, 0.1, 0.2), faceAt(0.5, 0.1, 0.2, 0.1), faceAt(0.7, 0.5, 0.05, 0.1)},
                                 filledMaps({}));
    EXPECT_EQ(analysis.mainFace(), analysis.faces()[0]);
}

// Three people side by side, each face at a third of the width.
class PickedFaces : public ::testing::Test {
protected:
    const std::vector<Face> three = {faceAt(0.08, 0.1, 0.16, 0.2), faceAt(0.42, 0.1, 0.16, 0.2),
                                     faceAt(0.76, 0.1, 0.16, 0.2)};
    // Declared after `three` because members are initialised in the order of declaration and this
    // one is built from it.
    const PhotoAnalysis analysis{three, filledMaps({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f})};

    static float at(const PhotoAnalysis& a, Segment s, double u, double v) {
        // u runs across and v down, both from 0 to below 1: (0.5, 0.4) is row 102, column 128,
        // index 26240. At v = 1 the index would pass the end of the map.
        return a.segments()[std::size_t(s)][int(v * 256) * 256 + int(u * 256)];
    }
};

TEST_F(PickedFaces, APointInTheSecondFaceKeepsOnlyTheSecondPersonsHairSkinAndClothes) {
    // The centre of the second face, whose box spans 0.42 to 0.58 across and 0.1 to 0.3 down.
    const std::vector<double> point = {0.5, 0.2};
    const PhotoAnalysis picked = analysis.only(point);
    ASSERT_EQ(picked.faces().size(), 1u);
    EXPECT_EQ(picked.faces()[0], three[1]);
    for (const Segment person : {Segment::hair, Segment::bodySkin, Segment::faceSkin, Segment::clothes}) {
        EXPECT_FLOAT_EQ(at(picked, person, 0.5, 0.4), at(analysis, person, 0.5, 0.4));
        EXPECT_FLOAT_EQ(at(picked, person, 0.15, 0.4), 0);
        EXPECT_FLOAT_EQ(at(picked, person, 0.85, 0.4), 0);
    }
    // Background and other are not divided between people, so they keep their values even at the
    // first person's place.
    for (const Segment kept : {Segment::background, Segment::other})
        EXPECT_FLOAT_EQ(at(picked, kept, 0.15, 0.4), at(analysis, kept, 0.15, 0.4));
}

TEST_F(PickedFaces, NoPointOrOneFaceOrAPointFarFromEveryFaceLeavesTheSameAnalysis) {
    // Compares addresses, not values: when there is nothing to separate, only() must hand back the
    // same shared maps, and an equal copy would fail.
    const auto same = [](const PhotoAnalysis& a, const PhotoAnalysis& b) { return &a.segments() == &b.segments(); };
    EXPECT_TRUE(same(analysis.only({}), analysis));
    // `far` lies well below the faces, which end at 0.3. `odd` has an x without a y, so it names
    // no point.
    const std::vector<double> far = {0.5, 0.95}, odd = {0.5};
    EXPECT_TRUE(same(analysis.only(far), analysis));
    EXPECT_TRUE(same(analysis.only(odd), analysis));
    const PhotoAnalysis one({three[0]}, filledMaps({}));
    const std::vector<double> centre = {0.5, 0.5};
    EXPECT_TRUE(same(one.only(centre), one));
    // One point in each of the three faces selects everybody, which leaves nothing to remove.
    const std::vector<double> everyone = {0.16, 0.2, 0.5, 0.2, 0.84, 0.2};
    EXPECT_TRUE(same(analysis.only(everyone), analysis));
}

}  // namespace
