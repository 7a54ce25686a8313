// Hair, skin tone and background balance against their worked numbers, and the empty areas
// that must leave C as it is.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "../image_checks.h"
#include "app/engine/ai/retouch_extra.h"
#include "app/engine/ai/retouch_more.h"

namespace {

using enginetest::sameBytes;

cv::Mat flat(cv::Size size, cv::Scalar bgr) { return cv::Mat(size, CV_32FC3, bgr); }

// The HLS bytes of one BGR colour.
cv::Vec3b hlsOf(cv::Vec3b bgr) {
    cv::Mat pixel(1, 1, CV_8UC3, cv::Scalar(bgr[0], bgr[1], bgr[2])), hls;
    cv::cvtColor(pixel, hls, cv::COLOR_BGR2HLS);
    return hls.at<cv::Vec3b>(0, 0);
}

cv::Vec3b bgrOfHls(cv::Vec3b hls) {
    cv::Mat pixel(1, 1, CV_8UC3, cv::Scalar(hls[0], hls[1], hls[2])), bgr;
    cv::cvtColor(pixel, bgr, cv::COLOR_HLS2BGR);
    return bgr.at<cv::Vec3b>(0, 0);
}

struct HueCase {
    double degrees;
    int hue;       // the pixel's HLS hue before
    int expected;  // and after
};

class HairHue : public testing::TestWithParam<HueCase> {};

TEST_P(HairHue, TurnsByHalfDegreesRoundedAwayFromZeroAndWrapsAt180) {
    const HueCase& c = GetParam();
    const cv::Vec3b bgr = bgrOfHls({uchar(c.hue), 120, 200});
    const cv::Vec3b before = hlsOf(bgr);
    const cv::Mat out = RetouchMore::hair(flat({4, 4}, cv::Scalar(bgr[0], bgr[1], bgr[2])), c.degrees, 0, 0);
    cv::Mat bytes;
    out.convertTo(bytes, CV_8U);
    const int turned = hlsOf(bytes.at<cv::Vec3b>(0, 0))[0];
    // The round trip through BGR bytes moves a hue by a step at most.
    EXPECT_NEAR((turned - before[0] + 270) % 180 - 90, (c.expected - c.hue + 270) % 180 - 90, 1) << int(before[0]);
}

INSTANTIATE_TEST_SUITE_P(WorkedShifts, HairHue,
                         testing::Values(HueCase{30, 60, 75}, HueCase{45, 60, 83}, HueCase{-45, 60, 37},
                                         HueCase{40, 170, 10}, HueCase{720 + 30, 60, 75}));

TEST(HairTable, WrapsAt180AndKeepsTheEntriesAbove179) {
    const cv::Mat table = RetouchMore::hairTable(20, 1);
    EXPECT_EQ(table.at<cv::Vec3b>(0, 170)[0], 10);
    EXPECT_EQ(RetouchMore::hairTable(-23, 1).at<cv::Vec3b>(0, 5)[0], 162);
    for (int i = 180; i < 256; ++i) EXPECT_EQ(table.at<cv::Vec3b>(0, i)[0], i);
    // Lightness always kept; saturation x 2 limited at 255.
    const cv::Mat doubled = RetouchMore::hairTable(0, 2);
    EXPECT_EQ(doubled.at<cv::Vec3b>(0, 100), cv::Vec3b(100, 100, 200));
    EXPECT_EQ(doubled.at<cv::Vec3b>(0, 200)[2], 255);
}

TEST(HairSaturation, MinusOneGreysAndOneDoublesUpTo255) {
    const cv::Vec3b bgr = bgrOfHls({20, 120, 100});
    const cv::Mat c = flat({2, 2}, cv::Scalar(bgr[0], bgr[1], bgr[2]));
    cv::Mat grey, doubled;
    RetouchMore::hair(c, 0, -1, 0).convertTo(grey, CV_8U);
    RetouchMore::hair(c, 0, 1, 0).convertTo(doubled, CV_8U);
    EXPECT_EQ(hlsOf(grey.at<cv::Vec3b>(0, 0))[2], 0);
    EXPECT_NEAR(hlsOf(doubled.at<cv::Vec3b>(0, 0))[2], 2 * hlsOf(bgr)[2], 2);
    const cv::Vec3b vivid = bgrOfHls({20, 120, 200});
    RetouchMore::hair(flat({2, 2}, cv::Scalar(vivid[0], vivid[1], vivid[2])), 0, 1, 0).convertTo(doubled, CV_8U);
    EXPECT_EQ(hlsOf(doubled.at<cv::Vec3b>(0, 0))[2], 255);
}

TEST(HairGloss, AloneKeepsTheColourAndLiftsIt) {
    const cv::Mat c = flat({64, 64}, cv::Scalar(30, 40, 60));
    const cv::Mat out = RetouchMore::hair(c, 0, 0, 1);
    const cv::Vec3f p = out.at<cv::Vec3f>(32, 32);
    EXPECT_NEAR(p[0], 30 * 1.08, 1e-3);
    EXPECT_NEAR(p[1], 40 * 1.08, 1e-3);
    EXPECT_NEAR(p[2], 60 * 1.08, 1e-3);
}

TEST(HairStage, NoHueSaturationOrGlossIsACopy) {
    cv::Mat c(8, 8, CV_32FC3);
    cv::randu(c, 0, 255);
    EXPECT_TRUE(sameBytes(RetouchMore::hair(c, 0, 0, 0), c));
}

// The Lab of one BGR colour on the 0..255 scale.
cv::Vec3f labOf(cv::Vec3f bgr) {
    cv::Mat pixel(1, 1, CV_32FC3, cv::Scalar(bgr[0] / 255, bgr[1] / 255, bgr[2] / 255)), lab;
    cv::cvtColor(pixel, lab, cv::COLOR_BGR2Lab);
    return lab.at<cv::Vec3f>(0, 0);
}

cv::Vec3f bgrOfLab(cv::Vec3f lab) {
    cv::Mat pixel(1, 1, CV_32FC3, cv::Scalar(lab[0], lab[1], lab[2])), bgr;
    cv::cvtColor(pixel, bgr, cv::COLOR_Lab2BGR);
    return bgr.at<cv::Vec3f>(0, 0) * 255;
}

struct WhitenCase {
    cv::Vec3f lab;
    double expected;
};

class SkinWhiten : public testing::TestWithParam<WhitenCase> {};

// Lightness 50 -> 58 and 100 -> 102, a and b x 0.82: compared as the colours they give, since
// a lightness above 100 has no sRGB colour to measure it back from.
TEST_P(SkinWhiten, MapsLightnessAndPalesTheColour) {
    const WhitenCase& c = GetParam();
    const cv::Vec3f bgr = bgrOfLab(c.lab);
    const cv::Vec3f lab = labOf(bgr);
    const cv::Mat out = RetouchMore::skinTone(flat({4, 4}, cv::Scalar(bgr[0], bgr[1], bgr[2])),
                                              cv::Mat::ones(4, 4, CV_32F), 0, 1);
    const cv::Vec3f expected = bgrOfLab({float(c.expected + (lab[0] - c.lab[0])), 0.82f * lab[1], 0.82f * lab[2]});
    EXPECT_LT(cv::norm(out.at<cv::Vec3f>(0, 0) - expected), 0.5);
}

INSTANTIATE_TEST_SUITE_P(WorkedLightness, SkinWhiten,
                         testing::Values(WhitenCase{{50, 10, 15}, 58}, WhitenCase{{100, 0, 0}, 102}));

TEST(SkinUnify, LeavesAUniformSkinAsItIs) {
    const cv::Mat c = flat({80, 60}, cv::Scalar(150, 175, 215));
    cv::Mat mask = cv::Mat::zeros(60, 80, CV_32F);
    cv::circle(mask, {40, 30}, 25, cv::Scalar(1), -1);
    cv::GaussianBlur(mask, mask, cv::Size(9, 9), 3);
    const cv::Mat out = RetouchMore::skinTone(c, mask, 1, 0);
    // Against C's own round trip through Lab, where the skin is for sure; at the rim the local
    // mean leans on the 0.001 of its divisor and the mask's blend takes that out.
    cv::Mat lab, back;
    cv::cvtColor(c / 255, lab, cv::COLOR_BGR2Lab);
    cv::cvtColor(lab, back, cv::COLOR_Lab2BGR);
    EXPECT_LT(cv::norm(out, back * 255, cv::NORM_INF, mask > 0.99), 0.05);
}

TEST(SkinUnify, PullsABlotchTowardTheSkinsAverage) {
    cv::Mat c = flat({120, 120}, cv::Scalar(150, 175, 215));
    cv::circle(c, {60, 60}, 8, cv::Scalar(130, 150, 235), -1);
    const cv::Mat out = RetouchMore::skinTone(c, cv::Mat::ones(120, 120, CV_32F), 1, 0);
    const cv::Vec3f blotch = c.at<cv::Vec3f>(60, 60), after = out.at<cv::Vec3f>(60, 60);
    EXPECT_LT(labOf(after)[1], labOf(blotch)[1]);
}

TEST(BackgroundBalance, EvenLightChangesOnlyByItsBlurAgainstItsMean) {
    const cv::Mat c = flat({100, 80}, cv::Scalar(90, 120, 140));
    const cv::Mat out = RetouchMore::balanceBackground(c, cv::Mat::ones(80, 100, CV_32F), 1);
    EXPECT_LT(cv::norm(out, c, cv::NORM_INF), 0.05);
}

TEST(BackgroundBalance, TakesOutTheFallOffOfLight) {
    cv::Mat c(80, 400, CV_32FC3);
    for (int j = 0; j < c.cols; ++j) c.col(j).setTo(cv::Scalar::all(60 + 120.0 * j / c.cols));
    const cv::Mat out = RetouchMore::balanceBackground(c, cv::Mat::ones(80, 400, CV_32F), 1);
    const auto spread = [](const cv::Mat& m) { return m.at<cv::Vec3f>(40, 380)[0] - m.at<cv::Vec3f>(40, 20)[0]; };
    EXPECT_LT(spread(out), 0.6 * spread(c));
    // The amount is limited to 1.
    EXPECT_TRUE(sameBytes(RetouchMore::balanceBackground(c, cv::Mat::ones(80, 400, CV_32F), 7), out));
}

// No pixel surely skin, background or hair, but the soft mask at 0.3: the average of an empty
// area would be 0 and turn the skin grey, the background dark.
TEST(EmptyArea, LeavesCAsItIs) {
    cv::Mat c(40, 40, CV_32FC3);
    cv::randu(c, 20, 230);
    const cv::Mat soft(40, 40, CV_32F, cv::Scalar(0.3));
    EXPECT_TRUE(sameBytes(RetouchMore::balanceBackground(c, soft, 1), c));
    EXPECT_TRUE(sameBytes(RetouchMore::skinTone(c, soft, 1, 0), c));
    EXPECT_TRUE(sameBytes(RetouchExtra::coverGreyHair(c, soft, 1), c));
    // Whitening still runs.
    EXPECT_GT(cv::norm(RetouchMore::skinTone(c, soft, 1, 0.5), c, cv::NORM_INF), 1);
}

}  // namespace
