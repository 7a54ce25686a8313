/*
 * Tests the layout arithmetic behind printed photo sheets first and whole composed sheets after
 * it. The plain tests compare cells, footers, bands and photo crops with tables of expected edges
 * and need no files. The fixture tests draw photos and frames into a temporary folder, run the
 * compose task to its end and check the JPEG bytes it returns, either as a shrunken picture
 * against a stored reference or by size and quality. The last test follows failures out of the
 * task by their exception type. Captions depend on fonts and language, so the fixture sets both
 * before each sheet is made.
 */
#include "app/engine/booth_strip.h"

#include <QImageReader>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/l10n/tr.h"
#include "app/support/regular_file.h"
#include "composition_fixture.h"
#include "qt_task.h"
#include "test_environment.h"
#include "tests/app/services/output/output_files.h"

namespace fs = std::filesystem;
using compositiontest::matchesComposition;
using compositiontest::writePhoto;

namespace {

using Rect = std::array<double, 4>;  // left, top, right, bottom

// QRectF is built from x, y, width and height, while the expected tables hold right and bottom
// edges, so a rectangle is converted before it is compared.
Rect edges(const QRectF& rect) { return {rect.left(), rect.top(), rect.right(), rect.bottom()}; }

std::vector<Rect> edgesOf(const std::vector<QRectF>& rects) {
    std::vector<Rect> all;
    for (const QRectF& rect : rects) all.push_back(edges(rect));
    return all;
}

// The size check has to be an ASSERT because the loop indexes both lists. It leaves only this
// helper: the calling test goes on with its next check after a mismatch.
void expectNear(const std::vector<Rect>& actual, const std::vector<Rect>& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(actual[i][k], expected[i][k], tolerance) << "rect " << i;
}

TEST(StripLayouts, GeometryOfEveryLayout) {
    // One expected layout in layout units. The cells are those of the first panel only, while the
    // footers list one entry for each panel, so the double strip has two.
    struct Row {
        StripLayout layout;
        std::vector<Rect> cells;  // panel 0
        std::vector<Rect> footers;
        std::optional<Rect> rightBand;
        double captionSize;
    };
    // The numbers follow from a margin of 24 and gaps of 18. For strip2x6x3 the cells span 24 to
    // 1536; less two gaps that is 1476, or 492 for each of three cells, which gives 24 to 516, 534
    // to 1026 and 1044 to 1536. The footer takes the remaining 240 down to 1776, and its caption
    // size is 0.26 of that height, 62.4.
    const std::vector<Row> rows = {
        {StripLayout::strip2x6x3,
         {{24, 24, 576, 516}, {24, 534, 576, 1026}, {24, 1044, 576, 1536}},
         {{24, 1536, 576, 1776}},
         std::nullopt,
         62.4},
        {StripLayout::strip2x6x4,
         {{24, 24, 576, 398.5}, {24, 416.5, 576, 791}, {24, 809, 576, 1183.5}, {24, 1201.5, 576, 1576}},
         {{24, 1576, 576, 1776}},
         std::nullopt,
         52},
        {StripLayout::double2x6x4,
         {{24, 24, 576, 398.5}, {24, 416.5, 576, 791}, {24, 809, 576, 1183.5}, {24, 1201.5, 576, 1576}},
         {{24, 1576, 576, 1776}, {624, 1576, 1176, 1776}},
         std::nullopt,
         52},
        {StripLayout::grid4x6,
         {{24, 24, 591, 771}, {609, 24, 1176, 771}, {24, 789, 591, 1536}, {609, 789, 1176, 1536}},
         {{24, 1536, 1176, 1776}},
         std::nullopt,
         62.4},
        {StripLayout::single4x6, {{24, 24, 1176, 1576}}, {{24, 1576, 1176, 1776}}, std::nullopt, 52},
        {StripLayout::pair4x6, {{24, 24, 1176, 771}, {24, 789, 1176, 1536}}, {{24, 1536, 1176, 1776}}, std::nullopt,
         62.4},
        {StripLayout::stack4x6x3,
         {{84, 254, 1116, 709.33}, {84, 727.33, 1116, 1182.67}, {84, 1200.67, 1116, 1656}},
         {{84, 1656, 1116, 1776}},
         std::nullopt,
         31.2},
        {StripLayout::landscape6x4,
         {{24, 24, 781, 526}, {799, 24, 1556, 526}, {24, 544, 781, 1046}, {799, 544, 1556, 1046}},
         {{24, 1046, 1556, 1176}},
         Rect{1556, 24, 1776, 1176},
         74.8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.layout.name()));
        std::vector<QRectF> cells = row.layout.cells();
        const std::size_t perPanel = std::size_t(row.layout.cellsPerPanel());
        // cells() lists the panels one after another, so the first perPanel entries are panel 0.
        // The tolerance of 0.005 covers table values rounded to two decimals: stack4x6x3 has an
        // edge at 709.333, written as 709.33.
        expectNear(edgesOf({cells.begin(), cells.begin() + std::ptrdiff_t(perPanel)}), row.cells, 0.005);
        // Every panel is the first one shifted by its own left edge.
        for (std::size_t i = perPanel; i < cells.size(); ++i)
            EXPECT_EQ(cells[i], cells[i % perPanel].translated(row.layout.panelRect(int(i / perPanel)).left(), 0));
        // Footer edges are whole numbers in every row, so the tolerance only has to absorb
        // floating-point noise. The second footer of double2x6x4 starts at 624, the first one's 24
        // plus the panel's left edge of 600.
        expectNear(edgesOf(row.layout.footers()), row.footers, 1e-9);
        EXPECT_EQ(row.layout.rightBand().has_value(), row.rightBand.has_value());
        if (row.rightBand) expectNear({edges(*row.layout.rightBand())}, {*row.rightBand}, 1e-9);
        // A layout with a right band takes its caption size from the band instead of the footer.
        // For landscape6x4 the band is 1776 - 1556 = 220 wide, and 0.34 of that is 74.8.
        const double caption = row.rightBand ? booth_strip::bandCaptionSize(*row.layout.rightBand())
                                             : booth_strip::captionSize(row.layout.footers().front());
        EXPECT_DOUBLE_EQ(caption, row.captionSize);
        // Looking a layout up by its own name must give the same layout back, so a renamed layout
        // has to change in both directions.
        EXPECT_EQ(StripLayout::named(row.layout.name()), row.layout);
    }
    // A name that matches no layout gives nullopt, not some default layout.
    EXPECT_EQ(StripLayout::named("Strip2x6x3"), std::nullopt);
    // The language is a setting outside the layout, read when label() is called, so one constant
    // gives both texts. Setting it back to false keeps the Vietnamese labels from reaching later
    // tests in the same process.
    l10n::setVietnamese(true);
    EXPECT_EQ(StripLayout::stack4x6x3.label(), QStringLiteral("4×6 · 3 ảnh ngang"));
    l10n::setVietnamese(false);
    EXPECT_EQ(StripLayout::stack4x6x3.label(), QStringLiteral("4×6 · 3 wide photos"));
}

