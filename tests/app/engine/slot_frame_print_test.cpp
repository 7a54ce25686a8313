#include "app/engine/slot_frame_print.h"

#include <QPainterPath>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/engine/booth_strip.h"
#include "app/l10n/tr.h"
#include "composition_fixture.h"
#include "qt_task.h"
#include "test_environment.h"
#include "tests/app/services/output/output_files.h"

namespace fs = std::filesystem;
using compositiontest::matchesComposition;
using compositiontest::writePhoto;

namespace {

// A 1200 x 1800 pink frame with five slots: four clear windows and one opaque white box.
struct SlotFrameFixture {
    std::vector<QRectF> slotRects = {QRectF(100, 100, 450, 450), QRectF(650, 100, 450, 450),
                                     QRectF(100, 650, 450, 450), QRectF(650, 650, 450, 450),
                                     QRectF(100, 1200, 1000, 300)};
    static constexpr int kWhiteBox = 2;

    fs::path write(const fs::path& file) const {
        QImage image(1200, 1800, QImage::Format_ARGB32);
        image.fill(QColor(245, 180, 200));
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        for (std::size_t i = 0; i < slotRects.size(); ++i)
            if (int(i) != kWhiteBox) painter.fillRect(slotRects[i], Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.fillRect(slotRects[kWhiteBox], Qt::white);
        // Art over a window's edge lies on the photo.
        painter.setBrush(QColor(120, 40, 90));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(550, 550), 60, 60);
        painter.end();
        image.save(QString::fromStdString(file.string()));
        return file;
    }
};

class SlotFramePrint : public testing::Test {
protected:
    void SetUp() override {
        testsupport::pinScreenshotFonts();
        l10n::setVietnamese(false);
    }

    std::vector<fs::path> twoPhotos() {
        return {writePhoto(folder / "one.jpg", QSize(600, 400), QColor(220, 40, 40), QColor(250, 220, 60)),
                writePhoto(folder / "two.jpg", QSize(600, 400), QColor(40, 120, 220), QColor(120, 220, 140))};
    }

    std::vector<std::uint8_t> compose(const fs::path& frame, int width, int height, std::vector<fs::path> photos,
                                      std::vector<QRectF> slotRects, std::optional<FrameText> text,
                                      std::vector<std::optional<SlotTilt>> tilts = {}) {
        auto task = slot_frame_print::composeSlotFrame(frame, width, height, std::move(photos), std::move(slotRects),
                                                       std::move(text), std::move(tilts));
        return testsupport::waitForTask(std::move(task));
    }

