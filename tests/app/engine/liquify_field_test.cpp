#include "app/engine/liquify_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "image_checks.h"
#include "test_environment.h"
#include "tests/app/support/file_helpers.h"

namespace fs = std::filesystem;

namespace {

using enginetest::randomImage;
using enginetest::sameBytes;

constexpr int kSide = 256;  // forAspect(1) gives 256 x 256 cells

// The photo coordinate of the centre of cell `index` on a side of 256 cells.
double cellCentre(int index) { return (index + 0.5) / kSide; }

std::size_t cellAt(int i, int j) { return std::size_t(j) * kSide + i; }

// A dab with every argument named; the defaults are a hard, full-strength brush of 4 cells.
struct Dab {
    LiquifyTool tool;
    double x = cellCentre(100), y = cellCentre(100);
    double moveX = 0, moveY = 0;
    double strength = 1;
    double radius = 4.0 / kSide;
    double rate = 1;
    double density = 1;

    void on(LiquifyField& field) const {
        field.dab(tool, x, y, density, moveX, moveY, strength, radius, rate);
    }
};

std::string bigEndian(std::uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A "LQFY" file declaring w x h cells, followed by `planeBytes` bytes of planes.
std::string lqfy(std::uint32_t w, std::uint32_t h, std::size_t planeBytes) {
    return "LQFY" + bigEndian(w) + bigEndian(h) + std::string(planeBytes, '\0');
}

// The same bytes with every float of the planes set to `value` (little-endian).
std::string constantLqfy(std::uint32_t w, std::uint32_t h, float dx, float dy) {
    std::string bytes = lqfy(w, h, 0);
    for (const float value : {dx, dy, 0.0f}) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        for (std::size_t k = 0; k < std::size_t(w) * h; ++k) {
            for (int shift = 0; shift < 32; shift += 8) bytes += char(bits >> shift);
        }
    }
    return bytes;
}

class LiquifyFile : public testing::Test {
protected:
    fs::path folder = testsupport::makeTempDir("liquify");