TEST(StripLayouts, TheLargestCentredPartWithTheCellsProportionsFillsACell) {
    // A portrait photo in a landscape cell: its centred band.
    EXPECT_EQ(CellFraming{}.crop(400, 600, QSizeF(200, 100)), QRectF(0, 200, 400, 200));
    // A square cell takes the full height of 400 from a 600 wide photo, which leaves (600 - 400) /
    // 2 = 100 on each side. The expected QRectF is x, y, width and height, not edges.
    EXPECT_EQ(CellFraming{}.crop(600, 400, QSizeF(100, 100)), QRectF(100, 0, 400, 400));
}

// On a 1200 by 1800 frame the band is at least 9 % of the height, 162, and stays 60 from both
// sides when there are slots. Without slots it runs the full width.
TEST(FrameTexts, BandsLieBetweenTheSlotsAndTheEdge) {
    struct Row {
        const char* what;
        std::vector<QRectF> slotRects;
        bool top;
        Rect band;
    };
    // In the first row the slot ends at 1700 and leaves only 100, so the band starts at 1800 - 162
    // = 1638 and overlaps the slot. In the second the lowest slot edge is 1150 + 300 = 1450, and
    // the band begins there. In the third the highest slot starts at 300, where the top band ends,
    // whatever the order of the slots.
    const std::vector<Row> rows = {
        {"less room below the slotRects than 9 %", {QRectF(100, 100, 1000, 1600)}, false, {60, 1638, 1140, 1800}},
        {"the room below the slots", {QRectF(100, 100, 1000, 1000), QRectF(100, 1150, 1000, 300)}, false,
         {60, 1450, 1140, 1800}},
        {"the room above the slots", {QRectF(100, 400, 1000, 1000), QRectF(100, 300, 500, 100)}, true,
         {60, 0, 1140, 300}},
        {"no slotRects, at the top", {}, true, {0, 0, 1200, 162}},
        {"no slotRects, at the bottom", {}, false, {0, 1638, 1200, 1800}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        expectNear({edges(FrameText::band(row.slotRects, 1200, 1800, row.top))}, {row.band}, 1e-9);
    }
    EXPECT_EQ((FrameText{QStringLiteral("a"), true, 0xFF000000, 1}), (FrameText{QStringLiteral("a"), true, 0xFF000000, 1}));
    EXPECT_NE((FrameText{QStringLiteral("a"), true, 0xFF000000, 1}), (FrameText{QStringLiteral("a"), false, 0xFF000000, 1}));
    // Equal texts must hash alike, or a hashed container would miss an entry that compares equal.
    EXPECT_EQ(qHash(FrameText{QStringLiteral("a")}), qHash(FrameText{QStringLiteral("a")}));
}

class StripComposition : public testing::Test {
protected:
    void SetUp() override {
        testsupport::pinScreenshotFonts();
        l10n::setVietnamese(false);
    }

    // Writes p0.jpg, p1.jpg and so on, replacing those of an earlier call in the same test. The
    // second photo is upright and the others are wide, so cells have to crop both shapes. Colours
    // repeat after three: photo 3 looks like photo 0.
    std::vector<fs::path> photos(int count) {
        const std::vector<std::pair<QColor, QColor>> colours = {
            {QColor(220, 40, 40), QColor(250, 220, 60)},
            {QColor(40, 120, 220), QColor(120, 220, 140)},
            {QColor(160, 60, 200), QColor(240, 150, 60)}};
        std::vector<fs::path> paths;
        for (int i = 0; i < count; ++i) {
            const auto& [a, b] = colours[std::size_t(i) % colours.size()];
            paths.push_back(writePhoto(folder / ("p" + std::to_string(i) + ".jpg"), i == 1 ? QSize(400, 600) : QSize(600, 400), a, b));
        }
        return paths;
    }

    // A clear frame of `size` with a border of `colour` `border` pixels wide and a dot in the middle.
    fs::path borderFrame(const char* name, QSize size, QColor colour, int border) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QPainterPath ring;
        // With the odd-even rule the area inside both rectangles counts as outside, so filling the
        // path colours the border and leaves the middle transparent for the photos.
        ring.setFillRule(Qt::OddEvenFill);
        ring.addRect(QRectF(QPointF(0, 0), size));
        ring.addRect(QRectF(border, border, size.width() - 2 * border, size.height() - 2 * border));
        painter.fillPath(ring, colour);
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(size.width() / 2.0, size.height() / 2.0), size.width() / 10.0, size.width() / 10.0);
        // The painter has to finish before the image is saved. The .png suffix chosen by the
        // callers keeps the alpha channel that the clear middle needs.
        painter.end();
        const fs::path file = folder / name;
        image.save(QString::fromStdString(file.string()));
        return file;
    }

    // Blocks until the task is done, so the tests can treat composing as a plain call that returns
    // the JPEG bytes.
    std::vector<std::uint8_t> compose(QColor background, std::optional<QString> caption, std::optional<fs::path> frame,
                                      std::vector<fs::path> paths, StripLayout layout) {
        auto task = booth_strip::composeStrip(background, std::move(caption), std::move(frame), std::move(paths), layout);
        return testsupport::waitForTask(std::move(task));
    }

    std::vector<std::uint8_t> written(const std::vector<std::uint8_t>& jpeg, const char* name) {
        const fs::path file = folder / name;
        outputtest::writeBytes(file, jpeg);
        return jpeg;
    }

    const fs::path folder = testsupport::makeTempDir("strips");
};

