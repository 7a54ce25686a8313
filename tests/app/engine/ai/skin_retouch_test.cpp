// Blemish removal and surface smoothing against the worked numbers: spot sizes for faces of
// 400, 900 and 20 pixels, the threshold, protected features, the working size of the
// bilateral filter and the shine's brightness weight.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "../image_checks.h"
#include "app/engine/ai/ai_retouch.h"
#include "app/engine/ai/retouch_filters.h"
#include "app/models/adjustments.h"
#include "portrait_fixture.h"

namespace {

using enginetest::sameBytes;
constexpr std::array<ai::Segment, 1> kFaceSkin = {ai::Segment::faceSkin};

std::vector<PhotoAnalysis::Map> allSkin() {
    std::vector<PhotoAnalysis::Map> maps(ai::kSegments, PhotoAnalysis::Map(PhotoAnalysis::kCells, 0.0f));
    maps[std::size_t(ai::Segment::faceSkin)].assign(PhotoAnalysis::kCells, 1.0f);
    return maps;
}

// A face `width` pixels wide in a square picture `side` pixels wide, its features in the top
// left corner, far from the spots.
Face faceOfWidth(double width, int side) {
    const double w = width / side;
    return Face(0.02, 0.02, w, w, {{{0.03, 0.03}, {0.04, 0.03}, {0.035, 0.04}, {0.03, 0.05}, {0.04, 0.05}}});
}

// Flat grey skin at level 180 with a spot `darker` levels below it at the centre: a disc of
// `radius` pixels, or with a radius below 0 a bar of `bar` pixels.
cv::Mat spotted(int side, int darker, int radius, cv::Size bar = {}) {
    cv::Mat image(side, side, CV_8UC3, cv::Scalar::all(180));
    const cv::Point centre(side / 2, side / 2);
    if (radius >= 0)
        cv::circle(image, centre, radius, cv::Scalar::all(180 - darker), -1);
    else
        image(cv::Rect(centre - cv::Point(bar.width / 2, bar.height / 2), bar)).setTo(cv::Scalar::all(180 - darker));
    return image;
}

bool spotRemoved(const cv::Mat& out, int side) {
    const cv::Vec3b centre = out.at<cv::Vec3b>(side / 2, side / 2);
    return centre[1] > 170;
}

struct SpotCase {
    const char* name;
    double faceWidth;
    int side;
    int radius;
    cv::Size bar;
    bool removed;
};

class SpotSize : public testing::TestWithParam<SpotCase> {};

// The largest blemish is pi x (0.02 face widths)^2 pixels: about 201 at 400 pixels and 1018
// at 900 (bars three pixels high, darker than every median around them); a disc of about 755
// pixels is darker than the median of its 41 x 41 neighbourhood at 900, not of a 25 x 25 one;
// at 20 pixels no spot is small enough.
TEST_P(SpotSize, IsRemovedUpToTheLargestBlemish) {
    const SpotCase& c = GetParam();
    const PhotoAnalysis analysis({faceOfWidth(c.faceWidth, c.side)}, allSkin());
    const cv::Mat out = AiRetouchInternals::removeBlemishes(spotted(c.side, 60, c.radius, c.bar), analysis, 1);
    EXPECT_EQ(spotRemoved(out, c.side), c.removed);
}

INSTANTIATE_TEST_SUITE_P(FaceWidths, SpotSize,
                         testing::Values(SpotCase{"face400_area_198", 400, 600, -1, {66, 3}, true},
                                         SpotCase{"face400_area_204", 400, 600, -1, {68, 3}, false},
                                         SpotCase{"face900_area_1014", 900, 1200, -1, {338, 3}, true},
                                         SpotCase{"face900_area_1020", 900, 1200, -1, {340, 3}, false},
                                         SpotCase{"face900_wide_disc", 900, 1200, 15, {}, true},
                                         SpotCase{"face400_wide_disc", 400, 600, 15, {}, false},
                                         SpotCase{"face20_one_pixel", 20, 200, 0, {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Blemish, AtHalfAmountTheThresholdIs22Levels) {
    const PhotoAnalysis analysis({faceOfWidth(400, 600)}, allSkin());
    EXPECT_FALSE(spotRemoved(AiRetouchInternals::removeBlemishes(spotted(600, 20, 4), analysis, 0.5), 600));
    EXPECT_TRUE(spotRemoved(AiRetouchInternals::removeBlemishes(spotted(600, 23, 4), analysis, 0.5), 600));
}

TEST(Blemish, WithoutASpotTheImageComesBackAsItWas) {
    const PhotoAnalysis analysis({faceOfWidth(400, 600)}, allSkin());
    const cv::Mat flat(600, 600, CV_8UC3, cv::Scalar::all(180));
    const cv::Mat out = AiRetouchInternals::removeBlemishes(flat, analysis, 1);
    EXPECT_TRUE(sameBytes(out, flat));
    EXPECT_NE(out.data, flat.data);
}

// The fill is computed around the spots alone, with the bytes of a fill of the whole photo.
TEST(Blemish, TheFillAroundTheSpotsEqualsTheFillOfTheWholePhoto) {
    const cv::Mat photo = portrait::picture(800, 600);
    cv::Mat spots = cv::Mat::zeros(photo.size(), CV_8U);
    cv::circle(spots, cv::Point(300, 280), 4, cv::Scalar(255), -1);
    cv::circle(spots, cv::Point(520, 300), 3, cv::Scalar(255), -1);
    cv::Mat whole;
    cv::inpaint(photo, spots, whole, 3, cv::INPAINT_TELEA);
    EXPECT_TRUE(sameBytes(retouch::inpaintAround(photo, spots, 3), whole));
    EXPECT_TRUE(sameBytes(retouch::inpaintAround(photo, cv::Mat::zeros(photo.size(), CV_8U), 3), photo));
}

TEST(Blemish, ProtectsTheEyesUnlessFeaturesAreLeftUnprotected) {
    const cv::Mat photo = portrait::picture(800, 600);
    const PhotoAnalysis analysis = portrait::analysis();
    const cv::Point spot = portrait::at(portrait::kEyeSpot, photo.size());
    const cv::Point cheek = portrait::at(portrait::kCheekSpots[0], photo.size());
    const cv::Mat kept = AiRetouchInternals::removeBlemishes(photo, analysis, 1);
    EXPECT_EQ(kept.at<cv::Vec3b>(spot), photo.at<cv::Vec3b>(spot));
    EXPECT_NE(kept.at<cv::Vec3b>(cheek), photo.at<cv::Vec3b>(cheek));
    const cv::Mat unprotected = AiRetouchInternals::removeBlemishes(photo, analysis, 1, kFaceSkin, false);
    EXPECT_GT(unprotected.at<cv::Vec3b>(spot)[1], photo.at<cv::Vec3b>(spot)[1] + 30);
}

struct SurfaceCase {
    cv::Size size;
    cv::Size working;
};

class Surface : public testing::TestWithParam<SurfaceCase> {};

// Strength 1 and keep 0.5: a bilateral base with sigma colour 90 at the working size, plus a
// quarter of the fine texture.
TEST_P(Surface, SmoothsAtMost1024PixelsLongAndKeepsAShareOfTheTexture) {
    const SurfaceCase& c = GetParam();
    const cv::Mat image = portrait::picture(c.size.width, c.size.height);
    cv::Mat small, base;
    if (c.working == c.size)
        small = image.clone();
    else
        cv::resize(image, small, c.working, 0, 0, cv::INTER_AREA);
    cv::bilateralFilter(small, base, 9, 90, 7, cv::BORDER_DEFAULT);
    cv::resize(base, base, c.size, 0, 0, cv::INTER_CUBIC);
    base.convertTo(base, CV_32F);
    const double ds = std::max(1.0, std::max(c.size.width, c.size.height) / 1500.0);
    const int k = 2 * int(std::ceil(3 * ds)) + 1;
    cv::Mat full, blurred, expected;
    image.convertTo(full, CV_32F);
    cv::GaussianBlur(full, blurred, cv::Size(k, k), ds, 0, cv::BORDER_DEFAULT);
    cv::addWeighted(base, 1, full - blurred, 0.25, 0, expected);
    EXPECT_TRUE(sameBytes(AiRetouchInternals::smoothSurface(image, 1, 0.5), expected));
}

INSTANTIATE_TEST_SUITE_P(Sizes, Surface,
                         testing::Values(SurfaceCase{{800, 600}, {800, 600}}, SurfaceCase{{4096, 3072}, {1024, 768}}));

TEST(SkinSmoothing, BlendsTheSmoothedPictureAtNineTenthsOfTheAmount) {
    const cv::Mat photo = portrait::picture(400, 300);
    const PhotoAnalysis analysis = portrait::analysis();
    cv::Mat c;
    photo.convertTo(c, CV_32F);
    const cv::Mat mask = analysis.mask(AiRetouch::kSkin, 400, 300);
    cv::Mat expected;
    AiRetouchInternals::blend(c, AiRetouchInternals::smoothSurface(photo, 1, 0.5), mask, 0.9)
        .convertTo(expected, CV_8U);
    EXPECT_TRUE(sameBytes(AiRetouch::apply(photo.clone(), Adjustments({.skinSmooth = 1}), analysis), expected));
}

// A highlight on flat skin: below grey 170 nothing moves; at 200 the stage takes off 1.2 x half
// of what stands above the surroundings.
TEST(Shine, ActsOnlyOnBrightSkinAndAtHalfWeightAt200) {
    const PhotoAnalysis analysis({}, allSkin());
    for (const int level : {150, 200}) {
        cv::Mat image(300, 300, CV_8UC3, cv::Scalar::all(level - 10));
        cv::circle(image, cv::Point(150, 150), 3, cv::Scalar::all(level), -1);
        const cv::Mat out = AiRetouch::apply(image.clone(), Adjustments({.shine = 1}), analysis);
        if (level == 150) {
            EXPECT_TRUE(sameBytes(out, image));
            continue;
        }
        cv::Mat c;
        image.convertTo(c, CV_32F);
        const double around = AiRetouchInternals::gauss(c, 0.008 * 300).at<cv::Vec3f>(150, 150)[0];
        EXPECT_NEAR(out.at<cv::Vec3b>(150, 150)[0], 200 - 0.6 * (200 - around), 0.5001);
    }
}

}  // namespace