    std::optional<LiquifyField> loadBytes(const std::string& bytes) const {
        const fs::path file = folder / "photo.jpg.bin";
        testsupport::writeBytes(file, bytes);
        return LiquifyField::load(file);
    }
};

TEST(LiquifyFieldSize, LongerSideHas256Cells) {
    struct Case {
        double aspect;
        int w, h;
    };
    for (const Case c : {Case{1.5, 256, 171}, Case{0.75, 192, 256}, Case{1000, 256, 2},
                         Case{0.001, 2, 256}, Case{1, 256, 256}}) {
        const LiquifyField field = LiquifyField::forAspect(c.aspect);
        EXPECT_EQ(field.w(), c.w) << c.aspect;
        EXPECT_EQ(field.h(), c.h) << c.aspect;
        EXPECT_TRUE(field.isEmpty());
        EXPECT_EQ(field.dx().size(), std::size_t(c.w) * c.h);
    }
}

// The displacement of one cell after a dab, against the values the brush formulas give.
TEST(LiquifyDab, EachToolMovesItsCellAsItsFormulaSays) {
    // One cell to the right of the centre: gx = 1, gy = 0, q = 1/16; a hard brush (p = 0.5).
    const double a = std::sqrt(15.0 / 16);
    const double theta = a * 0.08 * 2;
    struct Case {
        const char* name;
        Dab dab;
        int i;  // the cell looked at, in row 100
        double dx, dy;
    };
    const Case cases[] = {
        {"warp at the centre, strength 1, moved 0.1 to the right",
         {.tool = LiquifyTool::warp, .moveX = 0.1},
         100,
         -25.6,
         0},
        {"warp without movement", {.tool = LiquifyTool::warp}, 100, 0, 0},
        {"warp at half strength, moved down",
         {.tool = LiquifyTool::warp, .moveY = 0.1, .strength = 0.5},
         100,
         0,
         -12.8},
        {"pushLeft dragged to the right moves the photo up",
         {.tool = LiquifyTool::pushLeft, .moveX = 0.1},
         100,
         0,
         25.6},
        {"pushRight dragged to the right moves it down",
         {.tool = LiquifyTool::pushRight, .moveX = 0.1},
         100,
         0,
         -25.6},
        {"pushLeft dragged down moves it right",
         {.tool = LiquifyTool::pushLeft, .moveY = 0.1},
         100,
         -25.6,
         0},
        {"pinch draws towards the centre",
         {.tool = LiquifyTool::pinch, .rate = 2},
         101,
         a * 0.12,
         0},
        {"bloat swells outwards", {.tool = LiquifyTool::bloat, .rate = 2}, 101, -a * 0.12, 0},
        {"pinch leaves the centre", {.tool = LiquifyTool::pinch, .rate = 10}, 100, 0, 0},
        {"twirl turns the offset",
         {.tool = LiquifyTool::twirl, .rate = 2},
         101,
         std::cos(theta) - 1,
         std::sin(theta)},
        {"restore of nothing", {.tool = LiquifyTool::restore}, 100, 0, 0},
        {"a centre far outside the photo",
         {.tool = LiquifyTool::warp, .x = -1, .moveX = 0.1},
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        LiquifyField field = LiquifyField::forAspect(1);
        c.dab.on(field);
        EXPECT_NEAR(field.dx()[cellAt(c.i, 100)], c.dx, 1e-5) << c.name;
        EXPECT_NEAR(field.dy()[cellAt(c.i, 100)], c.dy, 1e-5) << c.name;
        EXPECT_TRUE(std::all_of(field.freezeMask().begin(), field.freezeMask().end(), [](float m) {
            return m == 0;
        })) << c.name;
    }
}

TEST(LiquifyDab, OnlyCellsWithinTheRadiusChangeAndARadiusOf0Covers1Point5Cells) {
    LiquifyField field = LiquifyField::forAspect(1);
    Dab{.tool = LiquifyTool::warp, .moveX = 0.1, .radius = 0}.on(field);
    // Cells at a distance of 1 and of √2 lie within 1.5 cells, those at 2 do not.
    EXPECT_LT(field.dx()[cellAt(101, 100)], 0);
    EXPECT_LT(field.dx()[cellAt(101, 101)], 0);
    EXPECT_EQ(field.dx()[cellAt(102, 100)], 0);
    EXPECT_EQ(field.dx()[cellAt(100, 102)], 0);
    EXPECT_FALSE(field.isEmpty());

    // A centre just outside the left edge reaches only the cells inside it.
    LiquifyField edge = LiquifyField::forAspect(1);
    Dab{.tool = LiquifyTool::warp, .x = -0.5 / kSide, .moveX = 0.1}.on(edge);
    EXPECT_LT(edge.dx()[cellAt(0, 100)], 0);
    EXPECT_EQ(edge.dx()[cellAt(4, 100)], 0);
}

TEST(LiquifyDab, CentresAndRadiiThatAreNoNumberOrEndlessStayWithinTheGrid) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    struct Case {
        const char* name;
        Dab dab;
        bool moves;
    };
    const Case cases[] = {
        {"centre not a number", {.tool = LiquifyTool::warp, .x = nan, .moveX = 0.1}, false},
        {"centre far right", {.tool = LiquifyTool::warp, .x = 1e300, .moveX = 0.1}, false},
        {"centre endlessly left", {.tool = LiquifyTool::warp, .x = -inf, .moveX = 0.1}, false},
        {"radius not a number", {.tool = LiquifyTool::warp, .moveX = 0.1, .radius = nan}, false},
        {"endless radius: every cell",
         {.tool = LiquifyTool::warp, .moveX = 0.1, .radius = inf},
         true},
        {"huge radius", {.tool = LiquifyTool::warp, .moveX = 0.1, .radius = 1e300}, true},
    };
    for (const Case& c : cases) {
        LiquifyField field = LiquifyField::forAspect(1);
        c.dab.on(field);
        EXPECT_EQ(field.isEmpty(), !c.moves) << c.name;
        if (c.moves) {
            EXPECT_NEAR(field.dx()[cellAt(255, 255)], -25.6, 1e-4) << c.name;
        }
    }
}

TEST(LiquifyDab, SoftBrushFallsOffFasterThanAHardOne) {
    LiquifyField soft = LiquifyField::forAspect(1), hard = LiquifyField::forAspect(1);
    Dab{.tool = LiquifyTool::warp, .moveX = 0.1, .density = 0}.on(soft);
    Dab{.tool = LiquifyTool::warp, .moveX = 0.1, .density = 7}.on(hard);  // clamped to 1
    // q = 1/4 two cells away: 0.75³ for the soft brush (p = 3), 0.75^0.5 for the hard one.
    EXPECT_NEAR(soft.dx()[cellAt(102, 100)], -25.6 * std::pow(0.75, 3), 1e-4);
    EXPECT_NEAR(hard.dx()[cellAt(102, 100)], -25.6 * std::sqrt(0.75), 1e-4);
}

TEST(LiquifyDab, RestoreHalvesAndSmoothEvensOut) {
    LiquifyField field = LiquifyField::forAspect(1);
    Dab{.tool = LiquifyTool::warp, .moveX = 0.1, .radius = 0}.on(field);
    Dab{.tool = LiquifyTool::restore}.on(field);
    EXPECT_NEAR(field.dx()[cellAt(100, 100)], -12.8, 1e-5);

    // After one warped cell, smoothing at full weight gives it the mean of its 5 x 5 square as
    // it was before the dab (the neighbours smoothed first do not count).
    LiquifyField spike = LiquifyField::forAspect(1);
    Dab{.tool = LiquifyTool::warp, .moveX = 0.1, .radius = 0}.on(spike);
    std::vector<float> before(spike.dx().begin(), spike.dx().end());
    double sum = 0;
    for (int j = 98; j <= 102; ++j)
        for (int i = 98; i <= 102; ++i) sum += before[cellAt(i, j)];
    Dab{.tool = LiquifyTool::smooth, .radius = 0}.on(spike);
    EXPECT_NEAR(spike.dx()[cellAt(100, 100)], sum / 25, 1e-5);

    // In a corner the square is cut at the borders: 3 x 3 cells remain.
    LiquifyField corner = LiquifyField::forAspect(1);
    Dab{.tool = LiquifyTool::warp,
        .x = cellCentre(0),
        .y = cellCentre(0),
        .moveX = 0.1,
        .radius = 0}
        .on(corner);
    before.assign(corner.dx().begin(), corner.dx().end());
    sum = 0;
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 2; ++i) sum += before[cellAt(i, j)];
    Dab{.tool = LiquifyTool::smooth, .x = cellCentre(0), .y = cellCentre(0), .radius = 0}.on(
        corner);
    EXPECT_NEAR(corner.dx()[cellAt(0, 0)], sum / 9, 1e-5);
}