TEST_F(StripComposition, SheetsMatchTheirReferences) {
    const QString longCaption = QStringLiteral("Anna and Minh · summer party at the lake house, 2026 · thank you for coming");
    EXPECT_TRUE(matchesComposition(compose(Qt::white, longCaption, std::nullopt, photos(3), StripLayout::strip2x6x3),
                                   "strip2x6x3_two_line_caption"));
    // The frame measures 600×1800, the size of one panel of this layout, and goes on each strip.
    // Three photos for four cells per panel also cover a sheet with fewer photos than cells.
    EXPECT_TRUE(matchesComposition(compose(QColor(20, 20, 20), QStringLiteral("Two strips"),
                                           borderFrame("strip.png", QSize(600, 1800), QColor(240, 90, 150), 30),
                                           photos(3), StripLayout::double2x6x4),
                                   "double2x6x4_per_strip_frame"));
    // Same layout, but a frame of 1200×1800 has the size of both panels together and is laid once
    // over the whole sheet. The frame's size is the only thing that tells the two cases apart.
    EXPECT_TRUE(matchesComposition(compose(QColor(20, 20, 20), std::nullopt,
                                           borderFrame("sheet.png", QSize(1200, 1800), QColor(60, 200, 200), 40),
                                           photos(3), StripLayout::double2x6x4),
                                   "double2x6x4_whole_sheet_frame"));
    EXPECT_TRUE(matchesComposition(compose(QColor(250, 245, 235), QStringLiteral("Happy birthday"), std::nullopt,
                                           photos(4), StripLayout::landscape6x4),
                                   "landscape6x4_turned_caption"));
}

