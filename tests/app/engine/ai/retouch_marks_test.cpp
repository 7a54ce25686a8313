// Face shaping term by term, overlapping faces' line regions, the speck element's size, the
// tattoo threshold and the grey-hair cover against their worked numbers.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "../image_checks.h"
#include "app/engine/ai/retouch_extra.h"
#include "app/models/adjustments.h"
#include "portrait_fixture.h"

namespace {

using enginetest::randomImage;
using enginetest::sameBytes;

// A face filling the middle of a 400 x 400 picture: box 160 px, nose tip (200, 210), mouth
// corners (170, 250) and (230, 250), eyes (165, 170) and (235, 170).
Face middleFace(double x = 0.3) {
    const double dx = x - 0.3;
    return Face(x, 0.3, 0.4, 0.4,
                {{{0.4125 + dx, 0.425}, {0.5875 + dx, 0.425}, {0.5 + dx, 0.525}, {0.425 + dx, 0.625}, {0.575 + dx, 0.625}}});
}

struct ShapeCase {
    const char* name;
    AdjustmentFields fields;
    cv::Point inside;   // a pixel the term moves
    cv::Point outside;  // a pixel of the working rectangle outside the term's bump
};

class Shaping : public testing::TestWithParam<ShapeCase> {};

TEST_P(Shaping, OnlyTheTermAboveZeroMovesAndNothingOutsideItsBump) {
    const ShapeCase& c = GetParam();
    const cv::Mat image = randomImage(400, 400);
    const cv::Mat out = RetouchExtra::shapeFaces(image, {middleFace()}, Adjustments(c.fields));
    EXPECT_NE(out.at<cv::Vec3b>(c.inside), image.at<cv::Vec3b>(c.inside));
    EXPECT_EQ(out.at<cv::Vec3b>(c.outside), image.at<cv::Vec3b>(c.outside));
    // Outside the working rectangle (x 56..344, y 104..376) nothing at all.
    cv::Mat outsideArea = cv::Mat::ones(400, 400, CV_8U);
    outsideArea(cv::Rect(56, 104, 288, 272)).setTo(0);
    EXPECT_EQ(cv::norm(out, image, cv::NORM_INF, outsideArea), 0);
}

INSTANTIATE_TEST_SUITE_P(
    EachTerm, Shaping,
    testing::Values(ShapeCase{"nose", {.noseSlim = 1}, {190, 204}, {200, 300}},
                    ShapeCase{"cheeks", {.cheekPlump = 1}, {165, 195}, {200, 330}},
                    ShapeCase{"smile", {.smile = 1}, {172, 250}, {200, 150}},
                    ShapeCase{"double_chin", {.doubleChin = 1}, {200, 330}, {200, 150}}),
    [](const auto& info) { return std::string(info.param.name); });

// The nose term samples away from the nose's middle: on a ramp from left to right, a pixel left
// of the middle takes a darker value from farther left, one right of it a lighter one.
TEST(Shaping, NoseSlimSamplesFartherFromTheMiddle) {
    cv::Mat image(400, 400, CV_8UC3);
    for (int j = 0; j < 400; ++j) image.col(j).setTo(cv::Scalar::all(j / 2));
    const cv::Mat out = RetouchExtra::shapeFaces(image, {middleFace()}, Adjustments({.noseSlim = 1}));
    EXPECT_LT(out.at<cv::Vec3b>(204, 190)[0], image.at<cv::Vec3b>(204, 190)[0]);
    EXPECT_GT(out.at<cv::Vec3b>(204, 210)[0], image.at<cv::Vec3b>(204, 210)[0]);
}

TEST(Shaping, AFaceAtTheLeftEdgeIsClippedAndReflected) {
    const cv::Mat image = randomImage(400, 400);
    const cv::Mat out = RetouchExtra::shapeFaces(image, {middleFace(0.0)}, Adjustments({.cheekPlump = 1, .smile = 1}));
    EXPECT_EQ(out.size(), image.size());
    EXPECT_GT(cv::norm(out, image, cv::NORM_L1), 0);
    EXPECT_EQ(cv::norm(out.colRange(200, 400), image.colRange(200, 400), cv::NORM_INF), 0);
}

TEST(Shaping, ATinyFaceIsSkipped) {
    const cv::Mat image = randomImage(100, 100);
    const Face tiny(0.5, 0.5, 0.02, 0.02, {{{0.505, 0.505}, {0.515, 0.505}, {0.51, 0.51}, {0.505, 0.515}, {0.515, 0.515}}});
    EXPECT_TRUE(sameBytes(RetouchExtra::shapeFaces(image, {tiny}, Adjustments({.noseSlim = 1})), image));
}

// The later face's ovals overwrite the earlier one's: its chin covers the first face's mouth,
// which only the first face's own clearing would keep out.
TEST(LineRegions, TheLaterOfTwoOverlappingFacesOverwrites) {
    const Face upper = middleFace();
    // Its chin oval is centred on the upper face's mouth (200, 250).
    const Face lower(0.3, 0.265, 0.4, 0.4,
                     {{{0.41, 0.365}, {0.59, 0.365}, {0.5, 0.445}, {0.425, 0.505}, {0.575, 0.505}}});
    const auto mouthOfUpper = [&](std::vector<Face> faces) {
        return RetouchExtra::lineRegions(faces, Adjustments(), 400, 400, true).value().at<float>(250, 200);
    };
    EXPECT_GT(mouthOfUpper({upper, lower}), 0.5);
    EXPECT_LT(mouthOfUpper({lower, upper}), 0.5);
}

// Speck element: k = round(0.012 x scale) within 3..25, made odd.
struct SpeckCase {
    double scale;
    int k;
};

class Specks : public testing::TestWithParam<SpeckCase> {};

TEST_P(Specks, UseTheElementOfTheScale) {
    const SpeckCase& c = GetParam();
    const cv::Mat image = randomImage(120, 120);
    cv::Mat closed, expected;
    cv::morphologyEx(image, closed, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_ELLIPSE, {c.k, c.k}));
    cv::GaussianBlur(closed, closed, {c.k, c.k}, c.k / 3.0);
    closed.convertTo(expected, CV_32F);
    const cv::Mat out = RetouchExtra::removeSpecks(image, c.scale);
    EXPECT_EQ(out.type(), CV_32FC3);
    EXPECT_TRUE(sameBytes(out, expected));
}

