// The smart eraser on the synthetic inpainter, which lets kept pixels through and paints the
// masked ones one fixed colour: where that colour shows, and how strongly, tells what was
// erased and how it was blended back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "app/engine/ai/ai_models.h"
#include "app/engine/ai/smart_eraser.h"
#include "test_environment.h"
#include "test_models.h"

namespace {

namespace fs = std::filesystem;

// The inpainter's colour (BGR) and the grey of the plain photos.
const cv::Vec3b kFill(120, 40, 200);
constexpr int kGrey = 100;

cv::Mat grey(cv::Size size) { return cv::Mat(size, CV_8UC3, cv::Scalar::all(kGrey)); }

cv::Mat noise(cv::Size size) {
    cv::Mat image(size, CV_8UC3);
    cv::theRNG().state = 7;
    cv::randu(image, 0, 256);
    return image;
}

// How far a pixel of a grey photo went towards the fill colour (by its red), 0..1.
double weightAt(const cv::Mat& erased, int x, int y) {
    return (erased.at<cv::Vec3b>(y, x)[2] - kGrey) / double(kFill[2] - kGrey);
}

EraseStroke line(double x0, double y0, double x1, double y1, double radius) {
    return {{{x0, y0}, {x1, y1}}, radius};
}

// The eraser's steps for one square done whole-crop, one OpenCV call each: the painted mask
// drawn as the brush paints it, the network's planes merged as floats, the whole crop's
// weight blurred and merged into three channels, the blend in float images.
cv::Mat literalErase(const cv::Mat& image, const EraseStroke& stroke, const cv::Rect& square, AiModels& models) {
    const int r = std::max(2, int(std::lround(stroke.radius * std::max(image.cols, image.rows) * 1.15)));
    cv::Mat mask = cv::Mat::zeros(image.size(), CV_8UC1);
    std::vector<cv::Point> points;
    for (const auto& p : stroke.points)
        points.emplace_back(int(std::lround(p.x * image.cols)), int(std::lround(p.y * image.rows)));
    for (std::size_t i = 0; i < points.size(); ++i) {
        cv::circle(mask, points[i], r, 255, cv::FILLED, cv::LINE_8);
        if (i > 0) cv::line(mask, points[i - 1], points[i], 255, 2 * r, cv::LINE_8);
    }
    const int S = square.width;
    cv::Mat crop, maskCrop;
    cv::resize(image(square), crop, {512, 512}, 0, 0, cv::INTER_AREA);
    cv::resize(mask(square), maskCrop, {512, 512}, 0, 0, cv::INTER_NEAREST);
    cv::threshold(maskCrop, maskCrop, 0, 255, cv::THRESH_BINARY_INV);
    models.inpainter().setInput(cv::dnn::blobFromImage(crop, 1.0, {}, {}, true, false, CV_8U), "image");
    models.inpainter().setInput(cv::dnn::blobFromImage(maskCrop, 1.0, {}, {}, false, false, CV_8U), "mask");
    cv::Mat output = models.inpainter().forward();
    float* planes = output.ptr<float>();
    cv::Mat merged, network, filled;
    cv::merge(std::vector<cv::Mat>{cv::Mat(512, 512, CV_32F, planes + 2 * 512 * 512),
                                   cv::Mat(512, 512, CV_32F, planes + 512 * 512), cv::Mat(512, 512, CV_32F, planes)},
              merged);
    merged.convertTo(network, CV_8UC3);
    cv::resize(network, filled, {S, S}, 0, 0, cv::INTER_CUBIC);
    const double sigma = std::max(1.0, S / 256.0);
    const int kernel = 2 * int(std::ceil(3 * sigma)) + 1;
    cv::Mat weight, weight3, kept, fill, blended;
    mask(square).convertTo(weight, CV_32F, 1 / 255.0);
    cv::GaussianBlur(weight, weight, {kernel, kernel}, sigma);
    cv::merge(std::vector<cv::Mat>{weight, weight, weight}, weight3);
    image(square).convertTo(kept, CV_32FC3);
    filled.convertTo(fill, CV_32FC3);
    cv::subtract(fill, kept, fill);
    cv::multiply(fill, weight3, fill);
    cv::add(kept, fill, kept);
    cv::Mat result = image.clone();
    kept.convertTo(result(square), CV_8UC3);
    return result;
}

class SmartEraserTest : public ::testing::Test {
protected:
    // The squares the eraser blended, in order.
    cv::Mat erase(const cv::Mat& image, const std::vector<EraseStroke>& strokes) {
        squares.clear();
        return SmartEraser::erase(image, strokes, models, [this](std::string_view step, const cv::Rect& square) {
            if (step == "blend") squares.push_back(square);
        });
    }

