// The sky's mask and gradients, the catchlights, the ellipse editor, the bounded Gaussian, the
// skin finishes and the bokeh against their worked numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "../image_checks.h"
#include "app/engine/ai/makeup.h"
#include "app/engine/ai/retouch_extra.h"
#include "app/models/adjustments.h"
#include "portrait_fixture.h"

namespace {

using enginetest::sameBytes;

PhotoAnalysis allOf(ai::Segment segment, std::vector<Face> faces = {}) {
    std::vector<PhotoAnalysis::Map> maps(ai::kSegments, PhotoAnalysis::Map(PhotoAnalysis::kCells, 0.0f));
    maps[std::size_t(segment)].assign(PhotoAnalysis::kCells, 1.0f);
    return PhotoAnalysis(std::move(faces), maps);
}

cv::Mat randomFloat(int rows, int cols) {
    cv::Mat c(rows, cols, CV_32FC3);
    cv::randu(c, 0, 255);
    return c;
}

TEST(Sky, StyleNoneWithoutEnhanceIsACopy) {
    const cv::Mat c = randomFloat(30, 40);
    const cv::Mat mask(30, 40, CV_32F, cv::Scalar(1));
    for (const std::int64_t style : {0, 5, -1, 99}) EXPECT_TRUE(sameBytes(RetouchExtra::sky(c, mask, style, 0), c));
}

TEST(Sky, WithoutBackgroundThereIsNone) {
    const cv::Mat c(60, 80, CV_32FC3, cv::Scalar(230, 150, 80));
    const cv::Mat mask = RetouchExtra::skyMask(c, allOf(ai::Segment::clothes));
    EXPECT_EQ(cv::countNonZero(mask), 0);
    EXPECT_TRUE(sameBytes(RetouchExtra::sky(c, mask, 1, 1), c));
}

// Blue background everywhere: full sky in the top 45 %, none below 80 % (grid rows 103..127
// are 0 before the 5 x 5 blur, which reaches two rows).
TEST(Sky, MaskFallsToZeroInTheLowerPicture) {
    const cv::Mat c(128, 128, CV_32FC3, cv::Scalar(230, 150, 80));
    const cv::Mat mask = RetouchExtra::skyMask(c, allOf(ai::Segment::background));
    EXPECT_NEAR(mask.at<float>(20, 64), 1, 1e-5);
    EXPECT_LT(mask.at<float>(103, 64), 0.01);
    EXPECT_EQ(cv::countNonZero(mask.rowRange(105, 128)), 0);
}

struct GradientCase {
    std::int64_t style;
    cv::Vec3f top, bottom;
};

class SkyGradient : public testing::TestWithParam<GradientCase> {};

TEST_P(SkyGradient, RunsFromTheTopColourInTheFirstRowToTheBottomColourInTheLast) {
    const GradientCase& g = GetParam();
    const cv::Mat c = randomFloat(50, 20);
    cv::Mat mask = cv::Mat::zeros(50, 20, CV_32F);
    mask.colRange(0, 10).setTo(1);
    const cv::Mat out = RetouchExtra::sky(c, mask, g.style, 0);
    EXPECT_LT(cv::norm(out.at<cv::Vec3f>(0, 3) - g.top), 1e-3);
    EXPECT_LT(cv::norm(out.at<cv::Vec3f>(49, 3) - g.bottom), 1e-3);
    EXPECT_TRUE(sameBytes(out.colRange(10, 20), c.colRange(10, 20)));
    const cv::Mat row = RetouchExtra::sky(randomFloat(1, 5), cv::Mat::ones(1, 5, CV_32F), g.style, 0);
    EXPECT_LT(cv::norm(row.at<cv::Vec3f>(0, 2) - g.top), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Styles, SkyGradient,
                         testing::Values(GradientCase{1, {235, 140, 60}, {250, 215, 170}},
                                         GradientCase{2, {150, 80, 120}, {90, 170, 255}},
                                         GradientCase{3, {110, 50, 40}, {170, 120, 200}},
                                         GradientCase{4, {205, 200, 195}, {230, 228, 225}}));

TEST(Sky, EnhanceDeepensTheBlue) {
    const cv::Mat c(4, 4, CV_32FC3, cv::Scalar(200, 150, 100));
    const cv::Vec3f p = RetouchExtra::sky(c, cv::Mat::ones(4, 4, CV_32F), 0, 1).at<cv::Vec3f>(0, 0);
    EXPECT_NEAR(p[0], 216, 1e-3);
    EXPECT_NEAR(p[1], 141, 1e-3);
    EXPECT_NEAR(p[2], 82, 1e-3);
}

// A 400 x 400 grey picture with one face whose left eye is at (100, 100): its catchlight is
// centred at (100 - 0.012 x 320, 100 - 0.012 x 320) with radius 0.013 x 320.
Face bigFace(double eyeX = 0.25) {
    return Face(0.1, 0.1, 0.8, 0.8, {{{eyeX, 0.25}, {0.75, 0.25}, {0.5, 0.5}, {0.35, 0.75}, {0.65, 0.75}}});
}

TEST(Catchlight, LightensTheCentreBy85PercentAndLeavesTheRest) {
    cv::Mat image(400, 400, CV_8UC3, cv::Scalar::all(100));
    const cv::Mat before = image.clone();
    Makeup::apply(image, {bigFace()}, Adjustments({.catchlight = 1}));
    const double cx = 100 - 0.012 * 320, r = 0.013 * 320;
    // The pixel whose centre is nearest the catchlight's centre: d below 0.2.
    const cv::Vec3b centre = image.at<cv::Vec3b>(int(cx), int(cx));
    EXPECT_EQ(centre, cv::Vec3b::all(uchar(std::lround(100 + 155 * 0.85))));
    cv::Mat changed = image != before;
    cv::cvtColor(changed, changed, cv::COLOR_BGR2GRAY);
    for (int i = 0; i < 400; ++i)
        for (int j = 0; j < 400; ++j) {
            const double nx = (j + 0.5 - (cx)) / r, ny = (i + 0.5 - (cx)) / r;
            const double x2 = (j + 0.5 - (300 - 0.012 * 320)) / r;
            if (nx * nx + ny * ny >= 1 && x2 * x2 + ny * ny >= 1) {
                EXPECT_EQ(changed.at<uchar>(i, j), 0) << i << "," << j;
            }
        }
}

TEST(Catchlight, AtTheBorderIsClippedAndATinyOneSkipped) {
    cv::Mat image(400, 400, CV_8UC3, cv::Scalar::all(100));
    Makeup::apply(image, {bigFace(0.005)}, Adjustments({.catchlight = 1}));
    EXPECT_GT(image.at<cv::Vec3b>(97, 0)[0], 100);
    cv::Mat small(40, 40, CV_8UC3, cv::Scalar::all(100));
    const Face tiny(0.5, 0.5, 0.05, 0.05, {{{0.51, 0.51}, {0.53, 0.51}, {0.52, 0.52}, {0.51, 0.53}, {0.53, 0.53}}});
    Makeup::apply(small, {tiny}, Adjustments({.catchlight = 1}));
    EXPECT_EQ(cv::countNonZero(small.reshape(1) != 100), 0);
}

TEST(EditXY, PassesOffsetsAndDistanceAndSkipsABoxOfOnePixel) {
    cv::Mat image(20, 20, CV_8UC3, cv::Scalar::all(0));
    double largest = 0;
    Makeup::editXY(image, 10, 10, 4, 2, [&](const Makeup::Rgb&, double nx, double ny, double d) {
        EXPECT_DOUBLE_EQ(d, nx * nx + ny * ny);
        largest = std::max(largest, d);
        return std::optional<Makeup::Rgb>(Makeup::Rgb{300, -4, 127.5});
    });
    EXPECT_LT(largest, 1);
    EXPECT_EQ(image.at<cv::Vec3b>(10, 10), cv::Vec3b(128, 0, 255));
    EXPECT_EQ(image.at<cv::Vec3b>(10, 15), cv::Vec3b(0, 0, 0));
    bool called = false;
    Makeup::editXY(image, 5.5, 5.5, 0.5, 3, [&](const Makeup::Rgb&, double, double, double) {
        called = true;
        return std::optional<Makeup::Rgb>();
    });
    EXPECT_FALSE(called);
}

struct GaussCase {
    double sigma;
    double effective;
    int k;
};

class MakeupGauss : public testing::TestWithParam<GaussCase> {};

TEST_P(MakeupGauss, IsTheBoundedGaussian) {
    const GaussCase& g = GetParam();
    cv::Mat image(200, 200, CV_32FC3);
    cv::randu(image, 0, 255);
    cv::Mat expected;
    if (g.k <= 61) {
        cv::GaussianBlur(image, expected, {g.k, g.k}, g.effective);
    } else {
        const double f = 61.0 / g.k;
        cv::Mat small;
        cv::resize(image, small, {int(std::lround(200 * f)), int(std::lround(200 * f))}, 0, 0, cv::INTER_AREA);
        cv::GaussianBlur(small, small, {61, 61}, g.effective);
        cv::resize(small, expected, image.size(), 0, 0, cv::INTER_CUBIC);
    }
    EXPECT_LT(cv::norm(Makeup::_gauss(image, g.sigma), expected, cv::NORM_INF), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(WorkedSigmas, MakeupGauss,
                         testing::Values(GaussCase{0.1, 0.8, 7}, GaussCase{10, 10, 61}, GaussCase{20, 20 * 61.0 / 121, 121}));

TEST(SkinFinish, StyleNoneAndAmountZero) {
    const cv::Mat c = randomFloat(40, 40);
    EXPECT_TRUE(sameBytes(Makeup::skinFinish(c, 0, 1), c));
    EXPECT_TRUE(sameBytes(Makeup::skinFinish(c, 7, 1), c));
    for (const std::int64_t style : {1, 2, 3}) EXPECT_LT(cv::norm(Makeup::skinFinish(c, style, 0), c, cv::NORM_INF), 1e-3);
}

TEST(SkinFinish, EachStyleOnAFlatSkin) {
    const cv::Mat c(40, 40, CV_32FC3, cv::Scalar(200, 210, 230));
    EXPECT_NEAR(Makeup::skinFinish(c, 1, 1).at<cv::Vec3f>(20, 20)[0], 197, 1e-3);  // matte: -3
    EXPECT_NEAR(Makeup::skinFinish(c, 2, 1).at<cv::Vec3f>(20, 20)[0], 205, 1e-3);  // satin: +5
    // Dewy: grey 218.6 gives a highlight of (218.6 - 150) / 90, glowing by 55 times it, + 3.
    const double grey = 0.114 * 200 + 0.587 * 210 + 0.299 * 230;
    EXPECT_NEAR(Makeup::skinFinish(c, 3, 1).at<cv::Vec3f>(20, 20)[0], 200 + 55 * (grey - 150) / 90 + 3, 0.01);
}

TEST(Bokeh, KeepsAFlatBackgroundAndAnEmptyMaskIsHarmless) {
    const cv::Mat c(300, 450, CV_32FC3, cv::Scalar(80, 120, 160));
    const cv::Mat out = Makeup::bokeh(c, cv::Mat::ones(300, 450, CV_32F), 0);
    EXPECT_LT(cv::norm(out, c, cv::NORM_INF), 0.05);
    const cv::Mat none = Makeup::bokeh(c, cv::Mat::zeros(300, 450, CV_32F), 1);
    EXPECT_EQ(none.size(), c.size());
    EXPECT_TRUE(cv::checkRange(none));
    // A thin sliver still shrinks to a picture.
    EXPECT_EQ(Makeup::bokeh(cv::Mat(1, 3000, CV_32FC3, cv::Scalar::all(50)), cv::Mat::ones(1, 3000, CV_32F), 1).size(),
              cv::Size(3000, 1));
}

// One bright point on a dark background spreads into a disc: at amount 0 radius 2 on the
// 300 x 300 picture (0.006 x 300 rounded, at least 2).
TEST(Bokeh, SpreadsABrightPointIntoADiscOfItsRadius) {
    cv::Mat c(300, 300, CV_32FC3, cv::Scalar::all(10));
    c.at<cv::Vec3f>(150, 150) = cv::Vec3f(255, 255, 255);
    const cv::Mat out = Makeup::bokeh(c, cv::Mat::ones(300, 300, CV_32F), 0);
    EXPECT_GT(out.at<cv::Vec3f>(150, 152)[0], 30);
    EXPECT_LT(out.at<cv::Vec3f>(150, 156)[0], 12);
}

}  // namespace
