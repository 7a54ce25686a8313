#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string>

#include "app/engine/finish.h"
#include "app/engine/frame_overlay.h"
#include "app/engine/watermark.h"
#include "app/l10n/tr.h"
#include "image_checks.h"

namespace {

using enginetest::randomImage;
using enginetest::sameBytes;

const cv::Scalar kRed(0, 0, 255, 255);

std::vector<std::uint8_t> png(const cv::Mat& image) {
    std::vector<std::uint8_t> bytes;
    cv::imencode(".png", image, bytes);
    return bytes;
}

// An opaque mark of one colour, `width` x `height`.
std::vector<std::uint8_t> opaqueMark(int width, int height, cv::Scalar colour = kRed) {
    return png(cv::Mat(height, width, CV_8UC4, colour));
}

// The message `apply` throws, or "" when it draws.
std::string failureOf(const Watermark& overlay, cv::Mat& photo) {
    try {
        overlay.apply(photo);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

std::string text(const QString& message) { return message.toStdString(); }

std::string watermarkFailure(const char* why) {
    return text(l10n::tr("Could not draw the watermark: {error}", {{"error", l10n::tr(why)}}));
}

std::string frameFailure(const char* why) {
    return text(l10n::tr("The frame image cannot be used: {error}", {{"error", l10n::tr(why)}}));
}

// The unusable images of a watermark or frame, each with why it cannot serve.
struct Unusable {
    std::vector<std::uint8_t> bytes;
    const char* why;
};
std::vector<Unusable> unusableImages() {
    return {{{}, "The image cannot be decoded"},
            {{0x89, 'P', 'N', 'G', 1, 2, 3}, "The image cannot be decoded"},
            {png(cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(255))), "The image has no alpha channel"},
            {png(cv::Mat(4, 4, CV_8U, cv::Scalar(255))), "The image has no alpha channel"},
            {png(cv::Mat(4, 4, CV_16UC4, cv::Scalar::all(65535))),
             "The image has more than 8 bits per channel"}};
}

TEST(WatermarkPlacement, MarginSizeAndCellFollowThePhotoAndTheMark) {
    struct Case {
        const char* name;
        cv::Size photo, mark;
        int position;
        double size;
        cv::Rect expected;
    };
    const Case cases[] = {
        {"bottom right", {6000, 4000}, {400, 100}, 8, 0.22, {4560, 3550, 1320, 330}},
        {"top left", {6000, 4000}, {400, 100}, 0, 0.22, {120, 120, 1320, 330}},
        {"centre, no margins", {6000, 4000}, {400, 100}, 4, 0.22, {2340, 1835, 1320, 330}},
        {"centre of odd sides, halves rounded down",
         {601, 401},
         {400, 100},
         4,
         0.22,
         {234, 184, 132, 33}},
        {"top right", {600, 400}, {400, 100}, 2, 0.5, {288, 12, 300, 75}},
        {"middle left", {600, 400}, {400, 100}, 3, 0.5, {12, 162, 300, 75}},
        {"size 0 is still 8 x 2", {600, 400}, {400, 100}, 8, 0, {580, 386, 8, 2}},
        {"size 2 is the photo's width", {600, 400}, {400, 100}, 8, 2, {0, 238, 600, 150}},
        {"too tall: squeezed to the photo's height",
         {600, 400},
         {100, 400},
         4,
         0.5,
         {150, 0, 300, 400}},
    };
    for (const Case& c : cases) {
        cv::Mat photo(c.photo, CV_8UC3, cv::Scalar::all(0));
        Watermark(opaqueMark(c.mark.width, c.mark.height), c.position, c.size, 1).apply(photo);
        cv::Mat red;
        cv::extractChannel(photo, red, 2);
        std::vector<cv::Point> marked;
        cv::findNonZero(red, marked);
        EXPECT_EQ(cv::boundingRect(marked), c.expected) << c.name;
        EXPECT_EQ(cv::countNonZero(red == 255), c.expected.area()) << c.name;
    }
}

TEST(WatermarkOpacity, ZeroLeavesThePhotoAndOneTakesTheMarksColour) {
    const cv::Mat original = randomImage(100, 200);
    cv::Mat photo = original.clone();
    Watermark(opaqueMark(40, 10), 8, 0.5, 0).apply(photo);
    EXPECT_TRUE(sameBytes(photo, original));

    Watermark(opaqueMark(40, 10, cv::Scalar(10, 20, 30, 255)), 0, 0.5, 1).apply(photo);
    EXPECT_TRUE(sameBytes(photo(cv::Rect(3, 3, 100, 25)),
                          cv::Mat(25, 100, CV_8UC3, cv::Scalar(10, 20, 30))));
    EXPECT_TRUE(sameBytes(photo.rowRange(28, 100), original.rowRange(28, 100)));

    // A clear mark changes nothing at any opacity.
    cv::Mat clear = original.clone();
    Watermark(png(cv::Mat(10, 40, CV_8UC4, cv::Scalar(255, 255, 255, 0))), 4, 0.5, 1).apply(clear);
    EXPECT_TRUE(sameBytes(clear, original));
}

TEST(WatermarkFailure, PositionOutsideTheGridAndUnusableImagesFailTheExport) {
    const cv::Mat original = randomImage(60, 80);
    for (const int position : {-1, 9, 100}) {
        cv::Mat photo = original.clone();
        EXPECT_EQ(failureOf(Watermark(opaqueMark(4, 4), position, 0.2, 1), photo),
                  text(l10n::tr("Watermark position must be 0 to 8")))
            << position;
        EXPECT_TRUE(sameBytes(photo, original));
    }
    for (const Unusable& image : unusableImages()) {
        cv::Mat photo = original.clone();
        EXPECT_EQ(failureOf(Watermark(image.bytes, 8, 0.2, 1), photo), watermarkFailure(image.why));
        EXPECT_TRUE(sameBytes(photo, original));
    }
    // A photo that is not 8-bit BGR is left alone, whatever the watermark.
    cv::Mat empty, grey(10, 10, CV_8U, cv::Scalar(3));
    EXPECT_EQ(failureOf(Watermark({}, 9, 0.2, 1), empty), "");
    EXPECT_EQ(failureOf(Watermark({}, 9, 0.2, 1), grey), "");
}

TEST(WatermarkFailure, TextsHaveVietnameseEntries) {
    cv::Mat photo = randomImage(10, 10);
    l10n::setVietnamese(true);
    EXPECT_EQ(failureOf(Watermark(opaqueMark(4, 4), 9, 0.2, 1), photo),
              "Vị trí hình mờ phải từ 0 đến 8");
    EXPECT_EQ(failureOf(Watermark({}, 8, 0.2, 1), photo),
              "Không vẽ được hình mờ: Không giải mã được ảnh");
    EXPECT_EQ(failureOf(FrameOverlay(png(cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(9))), std::nullopt),
                        photo),
              "Không dùng được ảnh khung: Ảnh không có kênh trong suốt (alpha)");
    l10n::setVietnamese(false);
    EXPECT_EQ(failureOf(Watermark(opaqueMark(4, 4), -1, 0.2, 1), photo),
              "Watermark position must be 0 to 8");
    EXPECT_EQ(
        failureOf(Watermark(png(cv::Mat(4, 4, CV_16UC4, cv::Scalar::all(9))), 8, 0.2, 1), photo),
        "Could not draw the watermark: The image has more than 8 bits per channel");
    l10n::setVietnamese(true);
}

class FrameOverlayTest : public testing::Test {
protected:
    // A 4 x 4 frame: an opaque blue border one cell wide around a clear middle.
    static std::vector<std::uint8_t> border() {
        cv::Mat frame(4, 4, CV_8UC4, cv::Scalar(255, 0, 0, 255));
        frame(cv::Rect(1, 1, 2, 2)).setTo(cv::Scalar::all(0));
        return png(frame);
    }