    const fs::path folder = testmodels::writeModels(testsupport::makeTempDir("models"), {640, 480}, {});
    AiModels models{folder.string()};
    std::vector<cv::Rect> squares;
};

struct SquareCase {
    const char* what;
    cv::Size image;
    EraseStroke stroke;
    cv::Rect square;
};

void PrintTo(const SquareCase& c, std::ostream* out) { *out << c.what; }

class Square : public SmartEraserTest, public ::testing::WithParamInterface<SquareCase> {};

TEST_P(Square, TheCropIsAtLeast384AndTwiceThePaintedExtentInsideTheImage) {
    const SquareCase c = GetParam();
    erase(grey(c.image), {c.stroke});
    EXPECT_EQ(squares, std::vector<cv::Rect>{c.square});
}

INSTANTIATE_TEST_SUITE_P(
    Crops, Square,
    ::testing::Values(
        // r = 35: a 70 pixel box, centred.
        SquareCase{"small stroke", {6000, 4000}, {{{0.5, 0.5}}, 0.005}, {2808, 1808, 384, 384}},
        // 3000 pixels and r = 7: 2.2 times is beyond the shorter side.
        SquareCase{"long stroke", {6000, 4000}, line(0.25, 0.5, 0.75, 0.5, 0.001), {1000, 0, 4000, 4000}},
        SquareCase{"small photo", {500, 300}, {{{0.5, 0.5}}, 0.01}, {100, 0, 300, 300}},
        SquareCase{"top left corner", {1000, 800}, {{{0.01, 0.01}}, 0.01}, {0, 0, 384, 384}},
        SquareCase{"bottom right corner", {1000, 800}, {{{0.99, 0.99}}, 0.01}, {616, 416, 384, 384}}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST_F(SmartEraserTest, AClickErasesADiscOfTheBrushRadiusAndAFifteenthMore) {
    // 1000 pixels long: r = round(0.01 x 1000 x 1.15) = 12 (11 would miss by 16 %), and at
    // least 2 for the smallest, whose edge the 512 grid blurs more (a single pixel is far off).
    struct Click {
        double radius;
        int pixels;
        double tolerance;
    };
    for (const auto& [radius, pixels, tolerance] : {Click{0.01, 12, 0.12}, Click{0.0001, 2, 0.6}}) {
        SCOPED_TRACE(pixels);
        const cv::Mat erased = erase(grey({1000, 800}), {{{{0.5, 0.5}}, radius}});
        // The soft edge spreads the disc without changing its amount.
        double amount = 0;
        for (int y = 300; y < 500; ++y)
            for (int x = 400; x < 600; ++x) amount += weightAt(erased, x, y);
        const double disc = cv::countNonZero([&] {
            cv::Mat mask = cv::Mat::zeros(800, 1000, CV_8UC1);
            cv::circle(mask, {500, 400}, pixels, 255, cv::FILLED, cv::LINE_8);
            return mask;
        }());
        EXPECT_NEAR(amount, disc, tolerance * disc);
    }
}

TEST_F(SmartEraserTest, TheBlendWeightRisesSmoothlyFromTheEdgeToOneInsideAWideStroke) {
    // r = 35 across 600 pixels: an 800 square, sigma 3.125, a kernel reaching 10 pixels.
    const cv::Mat erased = erase(grey({1000, 800}), {line(0.2, 0.5, 0.8, 0.5, 0.03)});
    ASSERT_EQ(squares.size(), 1u);
    EXPECT_EQ(erased.at<cv::Vec3b>(400, 500), kFill);
    // Column 500 from the stroke's top edge (row 365) inwards: the fill fades in over several
    // rows, where a hard edge would jump to it at once, and is whole from the kernel's reach.
    int between = 0;
    for (int y = 365; y < 375; ++y) {
        SCOPED_TRACE(y);
        EXPECT_GE(weightAt(erased, 500, y), weightAt(erased, 500, y - 1));
        if (weightAt(erased, 500, y) > 0.05 && weightAt(erased, 500, y) < 0.95) ++between;
    }
    EXPECT_GE(between, 4);
    for (int y = 375; y <= 425; ++y) EXPECT_EQ(erased.at<cv::Vec3b>(y, 500), kFill) << y;
}

TEST_F(SmartEraserTest, PixelsFarFromTheStrokeKeepTheirExactValues) {
    const cv::Mat photo = noise({1000, 800});
    const cv::Mat before = photo.clone();
    const cv::Mat erased = erase(photo, {{{{0.5, 0.5}}, 0.01}});
    EXPECT_EQ(cv::norm(photo, before, cv::NORM_INF), 0) << "the input is not changed";
    // r = 12 and a kernel of 5 pixels: nothing changes beyond 18 pixels from the centre.
    cv::Mat far(800, 1000, CV_8UC1, cv::Scalar(255));
    cv::circle(far, {500, 400}, 18, 0, cv::FILLED);
    cv::Mat difference;
    cv::absdiff(erased, photo, difference);
    cv::cvtColor(difference, difference, cv::COLOR_BGR2GRAY);
    EXPECT_EQ(cv::countNonZero(difference & far), 0);
    EXPECT_EQ(erased.at<cv::Vec3b>(400, 500), kFill);
}

TEST_F(SmartEraserTest, WithoutPaintedPointsThePhotoIsCopied) {
    const cv::Mat photo = noise({320, 240});
    for (const std::vector<EraseStroke>& strokes : {std::vector<EraseStroke>{}, std::vector<EraseStroke>{{{}, 0.1}}}) {
        const cv::Mat copy = erase(photo, strokes);
        EXPECT_NE(copy.data, photo.data);
        EXPECT_EQ(cv::norm(copy, photo, cv::NORM_INF), 0);
        EXPECT_TRUE(squares.empty());
    }
}

TEST_F(SmartEraserTest, AStrokeAcrossThePhotoIsErasedFromEndToEndInOverlappingSquares) {
    // From x = 120 to 5880 with r = 69: 5898 painted pixels, two squares of the shorter side.
    const cv::Mat erased = erase(noise({6000, 4000}), {line(0.02, 0.5, 0.98, 0.5, 0.01)});
    EXPECT_EQ(squares, (std::vector<cv::Rect>{{51, 0, 4000, 4000}, {1949, 0, 4000, 4000}}));
    // Deeper into the stroke than the soft edge reaches (2 x ceil(3 x 15.6) + 1 = 95 wide).
    int unfilled = 0;
    for (int y = 2000 - 20; y <= 2000 + 20; ++y)
        for (int x = 51; x < 5949; ++x) {
            const bool painted = std::hypot(std::max({0, 120 - x, x - 5880}), y - 2000) < 69 - 48;
            if (painted && cv::norm(cv::Vec3i(erased.at<cv::Vec3b>(y, x)) - cv::Vec3i(kFill), cv::NORM_INF) > 2)
                ++unfilled;
        }
    EXPECT_EQ(unfilled, 0);
}

TEST_F(SmartEraserTest, TheEraseIsTheWholeCropsBlendEvenAtTheImagesEdge) {
    // From the left edge: the crop sits in the corner and the blur reflects at its edges.
    const cv::Mat photo = noise({600, 500});
    const EraseStroke stroke = line(0.0, 0.1, 0.3, 0.1, 0.02);
    const cv::Mat erased = erase(photo, {stroke});
    ASSERT_EQ(squares.size(), 1u);
    EXPECT_EQ(squares[0], cv::Rect(0, 0, 458, 458));
    EXPECT_LE(cv::norm(erased, literalErase(photo, stroke, squares[0], models), cv::NORM_INF), 1);
}

TEST_F(SmartEraserTest, ADamagedInpainterFailsTheErase) {
    std::ofstream(folder / "migan_512.onnx", std::ios::trunc) << "not a network";
    AiModels damaged(folder.string());
    EXPECT_ANY_THROW(SmartEraser::erase(grey({400, 400}), {{{{0.5, 0.5}}, 0.01}}, damaged));
}

}  // namespace