    const fs::path folder = testsupport::makeTempDir("slots");
    SlotFrameFixture frame;
};

TEST_F(SlotFramePrint, PrintsMatchTheirReferences) {
    const fs::path file = frame.write(folder / "frame.png");
    const std::vector<std::optional<SlotTilt>> tilts = {std::nullopt, SlotTilt{10, 400, 300}};
    EXPECT_TRUE(matchesComposition(
        compose(file, 1200, 1800, twoPhotos(), frame.slotRects,
                FrameText{QStringLiteral("Mai & Long · 31.12"), false, 0xFF7A1F4A, 1.0}, tilts),
        "slot_frame_caption_bottom"));
    EXPECT_TRUE(matchesComposition(compose(file, 1200, 1800, twoPhotos(), frame.slotRects,
                                           FrameText{QStringLiteral("Year end party"), true, 0xCC203060, 1.2}),
                                   "slot_frame_caption_top"));
}

TEST_F(SlotFramePrint, PrintSizesAndRefusedSizes) {
    struct Row {
        int width, height;
        int printWidth, printHeight;
    };
    for (const Row& row : {Row{1200, 1800, 2400, 3600}, Row{4000, 6000, 4000, 6000}}) {
        QImage image(row.width, row.height, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        image.save(QString::fromStdString((folder / "clear.png").string()));
        outputtest::writeBytes(folder / "print.jpg",
                               compose(folder / "clear.png", row.width, row.height, {twoPhotos().front()},
                                       {QRectF(0, 0, row.width / 2.0, row.height / 2.0)}, std::nullopt));
        const auto file = outputtest::identify(folder / "print.jpg");
        EXPECT_EQ(file.width, row.printWidth);
        EXPECT_EQ(file.height, row.printHeight);
        EXPECT_EQ(file.quality, 97);
    }
    struct Refused {
        int width, height;
        const char* message;
    };
    for (const Refused& row : {Refused{0, 1800, "The frame's size cannot be printed (0 × 1800)"},
                               Refused{1200, -3, "The frame's size cannot be printed (1200 × -3)"},
                               Refused{10000, 6000, "The frame's size cannot be printed (10000 × 6000)"}}) {
        const auto refused = testsupport::outcomeOf(slot_frame_print::composeSlotFrame(
            folder / "clear.png", row.width, row.height, {twoPhotos().front()}, {}, std::nullopt));
        const auto error = refused->thrown<std::runtime_error>();
        ASSERT_TRUE(error) << row.width;
        EXPECT_STREQ(error->what(), row.message);
    }
    const auto none = testsupport::outcomeOf(
        slot_frame_print::composeSlotFrame(folder / "clear.png", 100, 100, {}, {}, std::nullopt));
    EXPECT_TRUE(none->thrown<booth_strip::ArgumentError>());
}

TEST(SolidSlots, ARectangleIsSolidFrom130OpaqueSamplesOf144) {
    // A 120 x 120 image, one rectangle over all of it: samples fall on x, y = 5, 13, 21, ... 93 + 10.
    const auto imageWithOpaqueSamples = [](int opaque) {
        std::vector<std::uint8_t> rgba(120 * 120 * 4, 0);
        int set = 0;
        for (int j = 0; j < 12 && set < opaque; ++j)
            for (int m = 0; m < 12 && set < opaque; ++m, ++set) {
                const int x = int(((j + 0.5) * 0.8 / 12 + 0.1) * 120);
                const int y = int(((m + 0.5) * 0.8 / 12 + 0.1) * 120);
                rgba[std::size_t(y * 120 + x) * 4 + 3] = 201;
            }
        return rgba;
    };
    const std::vector<QRectF> whole = {QRectF(0, 0, 120, 120)};
    EXPECT_TRUE(slot_frame_print::solidSlots(imageWithOpaqueSamples(129).data(), 120, 120, whole).empty());
    EXPECT_EQ(slot_frame_print::solidSlots(imageWithOpaqueSamples(130).data(), 120, 120, whole), std::vector<int>{0});
    // Points outside the image count as not opaque.
    const std::vector<QRectF> half_outside = {QRectF(60, 0, 120, 120)};
    EXPECT_TRUE(slot_frame_print::solidSlots(imageWithOpaqueSamples(144).data(), 120, 120, half_outside).empty());
}

TEST_F(SlotFramePrint, SolidSlotsOfAFileAreSharedAndRenewedWithItsTime) {
    const fs::path file = frame.write(folder / "frame.png");
    const auto ask = [&] { return slot_frame_print::solidSlotsOf(file, 1200, 1800, frame.slotRects); };
    // Two callers at once, before either has its answer.
    const auto first = testsupport::startTask(ask());
    const auto second = testsupport::startTask(ask());
    ASSERT_TRUE(first->waitUntilDone());
    ASSERT_TRUE(second->waitUntilDone());
    EXPECT_EQ(first->value, (std::set<int>{SlotFrameFixture::kWhiteBox}));
    EXPECT_EQ(second->value, first->value);

    // The same version of the file is not read again: the answer stands even though the file
    // no longer decodes (its time kept).
    const auto written = fs::last_write_time(file);
    std::ofstream(file, std::ios::trunc) << "broken";
    fs::last_write_time(file, written);
    EXPECT_EQ(testsupport::waitForTask(ask()), (std::set<int>{SlotFrameFixture::kWhiteBox}));

    // A new modification time: computed again, and an undecodable file gives no solid slots.
    fs::last_write_time(file, written + std::chrono::seconds(5));
    EXPECT_EQ(testsupport::waitForTask(slot_frame_print::solidSlotsOf(file, 1200, 1800, frame.slotRects)),
              std::set<int>{});
    EXPECT_EQ(testsupport::waitForTask(slot_frame_print::solidSlotsOf(folder / "missing.png", 1200, 1800, frame.slotRects)),
              std::set<int>{});
}

}  // namespace
