// ID photos from a synthetic analysis: its face box and its person maps decide where the head
// goes and what becomes background; the JPEG is decoded to check what a print shows.
#include <gtest/gtest.h>

#include <QProcess>
#include <array>
#include <cmath>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/engine/ai/id_photo.h"
#include "app/engine/ai/photo_analysis.h"
#include "app/l10n/tr.h"
#include "tests/app/support/file_helpers.h"
#include "test_environment.h"

namespace {

namespace fs = std::filesystem;

// The first spec whose name matches is returned by reference. A name that isn't in the list throws
// instead of falling back to some spec, so a misspelt name in a case fails its test with the name
// in the message.
const IdPhotoSpec& specNamed(const std::string& name) {
    for (const IdPhotoSpec& spec : IdPhotoSpec::all())
        if (spec.name() == name) return spec;
    throw std::invalid_argument("no spec " + name);
}

// The face box of every analysis here, as fractions of the photo.
constexpr double kFaceX = 0.4, kFaceY = 0.3, kFaceW = 0.2, kFaceH = 0.2;

// The eyes (0.46, 0.54) and the mouth corners (0.47, 0.53) are both centred on 0.5, as is the box
// (0.4 + 0.2 / 2), so the expected middle line is the same whichever of them it is taken from. The
// eyes share the height 0.38, so the face has no tilt.
Face theFace() {
    return Face(kFaceX, kFaceY, kFaceW, kFaceH,
                {{{0.46, 0.38}, {0.54, 0.38}, {0.5, 0.42}, {0.47, 0.46}, {0.53, 0.46}}});
}

// Every cell of the photo is the person (`person`) or the background.
PhotoAnalysis analysisOf(bool person, std::vector<Face> faces = {theFace()}) {
    std::vector<PhotoAnalysis::Map> maps(ai::kSegments, PhotoAnalysis::Map(PhotoAnalysis::kCells, 0.0f));
    // The whole weight goes into one map and the others stay 0, so a cell is either fully the
    // person or fully background, with no blend to blur the colours checked below.
    maps[std::size_t(person ? ai::Segment::other : ai::Segment::background)].assign(PhotoAnalysis::kCells, 1.0f);
    return PhotoAnalysis(std::move(faces), std::move(maps));
}

// The pixels come back as 8-bit blue, green, red. Data that can't be decoded gives an empty image,
// which then fails the size checks.
cv::Mat decode(const std::vector<std::uint8_t>& jpeg) { return cv::imdecode(jpeg, cv::IMREAD_COLOR); }

// 800 x 1000: blue 0 left of the face centre and 255 from it; green 0 above the crown row
// and 255 from it.
cv::Mat crossedPortrait() {
    cv::Mat image(1000, 800, CV_8UC3, cv::Scalar(0, 0, 128));
    // With the face box above, the centre column is 0.5 * 800 = 400 and the crown row is (0.3 -
    // 0.45 * 0.2) * 1000 = 210.
    const int cx = int((kFaceX + kFaceW / 2) * 800), crown = int(std::lround((kFaceY - 0.45 * kFaceH) * 1000));
    image.colRange(cx, 800).setTo(cv::Scalar(255, 0, 128));
    // Writes the green channel alone, after the blue half is filled: setTo replaces whole pixels
    // and would wipe green if it came later.
    for (int y = crown; y < 1000; ++y)
        for (int x = 0; x < 800; ++x) image.at<cv::Vec3b>(y, x)[1] = 255;
    return image;
}

// The boxes of what is printed on a white sheet (a copy with its cut guide), top to bottom,
// then left to right.
std::vector<cv::Rect> printedBoxes(const cv::Mat& sheet) {
    cv::Mat grey, ink, labels, stats, centres;
    cv::cvtColor(sheet, grey, cv::COLOR_BGR2GRAY);
    // Grey up to 240 becomes ink, so faint JPEG noise on the white paper is dropped, while the
    // flat portrait (grey about 96) stays.
    cv::threshold(grey, ink, 240, 255, cv::THRESH_BINARY_INV);
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centres, 8);
    std::vector<cv::Rect> boxes;
    // Label 0 is the paper itself, so the printed boxes start at label 1. A guide touches its
    // copy, and both count as one box.
    for (int i = 1; i < count; ++i)
        boxes.emplace_back(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
    // This order makes box i the copy in row i / columns and column i % columns, as the layout
    // test expects. It relies on the copies of a row having exactly the same top.
    std::sort(boxes.begin(), boxes.end(), [](const cv::Rect& a, const cv::Rect& b) {
        return std::pair(a.y, a.x) < std::pair(b.y, b.x);
    });
    return boxes;
}

class IdPhotoTest : public ::testing::Test {
protected:
    // The language is shared by the whole process and some tests switch it to Vietnamese without
    // switching back, so each test starts by setting English.
    void SetUp() override { l10n::setVietnamese(false); }
    const cv::Mat portrait = cv::Mat(1000, 800, CV_8UC3, cv::Scalar(60, 90, 120));
};

TEST_F(IdPhotoTest, TheFormatsAreNineteenInTheirOrderWithTheirSizeLabels) {
    const std::vector<IdPhotoSpec>& specs = IdPhotoSpec::all();
    ASSERT_EQ(specs.size(), 19u);
    EXPECT_STREQ(specs.front().name(), "ICAO passport");
    EXPECT_STREQ(specs.back().name(), "US license");
    EXPECT_EQ(specs[9].category(), IdCategory::id);
    EXPECT_EQ(specNamed("US passport").sizeLabel(), "2 × 2 in");
    EXPECT_EQ(specNamed("ICAO passport").sizeLabel(), "35 × 45 mm");
    EXPECT_EQ(specNamed("Square 5 × 5 cm").sizeLabel(), "50 × 50 mm");
    EXPECT_EQ(label(IdCategory::profile), "Resume & profile");
    // The labels follow the language at the moment of the call, so the same specs answer in
    // Vietnamese from here on.
    l10n::setVietnamese(true);
    EXPECT_EQ(label(IdCategory::passport), "Hộ chiếu");
    EXPECT_EQ(specNamed("1-inch").label(), "Ảnh 1 inch");
}

struct LayoutCase {
    const char* spec;
    int copies;
    // The single photo's size, or the number of copies on the sheet and its grid.
    cv::Size single;
    // A `printed` of 0 marks a single photo: then `single` is compared and the grid is ignored.
    int printed, columns, rows;
};

// GoogleTest finds this function by the argument's type, so it has to stay in the namespace of
// LayoutCase; without it a failing case is shown as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.spec << ", " << c.copies << " copies"; }

class Layout : public IdPhotoTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layout, CopiesFillAGridCentredOnTheSheet) {
    const LayoutCase c = GetParam();
    const IdPhotoSpec& spec = specNamed(c.spec);
    const cv::Mat out = decode(IdPhoto::render(portrait, analysisOf(true), spec, 0xFFFFFFFF, c.copies, 0));
    if (c.printed == 0) {
        EXPECT_EQ(out.size(), c.single);
        return;
    }
    // The sheet is 4 x 6 inches at 300 dots per inch.
    ASSERT_EQ(out.size(), cv::Size(1200, 1800));
    const std::vector<cv::Rect> boxes = printedBoxes(out);
    // Stops the test on a wrong count, because the loop below indexes `boxes` up to `printed`.
    ASSERT_EQ(int(boxes.size()), c.printed);
    // The sizes stay unrounded until the final position. For 35 mm, cw is 413.39 and the gap
    // 35.43; with two columns the left margin is 168.90, so the second copy starts at 617.72,
    // pixel 618. Adding rounded parts (169 + 413 + 35) would give 617.
    const double cw = spec.widthMm() / 25.4 * 300, ch = spec.heightMm() / 25.4 * 300, gap = 3 / 25.4 * 300;
    const double left = (1200 - (c.columns * cw + (c.columns - 1) * gap)) / 2;
    const double top = (1800 - (c.rows * ch + (c.rows - 1) * gap)) / 2;
    for (int i = 0; i < c.printed; ++i) {
        SCOPED_TRACE(i);
        // The guide lies one pixel outside the copy.
        EXPECT_EQ(boxes[i].x + 1, std::lround((i % c.columns) * (cw + gap) + left));
        EXPECT_EQ(boxes[i].y + 1, std::lround((i / c.columns) * (ch + gap) + top));
        EXPECT_EQ(boxes[i].width, std::lround(cw) + 2);
        EXPECT_EQ(boxes[i].height, std::lround(ch) + 2);
    }
}

