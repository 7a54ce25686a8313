// The retouch's shared operations and short stages against the worked numbers: eye
// brightening, background saturation and colour, the blur radius at any size, the bounded
// Gaussian and the ovals of a face on its own centre line.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "../image_checks.h"
#include "app/engine/ai/ai_retouch.h"
#include "app/models/adjustments.h"
#include "portrait_fixture.h"

namespace {

using enginetest::sameBytes;

// Six maps with every cell wholly of `segment`.
std::vector<PhotoAnalysis::Map> allOf(ai::Segment segment) {
    // The maps start at 0, so no other class has weight in any cell.
    std::vector<PhotoAnalysis::Map> maps(ai::kSegments, PhotoAnalysis::Map(PhotoAnalysis::kCells, 0.0f));
    // The enum's numeric value is the index into the vector, so the maps have to stand in the
    // enum's order.
    maps[std::size_t(segment)].assign(PhotoAnalysis::kCells, 1.0f);
    return maps;
}

// A frontal face filling the middle of the picture.
Face centredFace(double eyeX0 = 0.4, double eyeX1 = 0.6, double mouthX0 = 0.42, double mouthX1 = 0.58) {
    // The box is left, top, width and height, and the points run eye, eye, nose, mouth corner,
    // mouth corner. The defaults mirror about x = 0.5; giving a pair the same x puts both on the
    // centre line.
    return Face(0.3, 0.2, 0.4, 0.6, {{{eyeX0, 0.4}, {eyeX1, 0.4}, {0.5, 0.55}, {mouthX0, 0.7}, {mouthX1, 0.7}}});
}

cv::Mat plate(cv::Size size, cv::Scalar bgr) { return cv::Mat(size, CV_8UC3, bgr); }

TEST(EyeBrightening, LiftsALevelOf100To112WhereTheEyeMaskIsFull) {
    const Face face = centredFace();
    // The eye at (0.4, 0.4) of a 400 x 400 plate falls on pixel (160, 160), the one read below.
    const cv::Mat out = AiRetouch::apply(plate({400, 400}, cv::Scalar::all(100)), Adjustments({.eyeBrighten = 1}),
                                         PhotoAnalysis({face}, allOf(ai::Segment::faceSkin)));
    // 100 + 0.85 x (114 - 100) = 111.9, which rounds to 112.
    EXPECT_EQ(out.at<cv::Vec3b>(160, 160), cv::Vec3b(112, 112, 112));
    // 1.22 x 100 - 8 = 114, blended at 0.85.
    const cv::Mat c(1, 1, CV_32FC3, cv::Scalar::all(100)), t(1, 1, CV_32FC3, cv::Scalar::all(114));
    // The same blend in floats keeps the fraction that the byte result above rounds away.
    const cv::Mat blended = AiRetouchInternals::blend(c, t, cv::Mat(1, 1, CV_32F, cv::Scalar(1)), 0.85);
    EXPECT_NEAR(blended.at<cv::Vec3f>(0)[0], 111.9, 1e-4);
}

struct BackgroundCase {
    const char* name;
    AdjustmentFields fields;
    // May lie outside 0 to 255: the test clamps it before comparing.
    cv::Vec3d expected;  // BGR where the background mask is 1
};

// The background colour (B 40, G 120, R 200) has the grey 0.114 x 40 + 0.587 x 120 + 0.299 x 200.
constexpr double kGrey = 0.114 * 40 + 0.587 * 120 + 0.299 * 200;

class Background : public testing::TestWithParam<BackgroundCase> {};

TEST_P(Background, GivesTheWorkedColour) {
    const BackgroundCase& c = GetParam();
    const cv::Mat out = AiRetouch::apply(plate({64, 48}, cv::Scalar(40, 120, 200)), Adjustments(c.fields),
                                         PhotoAnalysis({}, allOf(ai::Segment::background)));
    // Plate and mask are uniform, so one pixel from the middle stands for the background.
    const cv::Vec3b pixel = out.at<cv::Vec3b>(24, 32);
    // Half a level allows for rounding to a byte, and the extra 0.0001 for float error.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(pixel[k], std::clamp(c.expected[k], 0.0, 255.0), 0.5001) << k;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedNumbers, Background,
    testing::Values(BackgroundCase{"grey", {.bgSaturation = -1}, {kGrey, kGrey, kGrey}},
                    BackgroundCase{"half_away_from_grey",
                                   {.bgSaturation = 0.5},
                                   {1.5 * 40 - 0.5 * kGrey, 1.5 * 120 - 0.5 * kGrey, 1.5 * 200 - 0.5 * kGrey}},
                    BackgroundCase{"colour_from_its_bytes", {.bgColor = 0xFF2040C0}, {192, 64, 32}},
                    BackgroundCase{"light", {.bgLight = 0.1}, {40 * 1.06, 120 * 1.06, 200 * 1.06}}),
    [](const auto& info) { return std::string(info.param.name); });

// The blur's 10 %-to-90 % rise across a step, as a fraction of the long side.
double riseOf(const cv::Mat& blurred) {
    // Expects a float image rising from 0 at the left to 100 at the right, so 10 and 90 are
    // percentages directly. A threshold that is never passed leaves its column at -1.
    const int row = blurred.rows / 2;
    int from = -1, to = -1;
    for (int j = 0; j < blurred.cols; ++j) {
        const float v = blurred.at<cv::Vec3f>(row, j)[0];
        if (from < 0 && v > 10) from = j;
        if (to < 0 && v > 90) to = j;
    }
    return double(to - from) / blurred.cols;
}

cv::Mat step(cv::Size size) {
    cv::Mat image(size, CV_32FC3, cv::Scalar::all(0));
    image.colRange(size.width / 2, size.width).setTo(cv::Scalar::all(100));
    return image;
}

TEST(FastBlur, BlursAFixedFractionOfThePhotoAtAnySize) {
    // Both strips have the same proportions, so a radius tied to the long side must give the same
    // relative rise.
    const double large = riseOf(AiRetouchInternals::fastBlur(step({6000, 40}), 0.034));
    const double small = riseOf(AiRetouchInternals::fastBlur(step({600, 4}), 0.034));
    // Without this, two unblurred strips would agree with each other and pass.
    EXPECT_GT(large, 0.05);
    // 0.004 is 24 columns of the large strip but only 2.4 of the small one, where whole columns
    // are coarse steps.
    EXPECT_NEAR(large, small, 0.004);
}

TEST(Gauss, UsesItsKernelUpToSixtyOneTapsAndAShrunkCopyAbove) {
    cv::Mat image(300, 400, CV_32FC3);
    cv::randu(image, 0, 255);
    cv::Mat direct;
    // 61 taps reach three sigmas to either side: 2 x 30 + 1.
    cv::GaussianBlur(image, direct, cv::Size(61, 61), 10, 0, cv::BORDER_DEFAULT);
    EXPECT_TRUE(sameBytes(AiRetouchInternals::gauss(image, 10), direct));

    // Sigma 10.1 takes 63 taps: a copy at 61/63 of the size, blurred with 61.
    const double f = 61.0 / 63;
    // The copy is 387 x 290 and the sigma shrinks with it to about 9.78. Equal bytes demand the
    // same rounding and the same interpolation in both directions.
    cv::Mat small, restored;
    cv::resize(image, small, cv::Size(int(std::lround(400 * f)), int(std::lround(300 * f))), 0, 0, cv::INTER_AREA);
    cv::GaussianBlur(small, small, cv::Size(61, 61), 10.1 * f, 0, cv::BORDER_DEFAULT);
    cv::resize(small, restored, image.size(), 0, 0, cv::INTER_CUBIC);
    EXPECT_TRUE(sameBytes(AiRetouchInternals::gauss(image, 10.1), restored));
}

cv::Point peakOf(const cv::Mat& mask) {
    cv::Point peak;
    cv::minMaxLoc(mask, nullptr, nullptr, nullptr, &peak);
    return peak;
}

// Symmetric about its centre column, up to the drawing's pixel steps at the rim (a turned oval
// differs by far more).
bool mirrored(const cv::Mat& mask, int column, cv::Rect area) {
    // Of `area` only the rows and the width count: columns are measured from `column`, so a width
    // of 120 compares distances 1 to 59. The caller keeps these inside the image.
    for (int i = area.y; i < area.y + area.height; ++i)
        for (int d = 1; d < area.width / 2; ++d)
            if (std::abs(mask.at<float>(i, column - d) - mask.at<float>(i, column + d)) > 0.01) return false;
    return true;
}

TEST(FaceRegions, AnEyeOnTheCentreLineGetsItsCrowsFeetOnItself) {
    const Face face = centredFace(0.5, 0.5);
    // At 1000 x 1000 a fraction of 0.406 is row 406. Both eyes share one point here, so there is
    // no left or right to lean towards.
    const cv::Mat mask = AiRetouchInternals::faceRegions({face}, Adjustments({.eyeWrinkle = 1}), 1000, 1000).value();
    // (0.5, 0.4 + 0.01 x 0.6)
    EXPECT_EQ(peakOf(mask), cv::Point(500, 406));
    EXPECT_TRUE(mirrored(mask, 500, {440, 350, 120, 110}));
}

TEST(FaceRegions, AMouthCornerOnTheCentreLineGetsAnUprightFoldHalfwayToTheNose) {
    const Face face = centredFace(0.4, 0.6, 0.5, 0.5);
    const cv::Mat mask = AiRetouchInternals::faceRegions({face}, Adjustments({.nasolabial = 1}), 1000, 1000).value();
    // ((0.5 + 0.5) / 2, (0.55 + 0.7) / 2)
    EXPECT_EQ(peakOf(mask), cv::Point(500, 625));
    EXPECT_TRUE(mirrored(mask, 500, {440, 520, 120, 200}));
}

TEST(FaceRegions, NoneWithoutFacesOrAmounts) {
    // The first call has an amount but no face, the second a face but an amount that draws no
    // oval; either way the optional is empty.
    EXPECT_FALSE(AiRetouchInternals::faceRegions({}, Adjustments({.eyeBags = 1}), 100, 100));
    EXPECT_FALSE(AiRetouchInternals::faceRegions({centredFace()}, Adjustments({.skinSmooth = 1}), 100, 100));
}

TEST(FaceRegions, OverlappingOvalsKeepTheLargerValueNotTheirSum) {
    const auto regions = [](const Adjustments& adjustments) {
        return AiRetouchInternals::faceRegions({centredFace()}, adjustments, 600, 600).value();
    };
    // The amounts differ so that the larger value is not the same for both ovals. A sum would
    // exceed the pixelwise maximum wherever they overlap.
    const cv::Mat both = regions(Adjustments({.eyeBags = 0.4, .eyeWrinkle = 0.7}));
    cv::Mat larger;
    cv::max(regions(Adjustments({.eyeBags = 0.4})), regions(Adjustments({.eyeWrinkle = 0.7})), larger);
    EXPECT_TRUE(sameBytes(both, larger));
}

}  // namespace
