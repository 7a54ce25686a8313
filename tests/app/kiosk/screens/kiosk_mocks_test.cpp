/*
 * Checks how strips and frames are drawn small, mostly by reading single pixels. Cells are filled
 * with plain colours, so the colour at a point tells whether the photo or the frame's picture lies
 * on top there. The frame's picture reaches the mock from a local file or through a download, so
 * those tests wait for ready() before they look at pixels or covered windows. The last test counts
 * how often the caption is drawn again.
 */
#include "app/kiosk/screens/kiosk_mocks.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/l10n/tr.h"
#include "app/ui/theme/studio_theme.h"
#include "tests/app/support/print_qstring.h"

namespace {

// A cell of one colour, so a picture shows what lies on top.
QWidget* filled(QColor colour) {
    auto* cell = new QWidget;
    // Without this a child widget leaves its background unpainted, and the pixel read would be
    // that of whatever lies beneath.
    cell->setAutoFillBackground(true);
    QPalette palette = cell->palette();
    palette.setColor(QPalette::Window, colour);
    cell->setPalette(palette);
    return cell;
}

TEST(StripMockTest, DrawsTheLayoutsCellsAtItsScale) {
    l10n::setVietnamese(false);
    struct Case {
        const StripLayout* layout;
        const StripLayout* drawn;
        int cells;
        int width;  // at 360 high
    };
    // The double strip is drawn as the single one it repeats, with 4 cells and not 8. At 360 high
    // a 2 x 6 layout is 360 x 2 / 6 = 120 wide and a 4 x 6 one 240.
    for (const Case& c : {Case{&StripLayout::strip2x6x4, &StripLayout::strip2x6x4, 4, 120},
                          Case{&StripLayout::double2x6x4, &StripLayout::strip2x6x4, 4, 120},
                          Case{&StripLayout::grid4x6, &StripLayout::grid4x6, 4, 240},
                          Case{&StripLayout::strip2x6x3, &StripLayout::strip2x6x3, 3, 120}}) {
        SCOPED_TRACE(std::string(c.layout->name()));
        // Filled by the builder while the mock is constructed, which is why it can be compared
        // right after, with no event loop in between. Each cell is asked for once, in ascending
        // order.
        std::vector<int> asked;
        StripMock mock(*c.layout, kBoothFrameStyles[0],
                       [&](int index) -> QWidget* {
                           asked.push_back(index);
                           return index == 0 ? filled(Qt::red) : nullptr;
                       },
                       360);
        EXPECT_EQ(mock.layout(), *c.drawn);
        EXPECT_EQ(mock.size(), QSize(c.width, 360));
        std::vector<int> expected(std::size_t(c.cells));
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(asked, expected);
        QStringList placeholders;
        for (auto* label : mock.findChildren<QLabel*>("mock-placeholder")) placeholders << label->text();
        // Sorted so that the check does not hang on the order of the child widgets. Sorting as
        // text is enough for one-digit numbers.
        placeholders.sort();
        QStringList names;
        // Indices count from 0 and placeholders from 1. Cell 0 got a widget, so the first
        // placeholder is "slot 2"; with 3 cells the list is "slot 2", "slot 3".
        for (int n = 2; n <= c.cells; ++n) names << QStringLiteral("slot %1").arg(n);
        EXPECT_EQ(placeholders, names);
    }
}

// A 400 x 600 frame picture: window 0 half covered by an opaque band, window 1 wholly covered.
class SlotFrameMockTest : public testing::Test {
protected:
    // The green in framePng covers x 40 to 200 of this window's 40 to 360, its left half.
    static constexpr QRectF kHalfCovered{40, 40, 320, 240};
    // Lies wholly inside the green band, which spans the full width from y 300 to 600.
    static constexpr QRectF kCovered{40, 320, 320, 240};