TEST(LiquifyDab, AFrozenCellChangesOnlyUnderFreezeAndThawWhichStayWithin0And1) {
    LiquifyField field = LiquifyField::forAspect(1);
    // Twice at full strength: the centre reaches 1 at the first dab and stays there, the rim
    // (3 or more cells out, a weight of 0.43 each) stays partly free.
    for (int n = 0; n < 2; ++n) Dab{.tool = LiquifyTool::freeze}.on(field);
    EXPECT_EQ(field.freezeMask()[cellAt(100, 100)], 1);
    EXPECT_LT(field.freezeMask()[cellAt(103, 102)], 1);
    EXPECT_TRUE(field.isEmpty());

    for (const LiquifyTool tool : {LiquifyTool::warp, LiquifyTool::smooth, LiquifyTool::twirl,
                                   LiquifyTool::pinch, LiquifyTool::bloat, LiquifyTool::pushLeft,
                                   LiquifyTool::pushRight, LiquifyTool::restore}) {
        Dab{.tool = tool, .moveX = 0.1, .moveY = 0.1, .rate = 10}.on(field);
        EXPECT_EQ(field.dx()[cellAt(100, 100)], 0) << int(tool);
        EXPECT_EQ(field.dy()[cellAt(100, 100)], 0) << int(tool);
    }
    // The rim of the brush was frozen only partly, so the warp moved it.
    EXPECT_FALSE(field.isEmpty());

    for (int n = 0; n < 3; ++n) Dab{.tool = LiquifyTool::thaw}.on(field);
    EXPECT_EQ(field.freezeMask()[cellAt(100, 100)], 0);
    EXPECT_EQ(*std::min_element(field.freezeMask().begin(), field.freezeMask().end()), 0);
}