// Requests beyond what fits are cut to a full sheet: three 35 mm columns would need 1311 of 1200
// pixels, so ten copies become 2 x 3. Two US photos side by side need 1235 pixels, hence one
// column. Fewer copies shrink the grid, and a last row may stay partly empty, as with 3 copies on
// 2 x 2.
INSTANTIATE_TEST_SUITE_P(
    Sheets, Layout,
    ::testing::Values(LayoutCase{"ICAO passport", 1, {413, 531}, 0, 0, 0},
                      LayoutCase{"ICAO passport", 0, {413, 531}, 0, 0, 0},
                      LayoutCase{"ICAO passport", 10, {}, 6, 2, 3}, LayoutCase{"ICAO passport", 6, {}, 6, 2, 3},
                      LayoutCase{"ICAO passport", 3, {}, 3, 2, 2},
                      LayoutCase{"US passport", 1, {600, 600}, 0, 0, 0}, LayoutCase{"US passport", 5, {}, 2, 1, 2},
                      LayoutCase{"Small 1-inch", 20, {}, 12, 3, 4}, LayoutCase{"Small 1-inch", 2, {}, 2, 2, 1}));

TEST_F(IdPhotoTest, WithoutTurningTheCrownSitsOnTheTopMarginAndTheFaceOnTheMiddleLine) {
    for (const char* name : {"ICAO passport", "US passport", "Profile 4 × 6 cm"}) {
        SCOPED_TRACE(name);
        const IdPhotoSpec& spec = specNamed(name);
        const cv::Mat out = decode(IdPhoto::render(crossedPortrait(), analysisOf(true), spec, 0xFFFFFFFF, 1, 0));
        // Finds the first position brighter than half of 255, or `to` when there is none, which
        // then fails the comparison with the expected edge.
        const auto firstAbove = [](auto value, int from, int to) {
            for (int i = from; i < to; ++i)
                if (value(i) > 127) return i;
            return to;
        };
        const int middleRow = out.rows * 3 / 4, middleColumn = out.cols / 4;
        const int faceColumn = firstAbove([&](int x) { return out.at<cv::Vec3b>(middleRow, x)[0]; }, 0, out.cols);
        const int crownRow = firstAbove([&](int y) { return out.at<cv::Vec3b>(y, middleColumn)[1]; }, 0, out.rows);
        // Bilinear edges lie within the scale of one source pixel (below 2 output pixels here).
        EXPECT_NEAR(faceColumn, out.cols / 2.0, 2);
        EXPECT_NEAR(crownRow, spec.topMargin() * out.rows, 2);
    }
}