// The layout's units are doubled in the output: a 600×1800 strip becomes 1200×3600 pixels, and the
// 1800×1200 landscape sheet becomes 3600×2400.
TEST_F(StripComposition, SheetsAreQuality97AtTwiceTheLayout) {
    struct Row {
        StripLayout layout;
        int width, height;
    };
    for (const Row& row : {Row{StripLayout::strip2x6x3, 1200, 3600}, Row{StripLayout::landscape6x4, 3600, 2400},
                           Row{StripLayout::grid4x6, 2400, 3600}}) {
        SCOPED_TRACE(std::string(row.layout.name()));
        written(compose(Qt::white, std::nullopt, std::nullopt, photos(1), row.layout), "sheet.jpg");
        const auto file = outputtest::identify(folder / "sheet.jpg");
        EXPECT_EQ(file.width, row.width);
        EXPECT_EQ(file.height, row.height);
        EXPECT_EQ(file.quality, 97);
    }
}

TEST_F(StripComposition, FailuresNameTheirCause) {
    const auto none = testsupport::outcomeOf(
        booth_strip::composeStrip(Qt::white, std::nullopt, std::nullopt, {}, StripLayout::strip2x6x3));
    // The ASSERT below guards the later uses of this pointer-like result, which is empty when the
    // task threw another type or nothing.
    const auto argument = none->thrown<booth_strip::ArgumentError>();
    ASSERT_TRUE(argument);
    EXPECT_EQ(argument->name(), "imagePaths");
    EXPECT_STREQ(argument->what(), "No photos");

    const auto missing = testsupport::outcomeOf(
        booth_strip::composeStrip(Qt::white, std::nullopt, std::nullopt, {folder / "gone.jpg"}, StripLayout::strip2x6x3));
    EXPECT_TRUE(missing->thrown<regular_file::ReadError>());

    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the task reads the file. The file can be read, which moves the failure from reading to
    // decoding.
    std::ofstream(folder / "text.jpg") << "not a picture";
    const auto undecodable = testsupport::outcomeOf(
        booth_strip::composeStrip(Qt::white, std::nullopt, std::nullopt, {folder / "text.jpg"}, StripLayout::strip2x6x3));
    EXPECT_TRUE(undecodable->thrown<std::runtime_error>());
}

}  // namespace