TEST(LiquifyDab, DisplacementsWithin0Point0001LeaveTheFieldEmpty) {
    LiquifyField field = LiquifyField::forAspect(1);
    Dab{.tool = LiquifyTool::freeze}.on(field);
    // A movement of 0.1 cells at strength 0.0009 moves a cell by 0.00009 cells at most.
    const double tenthOfACell = 0.1 / kSide;
    Dab{.tool = LiquifyTool::warp, .x = 0.9, .y = 0.9, .moveX = tenthOfACell, .strength = 0.0009}
        .on(field);
    EXPECT_TRUE(field.isEmpty());
    Dab{.tool = LiquifyTool::warp, .x = 0.9, .y = 0.9, .moveY = tenthOfACell, .strength = 0.0011}
        .on(field);
    EXPECT_FALSE(field.isEmpty());
}

TEST_F(LiquifyFile, EmptyFieldWarpsNothingAndAConstantFieldShiftsEveryPixel) {
    const cv::Mat image = randomImage(40, 60);
    EXPECT_TRUE(sameBytes(LiquifyField::forAspect(1.5).apply(image), image));

    // A field of 4 x 2 cells (not the photo's aspect) stretched over 60 x 40 pixels: half a
    // cell is 7.5 pixels to the right and 10 pixels down, everywhere.
    const auto field = loadBytes(constantLqfy(4, 2, 0.5f, 0.5f));
    ASSERT_TRUE(field);
    const cv::Mat warped = field->apply(image);
    ASSERT_EQ(warped.size(), image.size());
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 52; ++x) {
            const cv::Vec3b left = image.at<cv::Vec3b>(y + 10, x + 7);
            const cv::Vec3b right = image.at<cv::Vec3b>(y + 10, x + 8);
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(warped.at<cv::Vec3b>(y, x)[c], (left[c] + right[c] + 1) / 2)
                    << x << "," << y;
            }
        }
    }
}

TEST(LiquifyWarp, RewarpingTheChangedAreaGivesTheWholeWarp) {
    struct Case {
        const char* what;
        std::vector<Dab> more;
        // The most of the image the changed area may cover.
        double share;
    };
    const Case cases[] = {
        {"a warp in the middle", {{.tool = LiquifyTool::warp, .moveX = 0.01, .moveY = 0.02}}, 0.01},
        {"a bloat at the top left corner", {{.tool = LiquifyTool::bloat, .x = 0, .y = 0, .radius = 0.05}}, 0.01},
        {"a twirl at the bottom right edge",
         {{.tool = LiquifyTool::twirl, .x = 1, .y = 0.97, .radius = 0.03, .rate = 5}},
         0.01},
        {"two pushes far apart, within one rectangle",
         {{.tool = LiquifyTool::pushLeft, .x = 0.1, .y = 0.8, .moveX = 0.02},
          {.tool = LiquifyTool::pushRight, .x = 0.9, .y = 0.1, .moveY = 0.02}},
         1},
    };
    // Not the grid's shape, so cells are wider than high.
    const cv::Mat image = randomImage(400, 900);
    LiquifyField first = LiquifyField::forAspect(1);
    Dab{.tool = LiquifyTool::warp, .x = 0.4, .y = 0.4, .moveX = 0.03, .radius = 0.1}.on(first);
    const cv::Mat before = first.apply(image);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LiquifyField next = first.copy();
        for (const Dab& dab : c.more) dab.on(next);
        const cv::Rect area = next.changedArea(first, image.size());
        EXPECT_FALSE(area.empty());
        EXPECT_LE(area.area(), image.size().area() * c.share);
        cv::Mat warped = before.clone();
        next.applyWithin(image, warped, area);
        EXPECT_TRUE(sameBytes(warped, next.apply(image)));
    }

    // The freeze mask moves no pixel; another grid may move any.
    LiquifyField frozen = first.copy();
    Dab{.tool = LiquifyTool::freeze}.on(frozen);
    EXPECT_TRUE(frozen.changedArea(first, image.size()).empty());
    EXPECT_EQ(LiquifyField::forAspect(2).changedArea(first, image.size()), cv::Rect(0, 0, 900, 400));
}