    QByteArray framePng() const {
        QImage picture(400, 600, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.fillRect(QRectF(40, 40, 160, 240), Qt::green);
        painter.fillRect(QRectF(0, 300, 400, 300), Qt::green);
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return bytes;
    }
    // A path makes the frame a local one, and without a path it is a studio frame. With neither
    // path nor address there is nothing to load a picture from.
    SlotFrame frame(std::optional<QString> path, std::optional<QString> url = std::nullopt, int width = 400,
                    int height = 600) const {
        SlotFrame::Fields fields;
        fields.id = QStringLiteral("f1");
        fields.width = width;
        fields.height = height;
        fields.slotRects = {kHalfCovered, kCovered};
        fields.source = path ? SlotFrameSource::local : SlotFrameSource::studio;
        fields.imageUrl = url;
        fields.path = path;
        return SlotFrame(fields);
    }
    QString localFile() const {
        const QString path = folder.filePath(QStringLiteral("frame.png"));
        // Closed by its destructor on return, so the bytes are on disk before the caller opens the
        // path.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(framePng());
        return path;
    }
    static MockCellBuilder photos() {
        return [](int index) { return filled(index == 0 ? Qt::red : Qt::blue); };
    }
    // The colour at a frame pixel of the mock.
    static QColor at(SlotFrameMock& mock, QPointF framePixel) {
        // Frame pixels are scaled to the mock's own: at scale 0.5, {300, 160} is read at (150,
        // 80).
        return mock.grab().toImage().pixelColor((framePixel * mock.scale()).toPoint());
    }

    QTemporaryDir folder;
};

TEST_F(SlotFrameMockTest, APhotoInAWindowThePictureCoversLiesOverIt) {
    SlotFrameMock mock(frame(localFile()), std::nullopt, photos(), 300, 300);
    // The smaller of 300 / 400 and 300 / 600, so that both sides fit.
    EXPECT_DOUBLE_EQ(mock.scale(), 0.5);
    EXPECT_EQ(mock.size(), QSize(200, 300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mock.ready(); }));
    // Partial cover does not count: window 0 is half green and stays out of the set.
    EXPECT_EQ(mock.solidSlots(), (std::set<int>{1}));
    // Window 0: the picture over the photo where it is opaque, the photo where it is not.
    EXPECT_EQ(at(mock, {100, 160}), QColor(Qt::green));
    EXPECT_EQ(at(mock, {300, 160}), QColor(Qt::red));
    // Window 1: the photo over the picture.
    EXPECT_EQ(at(mock, {200, 440}), QColor(Qt::blue));
}

TEST_F(SlotFrameMockTest, WithoutALocalFileEveryPhotoLiesUnderThePicture) {
    QTemporaryDir support;
    // A store in a fresh folder cannot hold the picture yet, so the mock has to ask for the
    // download.
    SlotFrameStore store(support.path().toStdString());
    int downloads = 0;
    const SlotFramePictures pictures{&store, [&](QString url) -> QCoro::Task<QByteArray> {
                                         ++downloads;
                                         EXPECT_EQ(url, "http://127.0.0.1:9/f1.png");
                                         co_return framePng();
                                     }};
    SlotFrameMock mock(frame(std::nullopt, QStringLiteral("http://127.0.0.1:9/f1.png")), std::nullopt, photos(), 600,
                       400, pictures);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mock.ready(); }));
    EXPECT_EQ(downloads, 1);
    // The downloaded picture covers window 1 just as the local one does, yet no window is marked
    // as covered, so the picture stays on top and the pixel there is green.
    EXPECT_TRUE(mock.solidSlots().empty());
    EXPECT_FALSE(mock.picture()->picture().isNull());
    EXPECT_EQ(at(mock, {200, 440}), QColor(Qt::green));
    EXPECT_EQ(at(mock, {300, 160}), QColor(Qt::red));
}

