// Face slimming against its worked numbers: the amount's limit, the smallest rectangle, the
// still lines, the 35-pixel shift of a 500-pixel face, overlapping and tilted faces.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "../image_checks.h"
#include "app/engine/ai/ai_retouch.h"
#include "portrait_fixture.h"

namespace {

using enginetest::randomImage;
using enginetest::sameBytes;

// A face of box (x, y, w, h) with its eyes at `eyeY` and its nose tip at `noseX`.
Face faceWith(double x, double y, double w, double h, double noseX, double eyeY0, double eyeY1) {
    return Face(x, y, w, h,
                {{{x + 0.3 * w, eyeY0},
                  {x + 0.7 * w, eyeY1},
                  {noseX, y + 0.6 * h},
                  {x + 0.35 * w, y + 0.8 * h},
                  {x + 0.65 * w, y + 0.8 * h}}});
}

cv::Mat slim(const cv::Mat& image, const std::vector<Face>& faces, double amount) {
    return AiRetouchInternals::slimFaces(image, faces, amount);
}

TEST(FaceSlim, AnAmountOfTwoWarpsAsOne) {
    const cv::Mat image = portrait::picture(400, 300);
    EXPECT_TRUE(sameBytes(slim(image, {portrait::face()}, 2), slim(image, {portrait::face()}, 1)));
    EXPECT_FALSE(sameBytes(slim(image, {portrait::face()}, 1), image));
}

// A face 4 pixels wide on a 100-pixel picture has a rectangle of 8 columns (1.6 pixels of
// margin each side); against the right edge it keeps 7.
TEST(FaceSlim, WarpsFromEightPixelsAcross) {
    const cv::Mat image = randomImage(100, 100);
    for (const auto& [x, warped] : {std::pair{0.95, false}, std::pair{0.94, true}, std::pair{0.5, true}}) {
        const Face face = faceWith(x, 0.2, 0.04, 0.5, x + 0.02, 0.3, 0.3);
        EXPECT_EQ(!sameBytes(slim(image, {face}, 1), image), warped) << x;
    }
}

// A 500-pixel face at full amount on a 1000 x 1000 picture: its nose line at column 500, its
// eye line at row 300 and its bottom at row 300 + 400 = 700 (box bottom 620 plus a fifth of
// its height).
class WideFace : public testing::Test {
protected:
    const Face face = faceWith(0.25, 0.22, 0.5, 0.4, 0.5, 0.3, 0.3);
};

TEST_F(WideFace, KeepsTheNoseLineAndTheEdgeRows) {
    const cv::Mat image = randomImage(1000, 1000);
    const cv::Mat out = slim(image, {face}, 1);
    EXPECT_TRUE(sameBytes(out.col(500), image.col(500)));
    EXPECT_TRUE(sameBytes(out.row(300), image.row(300)));
    EXPECT_TRUE(sameBytes(out.rowRange(0, 300), image.rowRange(0, 300)));
    EXPECT_TRUE(sameBytes(out.rowRange(700, 1000), image.rowRange(700, 1000)));
    EXPECT_FALSE(sameBytes(out.row(500), image.row(500)));
}

// Lines 260 pixels from the nose line show up 35 pixels inward, at 225, in the rows between
// 45 % and 80 % of the way down (rows 480 to 620).
TEST_F(WideFace, ShiftsTheCheekContour35PixelsAt225FromTheNoseLine) {
    cv::Mat image(1000, 1000, CV_8UC3, cv::Scalar::all(200));
    image.col(500 + 260).setTo(cv::Scalar::all(0));
    image.col(500 - 260).setTo(cv::Scalar::all(0));
    const cv::Mat out = slim(image, {face}, 1);
    for (const int row : {490, 550, 610}) {
        EXPECT_EQ(out.at<cv::Vec3b>(row, 725), cv::Vec3b(0, 0, 0)) << row;
        EXPECT_EQ(out.at<cv::Vec3b>(row, 275), cv::Vec3b(0, 0, 0)) << row;
    }
}

TEST(FaceSlim, TheOverlapShowsOnlyTheLaterFacesWarp) {
    const cv::Mat image = randomImage(600, 800);
    const Face first = faceWith(0.2, 0.2, 0.3, 0.4, 0.35, 0.3, 0.3);
    const Face second = faceWith(0.4, 0.25, 0.3, 0.4, 0.55, 0.35, 0.35);
    const cv::Mat both = slim(image, {first, second}, 1);
    const cv::Mat alone = slim(image, {second}, 1);
    // The second face's rectangle: columns 224 to 656, rows 210 to 438.
    const cv::Rect second_area(224, 210, 656 - 224, 438 - 210);
    EXPECT_TRUE(sameBytes(both(second_area), alone(second_area)));
    EXPECT_FALSE(sameBytes(both, alone));
}

// Eyes at rows 200 and 240: the rows between them move, so the rectangle starts at the higher.
TEST(FaceSlim, ATiltedFaceStartsAtTheHigherEye) {
    const cv::Mat image = randomImage(600, 600);
    const Face tilted = faceWith(0.3, 0.3, 0.4, 0.4, 0.5, 200.0 / 600, 240.0 / 600);
    const cv::Mat out = slim(image, {tilted}, 1);
    EXPECT_TRUE(sameBytes(out.rowRange(0, 201), image.rowRange(0, 201)));
    EXPECT_FALSE(sameBytes(out.rowRange(201, 240), image.rowRange(201, 240)));
}

TEST(FaceSlim, Smoothstep) {
    EXPECT_DOUBLE_EQ(AiRetouchInternals::smoothstep(0), 0);
    EXPECT_DOUBLE_EQ(AiRetouchInternals::smoothstep(0.5), 0.5);
    EXPECT_DOUBLE_EQ(AiRetouchInternals::smoothstep(1), 1);
    EXPECT_DOUBLE_EQ(AiRetouchInternals::smoothstep(0.25), 0.15625);
}

}  // namespace