TEST_F(LiquifyFile, SavedFieldLoadsWithIdenticalPlanes) {
    LiquifyField field = LiquifyField::forAspect(1.5);
    Dab{.tool = LiquifyTool::twirl, .x = 0.3, .y = 0.6, .radius = 0.1, .rate = 5}.on(field);
    Dab{.tool = LiquifyTool::freeze, .x = 0.7, .y = 0.2, .strength = 0.4, .radius = 0.05}.on(field);
    const fs::path file = folder / ".caprivo" / "liquify" / "photo.jpg.bin";
    field.save(file);  // makes the missing folders

    const std::string bytes = testsupport::readBytes(file);
    EXPECT_EQ(bytes.size(), 525'324u);
    EXPECT_EQ(bytes.substr(0, 12), "LQFY" + bigEndian(256) + bigEndian(171));
    const auto loaded = LiquifyField::load(file);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->w(), 256);
    EXPECT_EQ(loaded->h(), 171);
    EXPECT_TRUE(std::ranges::equal(loaded->dx(), field.dx()));
    EXPECT_TRUE(std::ranges::equal(loaded->dy(), field.dy()));
    EXPECT_TRUE(std::ranges::equal(loaded->freezeMask(), field.freezeMask()));

    // Saving again replaces the file; no temporary file stays beside it.
    Dab{.tool = LiquifyTool::restore, .x = 0.3, .y = 0.6, .radius = 0.2}.on(field);
    field.save(file);
    EXPECT_TRUE(std::ranges::equal(LiquifyField::load(file)->dx(), field.dx()));
    EXPECT_EQ(testsupport::namesIn(file.parent_path()), QStringList{"photo.jpg.bin"});
}

TEST_F(LiquifyFile, ForeignTruncatedAndOutOfRangeFilesLoadAsNone) {
    const std::size_t planes2x3 = 3 * 4 * 6;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"shorter than the header", "LQFY" + bigEndian(2)},
        {"bad magic", "LQFX" + lqfy(2, 3, planes2x3).substr(4)},
        {"one plane byte short", lqfy(2, 3, planes2x3 - 1)},
        {"header only", lqfy(2, 3, 0)},
        {"2^31 x 2^31 cells", lqfy(1u << 31, 1u << 31, planes2x3)},
        {"cell count overflowing 32 bits", lqfy(65536, 65536, planes2x3)},
        {"largest sides", lqfy(0xFFFFFFFF, 0xFFFFFFFF, planes2x3)},
        {"no columns", lqfy(0, 3, planes2x3)},
        {"no rows", lqfy(2, 0, planes2x3)},
        {"4097 columns", lqfy(4097, 1, 3 * 4 * 4097)},
    };
    for (const Case& c : cases) EXPECT_FALSE(loadBytes(c.bytes)) << c.name;

    EXPECT_FALSE(LiquifyField::load(folder / "none.bin"));
    EXPECT_FALSE(LiquifyField::load(folder));
}

TEST_F(LiquifyFile, LargestDeclaredSideLoadsAndBytesAfterThePlanesAreIgnored) {
    const auto widest = loadBytes(lqfy(4096, 1, 3 * 4 * 4096));
    ASSERT_TRUE(widest);
    EXPECT_EQ(widest->w(), 4096);
    EXPECT_EQ(widest->h(), 1);

    const auto trailing = loadBytes(constantLqfy(2, 3, 1.5f, -2.0f) + "trailing bytes");
    ASSERT_TRUE(trailing);
    EXPECT_TRUE(std::ranges::all_of(trailing->dx(), [](float v) { return v == 1.5f; }));
    EXPECT_TRUE(std::ranges::all_of(trailing->dy(), [](float v) { return v == -2.0f; }));
    EXPECT_TRUE(std::ranges::all_of(trailing->freezeMask(), [](float v) { return v == 0; }));
}

TEST_F(LiquifyFile, SaveFailureThrowsAndLeavesNoFile) {
    const fs::path blocker = folder / "file";
    testsupport::writeBytes(blocker, "x");
    EXPECT_ANY_THROW(LiquifyField::forAspect(1).save(blocker / "liquify" / "photo.jpg.bin"));
    EXPECT_EQ(testsupport::readBytes(blocker), "x");
}

}  // namespace
