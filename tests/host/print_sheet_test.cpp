/*
 * Checks how a photo is fitted to paper and turned into sheet pixels. Some tests pin the numbers
 * of single stages: paper choice, page metrics, sheet area, cells, and the turn and crop for a
 * cell. The pixel tests run a synthetic photo through those stages and compare the result with
 * OpenCV's own rotate and resize, or compare two drawing paths with each other. Sheets are
 * measured in device pixels, CUPS papers in hundredths of a millimetre, and the paper of the
 * two-up rule in inches.
 */
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "host/print_setup.h"
#include "host/print_sheet.h"

namespace host {
namespace {

// Blue grows to the right, green grows downwards and red mixes both directions, so a turned,
// mirrored or shifted picture differs from the expected one. Red starts at 300 * 255 / 500 = 153
// in the top left corner of a 300 x 200 photo and stays below 255 everywhere.
cv::Mat gradientPhoto(int width, int height) {
    cv::Mat photo(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            photo.at<cv::Vec3b>(y, x) =
                cv::Vec3b(uchar(x * 255 / width), uchar(y * 255 / height), uchar((width - x + y) * 255 / (width + height)));
    return photo;
}

// Returns the worst single channel value, so one wrong pixel can't hide in an average. Both images
// need the same size and type; reshape(1) lays the channels side by side as plain values for
// minMaxLoc.
double largestDifference(const cv::Mat& a, const cv::Mat& b) {
    double largest = 0;
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    cv::minMaxLoc(difference.reshape(1), nullptr, &largest);
    return largest;
}

struct CoverCase {
    const char* name;
    int photoWidth, photoHeight, width, height;
    CoverPlan plan;
};

// The crop is measured in the photo after its turn. A 4000 x 4000 photo for 1200 x 1800 keeps its
// full height and 4000 * 1200 / 1800 = 2666.7, rounded to 2667, of its width; half of the
// remaining 1333 gives the left edge 666. For the square cell, 4000 x 3000 is turned to 3000 x
// 4000 and loses 500 rows at the top and 500 at the bottom.
TEST(PrintSheet, CoverTurnsAndCropsAsWorkedOut) {
    const CoverCase cases[] = {
        {"landscape photo on a portrait sheet", 6000, 4000, 1200, 1800, {true, 0, 0, 4000, 6000}},
        {"square photo on a portrait sheet", 4000, 4000, 1200, 1800, {false, 666, 0, 2667, 4000}},
        {"landscape photo on a landscape sheet", 6000, 4000, 1800, 1200, {false, 0, 0, 6000, 4000}},
        {"a square cell counts as portrait", 4000, 3000, 1000, 1000, {true, 0, 500, 3000, 3000}},
        {"a strip in its half of a landscape sheet", 600, 1800, 1800, 600, {true, 0, 0, 1800, 600}},
        {"a photo far smaller than its cell", 10, 20, 1000, 1000, {false, 0, 5, 10, 10}},
        {"a one-pixel photo", 1, 1, 300, 200, {false, 0, 0, 1, 1}},
    };
    for (const CoverCase& c : cases)
        EXPECT_EQ(PlanCover(c.photoWidth, c.photoHeight, c.width, c.height), c.plan) << c.name;
}

TEST(PrintSheet, TwoUpOnlyForStripsOnFourBySix) {
    struct Case {
        int photoWidth, photoHeight;
        double paperWidth, paperHeight;
        bool twoUp;
    };
    const Case cases[] = {
        {600, 1800, 4, 6, true},     {600, 1800, 6, 4, true},      {1800, 600, 4, 6, true},
        {600, 1800, 2, 6, false},    {600, 1400, 4, 6, false},     {600, 1800, 4.19, 6.19, true},
        {600, 1800, 4.2, 6, false},  {600, 1800, 4, 5.8, false},   {0, 0, 4, 6, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTwoUp(c.photoWidth, c.photoHeight, c.paperWidth, c.paperHeight), c.twoUp)
            << c.photoWidth << "x" << c.photoHeight << " on " << c.paperWidth << "x" << c.paperHeight;
}

// Two cells have to cover the sheet without a gap or an overlap. With an odd width the second cell
// takes the spare pixel, so 1201 splits into 600 and 601. A square sheet is split like a portrait
// one.
TEST(PrintSheet, CellsStackOnLandscapeSheetsAndSitSideBySideOtherwise) {
    using Cells = std::vector<PrintSheetCell>;
    EXPECT_EQ(SheetCells(1200, 1800, false), (Cells{{0, 0, 1200, 1800}}));
    EXPECT_EQ(SheetCells(1800, 1200, true), (Cells{{0, 0, 1800, 600}, {0, 600, 1800, 600}}));
    EXPECT_EQ(SheetCells(1201, 1801, true), (Cells{{0, 0, 600, 1801}, {600, 0, 601, 1801}}));
    EXPECT_EQ(SheetCells(1000, 1000, true), (Cells{{0, 0, 500, 1000}, {500, 0, 500, 1000}}));
}

// In the case whose printable area runs beyond the page, it starts at 10 and ends at 10 + 1200 =
// 1210, past the page's 1200. The printable size then stands in for the page and the offsets
// become 0, whatever they were.
TEST(PrintSheet, SheetAreaFallsBackToThePrintableAreaOnlyWhenThePageIsImplausible) {
    struct Case {
        const char* name;
        PageMetrics page;
        SheetArea sheet;
    };
    const Case cases[] = {
        {"borderless", {1200, 1800, 0, 0, 1200, 1800, 300}, {1200, 1800, 0, 0}},
        {"with margins", {2480, 3508, 50, 60, 2380, 3388, 300}, {2480, 3508, 50, 60}},
        {"no physical page", {0, 0, 0, 0, 1200, 1800, 300}, {1200, 1800, 0, 0}},
        {"page far larger than printable", {2000, 1800, 0, 0, 1200, 1800, 300}, {1200, 1800, 0, 0}},
        {"printable beyond the page", {1200, 1800, 10, 0, 1200, 1800, 300}, {1200, 1800, 0, 0}},
        {"nothing at all stands", {0, 0, 0, 0, 0, 0, 300}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(GetSheetArea(c.page), c.sheet) << c.name;
}

TEST(PrintSheet, MetricsRoundTheNominalPaperToDevicePixels) {
    PrintSettings a4{"PDF", "iso_a4_210x297mm", 21000, 29700, false, 300, "color"};
    const PageMetrics portrait = MetricsOf(a4, cups_size_t{});
    // 21000 / 2540 * 300 is 2480.3 and 29700 / 2540 * 300 is 3507.9, so the height shows that
    // values are rounded, not cut off.
    EXPECT_EQ(portrait.physicalWidth, 2480);
    EXPECT_EQ(portrait.physicalHeight, 3508);
    EXPECT_EQ(portrait.dpi, 300);

    // 4 mm left, 3 mm top, 2 mm right, 1 mm bottom; landscape reads the paper from its
    // bottom edge.
    cups_size_t margins{};
    margins.left = 400, margins.top = 300, margins.right = 200, margins.bottom = 100;
    a4.landscape = true;
    const PageMetrics landscape = MetricsOf(a4, margins);
    EXPECT_EQ(landscape.physicalWidth, 3508);
    EXPECT_EQ(landscape.physicalHeight, 2480);
    EXPECT_EQ(landscape.offsetX, 12);  // 1 mm
    EXPECT_EQ(landscape.offsetY, 47);  // 4 mm
    // The paper's top margin now lies on the right and its right margin at the bottom: 3 mm is 35
    // pixels and 2 mm is 24.
    EXPECT_EQ(landscape.printableWidth, 3508 - 12 - 35);
    EXPECT_EQ(landscape.printableHeight, 2480 - 47 - 24);
}

TEST(PrintSheet, ScaledRowsMatchAPlainResizeOfTheTurnedCrop) {
    const cv::Mat photo = gradientPhoto(300, 200);
    struct Case {
        int width, height;
    };
    // The sizes cover shrinking with a turn, shrinking without one, a square crop of the turned
    // photo, and enlarging.
    for (const Case c : {Case{120, 180}, Case{180, 120}, Case{90, 90}, Case{400, 700}}) {
        const CoverPlan plan = PlanCover(photo.cols, photo.rows, c.width, c.height);
        cv::Mat turned = photo;
        if (plan.turned) cv::rotate(photo, turned, cv::ROTATE_90_CLOCKWISE);
        const cv::Rect crop(plan.cropLeft, plan.cropTop, plan.cropWidth, plan.cropHeight);
        cv::Mat expected;
        cv::resize(turned(crop), expected, cv::Size(c.width, c.height), 0, 0, cv::INTER_CUBIC);
        cv::Mat rows(c.height, c.width, CV_8UC3);
        ScaleCoverRows(photo, plan, c.width, c.height, 0, rows);
        // The rows near the crop's edges sample the photo beyond it; inside, only the
        // interpolation tables' rounding differs.
        const cv::Rect inner(4, 4, c.width - 8, c.height - 8);
        EXPECT_LE(largestDifference(rows(inner), expected(inner)), 2) << c.width << "x" << c.height;
    }
}

TEST(PrintSheet, BandedDrawingEqualsTheWholeSheet) {
    const cv::Mat photo = gradientPhoto(333, 1000);
    const int width = 600, height = 700;  // three bands, the last one short
    const cv::Mat sheet = RenderSheet(photo, width, height, false);

    QImage drawn(width + 20, height + 20, QImage::Format_RGB888);
    drawn.fill(Qt::black);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&drawn);
        DrawPhotoCover(painter, photo, 10, 10, width, height);
    }
    cv::Mat bgr;
    // The stride is passed because QImage aligns its rows to four bytes. The inner Mat only views
    // the image's memory, and cvtColor copies it while swapping the channel order.
    cv::cvtColor(cv::Mat(drawn.height(), drawn.width(), CV_8UC3, drawn.bits(), drawn.bytesPerLine()), bgr,
                 cv::COLOR_RGB2BGR);
    // Bands must join without a seam, so an exact match is expected here, unlike the tolerance
    // allowed against cv::resize.
    EXPECT_EQ(largestDifference(bgr(cv::Rect(10, 10, width, height)), sheet), 0);
    EXPECT_EQ(bgr.at<cv::Vec3b>(5, 5), cv::Vec3b(0, 0, 0)) << "nothing outside the rectangle";
    // The drawing covers columns 10 to 609 and rows 10 to 709, so row 715, column 615 lies just
    // past its far corner.
    EXPECT_EQ(bgr.at<cv::Vec3b>(height + 15, width + 15), cv::Vec3b(0, 0, 0));
}

TEST(PrintSheet, TwoUpSheetHoldsTheStripTwiceAndNothingIsLeftWhite) {
    const cv::Mat strip = gradientPhoto(60, 180);
    const cv::Mat sheet = RenderSheet(strip, 180, 120, true);
    const cv::Mat top = sheet.rowRange(0, 60), bottom = sheet.rowRange(60, 120);
    // Both halves show the same strip in 180 x 60 cells, so they have to be identical; only the
    // comparison with cv::resize is given a tolerance.
    EXPECT_EQ(largestDifference(top, bottom), 0);
    cv::Mat turned;
    cv::rotate(strip, turned, cv::ROTATE_90_CLOCKWISE);
    cv::Mat expected;
    cv::resize(turned, expected, top.size(), 0, 0, cv::INTER_CUBIC);
    EXPECT_LE(largestDifference(top(cv::Rect(4, 4, 172, 52)), expected(cv::Rect(4, 4, 172, 52))), 2);
}

TEST(PrintSheet, InfoLineNamesPageSheetPaperAndPhoto) {
    const PrintSettings settings{"PDF", "custom_4x6in_4x6in", 10160, 15240, true, 300, "color"};
    PrintInfo info;
    info.label = "gdi";
    info.page = {1800, 1200, 0, 0, 1800, 1200, 300};
    info.sheet = {1800, 1200, 0, 0};
    info.photoWidth = 6000;
    info.photoHeight = 4000;
    info.paperWidth = 297.6377952755906 / 72;
    info.paperHeight = 5.5;
    // Without settings the line leaves out paper, orientation and devmode. 297.6377952755906 / 72
    // is written with six significant digits as 4.13386.
    EXPECT_EQ(FormatPrintInfo(info),
              "gdi page 1800x1200 offset 0,0 printable 1800x1200 dpi 300x300 sheet 1800x1200 photo 6000x4000 "
              "paperIn 4.13386x5.5");
    // info keeps only a pointer, so the settings have to outlive it. Landscape is written as
    // orientation 2, and the inch mark in the paper name is not escaped.
    info.settings = &settings;
    info.paperName = "4 x 6\"";
    info.devModeBytes = 149;
    info.paperWidth = 4;
    info.paperHeight = 6;
    EXPECT_EQ(FormatPrintInfo(info),
              "gdi page 1800x1200 offset 0,0 printable 1800x1200 dpi 300x300 sheet 1800x1200 paper custom_4x6in_4x6in "
              "\"4 x 6\"\" orientation 2 devmode 149+0 photo 6000x4000 paperIn 4x6");
}

// The same margin goes on all four sides, and 0 makes the paper borderless for the tests below.
// snprintf cuts a name that is too long for the fixed array and still ends it with a null.
cups_size_t paperOf(const char* name, int width, int length, int margin = 0) {
    cups_size_t paper{};
    std::snprintf(paper.media, sizeof paper.media, "%s", name);
    paper.width = width;
    paper.length = length;
    paper.left = paper.right = paper.top = paper.bottom = margin;
    return paper;
}

TEST(PrintSetup, ClosestPaperWithinTwelveMillimetres) {
    // 4 × 6 inches: 10160 × 15240 hundredths of a millimetre.
    struct Case {
        const char* name;
        std::vector<cups_size_t> papers;
        std::optional<size_t> chosen;
    };
    // The distances in the names are width and length differences added up, in tenths of a
    // millimetre: 10000 x 15000 is 160 + 240 = 400 hundredths away, which is 40. The 5 x 7 paper
    // is 2540 + 2540 away, or 50.8 mm, and is refused. Being borderless only decides between equal
    // distances.
    const Case cases[] = {
        {"8 apart", {paperOf("a", 12700, 17780), paperOf("b", 10200, 15200)}, 1},
        {"40 apart is close enough", {paperOf("a", 10000, 15000)}, 0},
        {"5 × 7 is not", {paperOf("a", 12700, 17780)}, std::nullopt},
        {"either way round", {paperOf("a", 15240, 10160)}, 0},
        {"equal distances: the first listed", {paperOf("a", 10200, 15200), paperOf("b", 10120, 15280)}, 0},
        {"equal distances: borderless first", {paperOf("a", 10160, 15240, 300), paperOf("b", 10160, 15240)}, 1},
        {"nearer bordered wins over farther borderless", {paperOf("a", 10160, 15240, 300), paperOf("b", 10170, 15240)}, 0},
        {"nothing listed", {}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ClosestPaper(c.papers, 10160, 15240), c.chosen) << c.name;
}

TEST(PrintSetup, PwgNameDropsWhatCupsAddsForMargins) {
    EXPECT_EQ(PwgName(paperOf("iso_a4_210x297mm_borderless", 0, 0)), "iso_a4_210x297mm");
    EXPECT_EQ(PwgName(paperOf("custom_148.52x209.9mm_148.52x209.9mm_borderless", 0, 0)),
              "custom_148.52x209.9mm_148.52x209.9mm");
    EXPECT_EQ(PwgName(paperOf("na_letter_8.5x11in", 0, 0)), "na_letter_8.5x11in");
    EXPECT_EQ(PwgName(paperOf("custom_4x6in_4x6in", 0, 0)), "custom_4x6in_4x6in");
}

}  // namespace
}  // namespace host
