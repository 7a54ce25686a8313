// Eyes, teeth and red-eye against their worked colours, the ramp, the narrow mouth, the
// ellipse's rim and an eye near the border.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "../image_checks.h"
#include "app/engine/ai/retouch_more.h"
#include "portrait_fixture.h"

namespace {

using enginetest::randomImage;
using enginetest::sameBytes;
using Rgb = RetouchMore::Rgb;
using Edit = void (*)(cv::Mat&, const std::vector<Face>&, double);

// A face whose eyes and mouth cover large flat areas of a 400 x 400 picture: the edits' weight
// is 1 at the eye (100, 100) and the mouth centre (200, 300).
Face largeFace() {
    return Face(0.1, 0.1, 0.8, 0.8, {{{0.25, 0.25}, {0.75, 0.25}, {0.5, 0.5}, {0.35, 0.75}, {0.65, 0.75}}});
}

struct ColourCase {
    const char* name;
    Edit edit;
    Rgb colour;
    cv::Point at;
    Rgb expected;
};

class Colour : public testing::TestWithParam<ColourCase> {};

TEST_P(Colour, GivesTheWorkedValuesAtFullWeight) {
    const ColourCase& c = GetParam();
    cv::Mat image(400, 400, CV_8UC3, cv::Scalar(c.colour.b, c.colour.g, c.colour.r));
    c.edit(image, {largeFace()}, 1);
    const cv::Vec3b p = image.at<cv::Vec3b>(c.at);
    EXPECT_EQ(p, cv::Vec3b(uchar(c.expected.b), uchar(c.expected.g), uchar(c.expected.r)));
}

const cv::Point kEye(100, 100), kMouth(200, 300);

INSTANTIATE_TEST_SUITE_P(
    WorkedColours, Colour,
    testing::Values(ColourCase{"red_eye", RetouchMore::removeRedEye, {200, 60, 40}, kEye, {50, 60, 40}},
                    ColourCase{"red_below_one_and_a_half", RetouchMore::removeRedEye, {80, 60, 40}, kEye, {80, 60, 40}},
                    ColourCase{"red_below_50", RetouchMore::removeRedEye, {45, 10, 10}, kEye, {45, 10, 10}},
                    ColourCase{"eye_white", RetouchMore::whitenEyes, {200, 180, 170}, kEye, {186, 186, 188}},
                    ColourCase{"teeth", RetouchMore::whitenTeeth, {200, 200, 160}, kMouth, {209, 209, 200}},
                    // Reddish 0.25: k = 0.75.
                    ColourCase{"reddish_teeth", RetouchMore::whitenTeeth, {210, 200, 160}, kMouth, {214, 207, 193}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ramp, WorkedValues) {
    EXPECT_DOUBLE_EQ(RetouchMore::ramp(100, 95, 140), 1.0 / 9);
    EXPECT_DOUBLE_EQ(RetouchMore::ramp(90, 95, 140), 0);
    EXPECT_DOUBLE_EQ(RetouchMore::ramp(150, 95, 140), 1);
}

// Changed pixels of a flat grey picture after painting the ellipse black.
cv::Mat painted(cv::Size size, double cx, double cy, double rx, double ry) {
    cv::Mat image(size, CV_8UC3, cv::Scalar::all(128));
    RetouchMore::editEllipse(
        image,
        [](const Rgb&, double) {
            return std::optional<Rgb>(Rgb{0, 0, 0});
        },
        cx, cy, rx, ry);
    cv::Mat grey;
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    return grey != 128;
}

TEST(EditEllipse, LeavesTheRimAndBeyond) {
    const cv::Mat changed = painted({40, 40}, 20, 20, 10, 6);
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            const double q = std::pow((j + 0.5 - 20) / 10, 2) + std::pow((i + 0.5 - 20) / 6, 2);
            EXPECT_EQ(changed.at<uchar>(i, j) != 0, q < 1) << i << " " << j;
        }
}

TEST(EditEllipse, SkipsAnEllipseOnePixelWideAtTheEdge) {
    EXPECT_EQ(cv::countNonZero(painted({40, 40}, 40.2, 20, 0.5, 6)), 0);
}

// Corners 4 pixels apart still get radii of 4.8 x 2.4 around (50, 60): the pixel centres
// within them are columns 45 to 54 and rows 58 to 61.
TEST(Teeth, ANarrowMouthGetsAnEllipseOfAtLeastEightPixels) {
    cv::Mat image(100, 100, CV_8UC3, cv::Scalar(160, 200, 200));
    const Face face(0.3, 0.3, 0.4, 0.4, {{{0.4, 0.4}, {0.6, 0.4}, {0.5, 0.5}, {0.48, 0.6}, {0.52, 0.6}}});
    RetouchMore::whitenTeeth(image, {face}, 1);
    cv::Mat changed;
    cv::cvtColor(cv::abs(image - cv::Scalar(160, 200, 200)), changed, cv::COLOR_BGR2GRAY);
    const cv::Rect spread = cv::boundingRect(changed > 0);
    EXPECT_EQ(spread, cv::Rect(45, 58, 10, 4));
}

TEST(EnlargeEyes, WarpsAnEyeTwoPixelsFromTheBorderInsideItsClippedSquare) {
    const cv::Mat image = randomImage(200, 200);
    const Face face(0.0, 0.0, 0.3, 0.3, {{{0.01, 0.1}, {0.2, 0.1}, {0.1, 0.15}, {0.05, 0.2}, {0.15, 0.2}}});
    const cv::Mat out = RetouchMore::enlargeEyes(image, {face}, 1);
    // The square of the eye at (2, 20) with radius 10.2: columns 0 to 12, rows 9 to 31.
    const cv::Rect first(0, 9, 13, 23);
    EXPECT_FALSE(sameBytes(out(first), image(first)));
    cv::Mat outside = out.clone();
    image(cv::Rect(0, 0, 200, 200)).copyTo(outside, [&] {
        cv::Mat keep(200, 200, CV_8U, cv::Scalar(255));
        keep(first).setTo(0);
        keep(cv::Rect(29, 9, 23, 23)).setTo(0);
        return keep;
    }());
    EXPECT_TRUE(sameBytes(outside, out));
}

}  // namespace
