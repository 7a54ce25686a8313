// The neck, lip and beard region masks: which ovals each form draws, at what strength, and
// the mouth kept out of the beard area.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "app/engine/ai/retouch_extra.h"
#include "app/models/adjustments.h"
#include "portrait_fixture.h"

namespace {

constexpr int kSide = 800;

cv::Mat regions(const Adjustments& adjustments, bool lower) {
    return RetouchExtra::lineRegions({portrait::face()}, adjustments, kSide, kSide, lower).value();
}

float at(const cv::Mat& mask, portrait::Point p) { return mask.at<float>(portrait::at(p, mask.size())); }

// The neck oval's centre: below the chin line (0.64) by a quarter of the face's height.
constexpr portrait::Point kNeck = {0.5, 0.64 + 0.25 * 0.44};
constexpr portrait::Point kMouthCentre = {0.5, 0.54};

TEST(LineRegions, NoneWithoutFaces) {
    EXPECT_FALSE(RetouchExtra::lineRegions({}, Adjustments({.neckLines = 1}), 10, 10, false));
}

TEST(LineRegions, NeckAndLipsAtTheirAmounts) {
    const cv::Mat both = regions(Adjustments({.neckLines = 0.6, .lipLines = 0.3}), false);
    EXPECT_NEAR(at(both, kNeck), 0.6, 1e-3);
    EXPECT_NEAR(at(both, kMouthCentre), 0.3, 0.01);
    const cv::Mat lipsOnly = regions(Adjustments({.lipLines = 0.3}), false);
    EXPECT_EQ(at(lipsOnly, kNeck), 0);
    EXPECT_NEAR(at(lipsOnly, kMouthCentre), 0.3, 0.01);
    EXPECT_EQ(cv::countNonZero(regions(Adjustments(), false)), 0);
}

TEST(LineRegions, TheBeardAreaIsFullAroundTheMouthAndLeavesTheMouth) {
    const cv::Mat beard = regions(Adjustments(), true);
    // The chin, 0.1 face heights above the chin line, and beside a mouth corner: full but for
    // the feather.
    EXPECT_GT(at(beard, {0.5, 0.64 - 0.044}), 0.9);
    EXPECT_GT(at(beard, {0.45 - 0.12 * 0.28, 0.54 + 0.05 * 0.44}), 0.9);
    EXPECT_LT(at(beard, kMouthCentre), 0.5);
    EXPECT_EQ(at(beard, {0.1, 0.1}), 0);
}

}  // namespace