TEST_F(SlotFrameMockTest, AFrameThatCannotBeHadDrawsNoPicture) {
    QTemporaryDir support;
    SlotFrameStore store(support.path().toStdString());
    const SlotFramePictures failing{&store, [](QString) -> QCoro::Task<QByteArray> {
                                        throw std::runtime_error("Server down");
                                        // Not reached, but it makes the lambda a coroutine.
                                        // Without it the exception would leave the call itself
                                        // instead of the awaited task.
                                        co_return QByteArray();
                                    }};
    struct Case {
        const char* name;
        SlotFrame frame;
        SlotFramePictures pictures;
    };
    for (const Case& c : {Case{"download fails", frame(std::nullopt, QStringLiteral("http://127.0.0.1:9/f.png")), failing},
                          Case{"no address", frame(std::nullopt), failing},
                          Case{"local file gone", frame(folder.filePath(QStringLiteral("gone.png"))), {}}}) {
        SCOPED_TRACE(c.name);
        SlotFrameMock mock(c.frame, std::nullopt, photos(), 300, 300, c.pictures);
        // A failed load ends in ready as well, or a screen waiting for it would wait for good.
        ASSERT_TRUE(QTest::qWaitFor([&] { return mock.ready(); }));
        EXPECT_TRUE(mock.picture()->picture().isNull());
        EXPECT_EQ(at(mock, {100, 160}), QColor(Qt::red));
        EXPECT_EQ(at(mock, {200, 440}), QColor(Qt::blue));
    }
}

// A frame that says it has no width or height is a box of the bounds, not an infinite scale.
TEST_F(SlotFrameMockTest, AFrameWithAZeroSideIsABoxOfTheBoundsInTheLineColour) {
    struct Case {
        int width, height;
    };
    // Each of these would give a scale that divides by zero or is negative.
    for (const Case& c : {Case{0, 600}, Case{400, 0}, Case{0, 0}, Case{-5, 600}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        QWidget screen;
        StudioTheme::install(&screen, buildTheme(Brightness::light, true));
        int built = 0;
        auto* mock = new SlotFrameMock(frame(localFile(), std::nullopt, c.width, c.height), FrameText{.text = "Hi"},
                                       [&](int) {
                                           ++built;
                                           return filled(Qt::red);
                                       },
                                       110, 90, {}, &screen);
        // The bounds are passed height first: 110, 90 gives a box 90 wide and 110 high.
        EXPECT_EQ(mock->size(), QSize(90, 110));
        EXPECT_EQ(built, 0);
        // Holds at once, without a turn of the event loop, because no picture is waited for.
        EXPECT_TRUE(mock->ready());
        EXPECT_EQ(mock->grab().toImage().pixelColor(45, 55), StudioTheme::colors(mock).line);
    }
}

TEST(FrameTextPainterTest, DrawsAgainOnlyWhenSomethingChanged) {
    SlotFrame::Fields fields;
    fields.width = 400;
    fields.height = 600;
    fields.slotRects = {{40, 40, 320, 400}};
    const SlotFrame frame(fields);
    const FrameText caption{.text = QStringLiteral("Anna & Minh")};
    FrameTextPainter painter(caption, frame, 0.5);
    painter.resize(200, 300);
    // Grabbing renders the widget although it is not shown, so painting does not depend on a
    // window.
    const auto paint = [&] { (void)painter.grab(); };
    paint();
    EXPECT_EQ(painter.paints(), 1);
    // Equal values must not cause a new drawing: the widget is grabbed a second time, yet the
    // count stays at 1.
    painter.set(caption, frame, 0.5);
    paint();
    EXPECT_EQ(painter.paints(), 1);
    struct Case {
        const char* name;
        FrameText text;
        qreal scale;
    };
    int expected = 1;
    // Each case differs from the one before in a single value, since the painter keeps its state
    // through the loop. Put in another order, a case could change two things at once and no longer
    // show which one counted.
    for (const Case& c : {Case{"scale", caption, 0.25}, Case{"text", FrameText{.text = "Mai"}, 0.25},
                          Case{"colour", FrameText{.text = "Mai", .color = 0xFFFF0000}, 0.25}}) {
        SCOPED_TRACE(c.name);
        painter.set(c.text, frame, c.scale);
        paint();
        EXPECT_EQ(painter.paints(), ++expected);
    }
}

}  // namespace
