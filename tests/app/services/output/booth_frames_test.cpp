#include "app/services/output/booth_frames.h"

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/engine/booth_strip.h"
#include "app/l10n/tr.h"
#include "app/services/output/detect_frame_slots.h"
#include "app/support/regular_file.h"
#include "qt_task.h"
#include "test_environment.h"
#include "tests/app/engine/composition_fixture.h"
#include "tests/app/support/file_helpers.h"

namespace fs = std::filesystem;

namespace {

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// The frames drawn at build time, beside this test as beside the program.
BoothFrameFiles builtFrames(const fs::path& folder) {
    return {fs::path(QCoreApplication::applicationDirPath().toStdString()), folder};
}

class BoothFrames : public testing::Test {
protected:
    const fs::path folder = testsupport::makeTempDir("frames");
};

TEST_F(BoothFrames, StylesGroupsAndLabels) {
    l10n::setVietnamese(false);
    EXPECT_EQ(kBoothFrameStyles.size(), 10u);
    EXPECT_EQ(BoothFrameStyle::byId("wedding")->colour, 0xFFFBF7EFu);
    EXPECT_EQ(BoothFrameStyle::byId("Wedding"), std::nullopt);
    EXPECT_EQ(BoothFrameStyle::byId("coquette")->toString(), QStringLiteral("BoothFrameStyle(coquette)"));
    struct Row {
        const char* category;
        FrameGroup group;
        const char* vietnamese;
    };
    const std::vector<Row> rows = {
        {"birthday", FrameGroup::parties, "Sinh nhật"},     {"christmas", FrameGroup::holidays, "Giáng sinh"},
        {"clean_white", FrameGroup::styles, "Trắng tối giản"}, {"coquette", FrameGroup::styles, "Coquette"},
        {"film_black", FrameGroup::styles, "Phim đen"},     {"halloween", FrameGroup::holidays, "Halloween"},
        {"high_teen", FrameGroup::styles, "High Teen Y2K"}, {"tet", FrameGroup::holidays, "Tết"},
        {"vintage_film", FrameGroup::styles, "Phim cổ điển"}, {"wedding", FrameGroup::parties, "Đám cưới"},
        {"graduation", FrameGroup::other, "graduation"},
    };
    l10n::setVietnamese(true);
    for (const Row& row : rows) {
        EXPECT_EQ(frameGroupOfCategory(row.category), row.group) << row.category;
        EXPECT_EQ(frameCategoryLabel(QString::fromUtf8(row.category)), QString::fromUtf8(row.vietnamese)) << row.category;
    }
    EXPECT_EQ(label(FrameGroup::parties), QStringLiteral("Tiệc & sự kiện"));
    EXPECT_EQ(label(FrameGroup::holidays), QStringLiteral("Lễ, Tết"));
    EXPECT_EQ(label(FrameGroup::other), QStringLiteral("Khác"));
    l10n::setVietnamese(false);
    EXPECT_EQ(frameCategoryLabel(QStringLiteral("high_teen")), QStringLiteral("High Teen Y2K"));
}

TEST_F(BoothFrames, AssetsBecomeFilesOnceAndAgainWhenTheArtChanges) {
    const BoothFrameStyle coquette = *BoothFrameStyle::byId("coquette");
    EXPECT_EQ(coquette.stripAsset(StripLayout::double2x6x4), "assets/frames/coquette/strip2x6x4.png");
    EXPECT_EQ(coquette.previewAsset(), "assets/frames/coquette/preview.png");
    EXPECT_EQ(coquette.photoPreviewAsset(), "assets/frames/coquette/photo_preview.png");

    const fs::path bundle = folder / "bundle";
    fs::create_directories(bundle / "assets/frames/coquette");
    testsupport::writeBytes(bundle / "assets/frames/coquette/strip2x6x4.png", "first art");
    testsupport::writeBytes(bundle / "assets/frames/coquette/photo.png", "photo art");
    const BoothFrameFiles files{bundle, folder / "support/frames/builtin"};

    const fs::path strip = stripFramePath(coquette, StripLayout::double2x6x4, files);
    EXPECT_EQ(strip, files.folder / "coquette-strip2x6x4.png");
    EXPECT_EQ(testsupport::readBytes(strip), "first art");
    EXPECT_EQ(photoFramePath(coquette, files), files.folder / "coquette-photo.png");

    // Unchanged art is not written again: a mark in the copy of the same length stays.
    testsupport::writeBytes(strip, "FIRST ART");
    EXPECT_EQ(stripFramePath(coquette, StripLayout::strip2x6x4, files), strip);
    EXPECT_EQ(testsupport::readBytes(strip), "FIRST ART");
    // New art of another length replaces it.
    testsupport::writeBytes(bundle / "assets/frames/coquette/strip2x6x4.png", "second, longer art");
    stripFramePath(coquette, StripLayout::strip2x6x4, files);
    EXPECT_EQ(testsupport::readBytes(strip), "second, longer art");
    EXPECT_EQ(testsupport::namesIn(files.folder), (QStringList{"coquette-photo.png", "coquette-strip2x6x4.png"}));

    EXPECT_THROW(stripFramePath(coquette, StripLayout::grid4x6, files), regular_file::ReadError);
}

// One style a case, so that the styles are searched side by side.
class BuiltFrame : public BoothFrames, public testing::WithParamInterface<BoothFrameStyle> {};

TEST_P(BuiltFrame, HasItsLayoutsWindowsWhereTheCellsAre) {
    const BoothFrameStyle& style = GetParam();
    {
        for (const StripLayout& layout : kStripLayouts) {
            if (!(frameLayoutOf(layout) == layout)) continue;
            SCOPED_TRACE(std::string(style.id) + " " + std::string(layout.name()));
            const fs::path file = stripFramePath(style, layout, builtFrames(folder));
            const QImage image = QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGBA8888);
            ASSERT_EQ(image.size(), QSize(layout.geometry().width * 2, layout.geometry().height * 2));
            const std::vector<QRect> windows = detectFrameSlots(
                std::span(image.constBits(), std::size_t(image.sizeInBytes())), image.width(), image.height());
            const std::vector<QRectF> cells = layout.cells();
            ASSERT_EQ(windows.size(), cells.size());
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const QRectF cell(cells[i].topLeft() * 2, cells[i].size() * 2);
                EXPECT_NEAR(windows[i].left(), cell.left(), 1) << i;
                EXPECT_NEAR(windows[i].top(), cell.top(), 1) << i;
                EXPECT_NEAR(windows[i].x() + windows[i].width(), cell.right(), 1) << i;
                EXPECT_NEAR(windows[i].y() + windows[i].height(), cell.bottom(), 1) << i;
            }
        }
        for (const std::string& asset : {style.previewAsset(), style.photoPreviewAsset(), style.photoAsset()})
            EXPECT_FALSE(QImage(QString::fromStdString((builtFrames(folder).bundle / asset).string())).isNull()) << asset;
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, BuiltFrame, testing::ValuesIn(kBoothFrameStyles),
                         [](const testing::TestParamInfo<BoothFrameStyle>& info) { return std::string(info.param.id); });

TEST_F(BoothFrames, ABuiltInFrameOnAGridMatchesItsReference) {
    testsupport::pinScreenshotFonts();
    const BoothFrameStyle tet = *BoothFrameStyle::byId("tet");
    std::vector<fs::path> photos;
    for (int i = 0; i < 4; ++i)
        photos.push_back(compositiontest::writePhoto(folder / ("p" + std::to_string(i) + ".jpg"), QSize(600, 800),
                                                     QColor(30 + 50 * i, 90, 200 - 40 * i), QColor(240, 230, 200)));
    auto task = booth_strip::composeStrip(QColor::fromRgba(tet.colour), QStringLiteral("Chúc mừng năm mới"),
                                          stripFramePath(tet, StripLayout::grid4x6, builtFrames(folder)), photos,
                                          StripLayout::grid4x6);
    EXPECT_TRUE(compositiontest::matchesComposition(testsupport::waitForTask(std::move(task)), "grid4x6_builtin_tet"));
}

}  // namespace
