// The retouch's filters computed for some rows alone: those rows hold the whole computation's
// bytes, through the shrunk copy of a wide blur and at the picture's edges, and the rest holds
// finite numbers.
#include <gtest/gtest.h>

#include <functional>
#include <opencv2/core.hpp>
#include <string>

#include "app/engine/ai/retouch_filters.h"
#include "app/engine/ai/retouch_pixels.h"
#include "portrait_fixture.h"

namespace {

using Filter = std::function<cv::Mat(const cv::Mat& image, cv::Range rows)>;

struct RowsCase {
    const char* name;
    cv::Size size;
    cv::Range rows;
    Filter filter;
};

void PrintTo(const RowsCase& c, std::ostream* out) { *out << c.name; }

const cv::Mat& photo(cv::Size size) {
    static cv::Mat drawn;
    if (drawn.size() != size) drawn = portrait::picture(size.width, size.height);
    return drawn;
}

class RowsAlone : public ::testing::TestWithParam<RowsCase> {};

TEST_P(RowsAlone, HoldTheWholeComputationsBytes) {
    const cv::Mat& image = photo(GetParam().size);
    const cv::Range rows = GetParam().rows;
    const cv::Mat whole = GetParam().filter(image, cv::Range::all());
    const cv::Mat part = GetParam().filter(image, rows);
    ASSERT_EQ(part.size(), whole.size());
    ASSERT_EQ(part.type(), whole.type());
    const cv::Range inside(std::max(rows.start, 0), std::min(rows.end, image.rows));
    if (inside.start < inside.end) {
        EXPECT_EQ(cv::norm(part.rowRange(inside), whole.rowRange(inside), cv::NORM_INF), 0);
    }
    // The rows left over are blended at weight 0: a number there, never a NaN.
    EXPECT_TRUE(cv::checkRange(part));
}

cv::Mat floats(const cv::Mat& image) { return retouch::converted(image, CV_32F); }

const cv::Size kPreview(2048, 1365);

INSTANTIATE_TEST_SUITE_P(
    Filters, RowsAlone,
    ::testing::Values(
        RowsCase{"GaussianOfElevenTaps", kPreview, {300, 700},
                 [](const cv::Mat& image, cv::Range rows) { return retouch::gaussianBlur(floats(image), 11, 1.4, rows); }},
        // Sigma 16 takes 101 taps: the blur runs on a copy shrunk to 0.6, then enlarged.
        RowsCase{"WideGaussianThroughItsCopy", kPreview, {301, 699},
                 [](const cv::Mat& image, cv::Range rows) { return retouch::boundedGauss(floats(image), 16.4, rows); }},
        RowsCase{"WidestGaussianAtTheTop", kPreview, {0, 45},
                 [](const cv::Mat& image, cv::Range rows) { return retouch::boundedGauss(floats(image), 102, rows); }},
        RowsCase{"WideGaussianToTheBottomAndBeyond", kPreview, {1200, 1500},
                 [](const cv::Mat& image, cv::Range rows) { return retouch::boundedGauss(floats(image), 24.6, rows); }},
        RowsCase{"GaussianOfNoRows", kPreview, {500, 500},
                 [](const cv::Mat& image, cv::Range rows) { return retouch::boundedGauss(floats(image), 24.6, rows); }},
        RowsCase{"TextureOverABase", kPreview, {257, 1003},
                 [](const cv::Mat& image, cv::Range rows) {
                     return retouch::withTexture(255 - image, image, 11, 1.4, 0.3, rows);
                 }},
        // At 2048 pixels the bilateral base is made on a copy 1024 long; at 700 on the photo.
        RowsCase{"SmoothSurfaceThroughItsCopy", kPreview, {333, 777},
                 [](const cv::Mat& image, cv::Range rows) {
                     return AiRetouchInternals::smoothSurface(image, 0.5, 0.45, rows);
                 }},
        RowsCase{"SmoothSurfaceAtFullSize", {700, 467}, {1, 200},
                 [](const cv::Mat& image, cv::Range rows) {
                     return AiRetouchInternals::smoothSurface(image, 1, 0.2, rows);
                 }}),
    [](const ::testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

TEST(RowsReached, AreTheFirstToTheLastRowNotZero) {
    cv::Mat mask = cv::Mat::zeros(40, 30, CV_32F);
    EXPECT_EQ(retouch::rowsReached(mask), cv::Range(0, 0));
    mask.at<float>(7, 29) = 1e-30f;
    mask.at<float>(20, 0) = -0.5f;
    EXPECT_EQ(retouch::rowsReached(mask), cv::Range(7, 21));
}

}  // namespace