TEST_F(IdPhotoTest, TheBackgroundTakesTheColourInOpenCvsChannelOrder) {
    // The analysis calls the whole photo background, so the mean of the output is the colour
    // itself. 0xFF4A90D9 holds red 4A, green 90 and blue D9, while OpenCV's channel 0 is blue.
    const cv::Mat out =
        decode(IdPhoto::render(portrait, analysisOf(false), IdPhotoSpec::all().front(), 0xFF4A90D9, 1, 0));
    const cv::Scalar mean = cv::mean(out);
    EXPECT_NEAR(mean[0], 0xD9, 1.5);
    EXPECT_NEAR(mean[1], 0x90, 1.5);
    EXPECT_NEAR(mean[2], 0x4A, 1.5);
}

TEST_F(IdPhotoTest, WhatTheTurnBringsInFromOutsideThePhotoIsBackground) {
    // A face at the top-left corner, scaled up a lot: most of the frame lies outside the photo.
    const Face corner(0, 0, 0.05, 0.05, {{{0.01, 0.02}, {0.03, 0.02}, {0.02, 0.03}, {0.01, 0.04}, {0.03, 0.04}}});
    // The maps call all of the photo the person and the portrait is dark, so white near the corner
    // can come from nowhere but outside the photo.
    const cv::Mat out = decode(IdPhoto::render(portrait, analysisOf(true, {corner}), IdPhotoSpec::all().front(),
                                               0xFFFFFFFF, 1, 30));
    EXPECT_EQ(out.size(), cv::Size(413, 531));
    const cv::Vec3b topLeft = out.at<cv::Vec3b>(2, 2);
    EXPECT_GT(topLeft[0] + topLeft[1] + topLeft[2], 3 * 250);
}

TEST_F(IdPhotoTest, APhotoWithoutAFaceIsRefused) {
    l10n::setVietnamese(true);
    try {
        IdPhoto::render(portrait, analysisOf(true, {}), IdPhotoSpec::all().front(), 0xFFFFFFFF, 1, 0);
        // Reached when render returns normally; a failure of another type isn't caught below and
        // fails the test too.
        ADD_FAILURE() << "rendered without a face";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "Không tìm thấy khuôn mặt trong ảnh này");
    }
}

TEST_F(IdPhotoTest, TheJpegSaysThreeHundredDotsPerInch) {
    // One copy gives the single photo and four give a sheet, and both must carry the density.
    for (const int copies : {1, 4}) {
        const fs::path file = testsupport::makeTempDir("id") / "id.jpg";
        const std::vector<std::uint8_t> jpeg =
            IdPhoto::render(portrait, analysisOf(true), IdPhotoSpec::all().front(), 0xFFFFFFFF, copies, 0);
        testsupport::writeBytes(file, std::string(jpeg.begin(), jpeg.end()));
        QProcess identify;
        // Needs ImageMagick's `identify` on the PATH. If it can't be started or runs over a
        // minute, the wait below returns false and the test stops.
        identify.start(QStringLiteral("identify"),
                       {QStringLiteral("-format"), QStringLiteral("%x %y %U"), QString::fromStdString(file.string())});
        ASSERT_TRUE(identify.waitForFinished(60000));
        EXPECT_EQ(QString::fromUtf8(identify.readAllStandardOutput()).trimmed(), "300 300 PixelsPerInch");
    }
}

}  // namespace