INSTANTIATE_TEST_SUITE_P(WorkedSizes, Specks,
                         testing::Values(SpeckCase{100, 3}, SpeckCase{1000, 13}, SpeckCase{5000, 25}));

TEST(Specks, DarkDotsSmallerThanTheElementAreFilled) {
    cv::Mat image(60, 60, CV_8UC3, cv::Scalar(150, 175, 215));
    image.at<cv::Vec3b>(30, 30) = {40, 40, 40};
    const cv::Mat out = RetouchExtra::removeSpecks(image, 100);
    EXPECT_NEAR(out.at<cv::Vec3f>(30, 30)[0], 150, 0.5);
    // The picture's edges keep their colour.
    EXPECT_NEAR(out.at<cv::Vec3f>(0, 0)[0], 150, 0.5);
    EXPECT_NEAR(out.at<cv::Vec3f>(59, 59)[0], 150, 0.5);
}

// A skin picture with one thin line `contrast` grey levels darker than the skin: large enough
// that the local median leaves the line out.
cv::Mat skinWithLine(int contrast) {
    cv::Mat image(1000, 1000, CV_8UC3, cv::Scalar(150, 150, 150));
    cv::line(image, {200, 500}, {800, 500}, cv::Scalar::all(150 - contrast), 2);
    return image;
}

PhotoAnalysis allSkin() {
    std::vector<PhotoAnalysis::Map> maps(ai::kSegments, PhotoAnalysis::Map(PhotoAnalysis::kCells, 0.0f));
    maps[std::size_t(ai::Segment::bodySkin)].assign(PhotoAnalysis::kCells, 1.0f);
    return PhotoAnalysis({}, maps);
}

struct TattooCase {
    double amount;
    int contrast;
    bool removed;
};

class Tattoos : public testing::TestWithParam<TattooCase> {};

TEST_P(Tattoos, CountWhatStandsOutByTheThreshold) {
    const TattooCase& c = GetParam();
    const cv::Mat image = skinWithLine(c.contrast);
    const cv::Mat out = RetouchExtra::removeTattoos(image, allSkin(), c.amount);
    EXPECT_EQ(cv::norm(out, image, cv::NORM_INF) > 0, c.removed);
    if (c.removed) EXPECT_GT(out.at<cv::Vec3b>(500, 500)[0], 140);
}

// Amount 1: more than 30 levels; amount 0: more than 55.
INSTANTIATE_TEST_SUITE_P(Thresholds, Tattoos,
                         testing::Values(TattooCase{1, 29, false}, TattooCase{1, 32, true}, TattooCase{0, 54, false},
                                         TattooCase{0, 57, true}));

TEST(Tattoos, OnAFaceAreKept) {
    const cv::Mat image = skinWithLine(80);
    const PhotoAnalysis withFace =
        allSkin().withFaces({Face(0.2, 0.3, 0.6, 0.4, {{{0.4, 0.4}, {0.6, 0.4}, {0.5, 0.5}, {0.4, 0.6}, {0.6, 0.6}}})});
    EXPECT_TRUE(sameBytes(RetouchExtra::removeTattoos(image, withFace, 1), image));
}

// Hair of one colour with strands of known lightness: the cover acts on strands 25 and more
// levels above the hair's mean luma, at full strength 70 above.
TEST(GreyHair, CoversLightStrandsAndLeavesDarkOnesAndNonHair) {
    cv::Mat c(100, 100, CV_32FC3, cv::Scalar(40, 40, 40));
    c.col(20).setTo(cv::Scalar::all(200));  // grey strand
    c.col(40).setTo(cv::Scalar::all(60));   // darker than mean + 25
    c.col(90).setTo(cv::Scalar::all(220));  // grey, but not hair
    cv::Mat hair = cv::Mat::zeros(100, 100, CV_32F);
    hair.colRange(0, 80).setTo(1);
    const cv::Mat out = RetouchExtra::coverGreyHair(c, hair, 1);
    EXPECT_LT(out.at<cv::Vec3f>(50, 20)[0], 120);
    EXPECT_EQ(out.at<cv::Vec3f>(50, 40), c.at<cv::Vec3f>(50, 40));
    EXPECT_EQ(out.at<cv::Vec3f>(50, 60), c.at<cv::Vec3f>(50, 60));
    EXPECT_EQ(cv::norm(out.colRange(80, 100), c.colRange(80, 100), cv::NORM_INF), 0);
}

}  // namespace