    const cv::Mat original = randomImage(120, 160);
};

TEST_F(FrameOverlayTest, WithoutAWatermarkDrawsOnlyTheFrame) {
    const FrameOverlay overlay(border(), std::nullopt);
    EXPECT_TRUE(overlay.image().empty());
    EXPECT_EQ(overlay.position(), 8);
    EXPECT_EQ(overlay.size(), 0);
    EXPECT_EQ(overlay.opacity(), 0);

    cv::Mat photo = original.clone();
    const Watermark& asExported = overlay;  // the export knows only a watermark
    asExported.apply(photo);
    cv::Mat framed = original.clone();
    ASSERT_TRUE(Finish::frame(framed, border()));
    EXPECT_TRUE(sameBytes(photo, framed));
    EXPECT_FALSE(sameBytes(photo, original));
}

TEST_F(FrameOverlayTest, TheWatermarkLiesOverTheFrame) {
    const Watermark mark(opaqueMark(40, 10), 8, 0.25, 1);
    const FrameOverlay overlay(border(), mark);
    EXPECT_EQ(overlay.image(), mark.image());
    EXPECT_EQ(overlay.position(), 8);
    EXPECT_EQ(overlay.size(), 0.25);
    EXPECT_EQ(overlay.opacity(), 1);

    cv::Mat photo = original.clone();
    overlay.apply(photo);
    // Margin 4, mark 40 x 10 at the bottom right, over the frame's blue border.
    EXPECT_TRUE(sameBytes(photo(cv::Rect(116, 106, 40, 10)),
                          cv::Mat(10, 40, CV_8UC3, cv::Scalar(0, 0, 255))));
    EXPECT_EQ(photo.at<cv::Vec3b>(2, 2), cv::Vec3b(255, 0, 0));
}

TEST_F(FrameOverlayTest, AClearFrameDrawsNothingAndSucceeds) {
    const FrameOverlay clear(png(cv::Mat(8, 8, CV_8UC4, cv::Scalar::all(0))), std::nullopt);
    cv::Mat photo = original.clone();
    EXPECT_EQ(failureOf(clear, photo), "");
    EXPECT_TRUE(sameBytes(photo, original));
}

TEST_F(FrameOverlayTest, UnusableFrameFailsBeforeTheWatermarkAndABrokenWatermarkAfterTheFrame) {
    const Watermark mark(opaqueMark(40, 10), 8, 0.25, 1);
    for (const Unusable& frame : unusableImages()) {
        cv::Mat photo = original.clone();
        EXPECT_EQ(failureOf(FrameOverlay(frame.bytes, mark), photo), frameFailure(frame.why));
        EXPECT_TRUE(sameBytes(photo, original));
    }

    cv::Mat photo = original.clone();
    EXPECT_EQ(failureOf(FrameOverlay(border(), Watermark({}, 8, 0.25, 1)), photo),
              watermarkFailure("The image cannot be decoded"));
    cv::Mat framed = original.clone();
    ASSERT_TRUE(Finish::frame(framed, border()));
    EXPECT_TRUE(sameBytes(photo, framed));

    cv::Mat grey(10, 10, CV_8U, cv::Scalar(3));
    EXPECT_EQ(failureOf(FrameOverlay({}, mark), grey), "");
}

}  // namespace
