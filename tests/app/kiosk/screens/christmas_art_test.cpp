/*
 * Checks the Christmas decorations by drawing them and reading the result back: chosen pixels,
 * whole pictures, widget geometry and click counts. Art that takes a painter is drawn into a plain
 * image, while widgets are shown in a window where layout, repaints or taps matter. The picture
 * tests at the end lay the decorations together on one backdrop and compare it with a stored
 * screenshot. That backdrop gets its clock and timers from the test, so the snow stands where the
 * test has moved time to.
 */
#include "app/kiosk/screens/christmas_art.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <numbers>
#include <vector>

#include "app/kiosk/screens/christmas_snow.h"
#include "tests/app/kiosk/screens/paint_counter.h"
#include "tests/app/support/manual_time.h"
#include "tests/support/screenshot.h"

namespace {

// The first value by hand: 11 * 1103515245 + 12345 = 12138680040, and taking away 5 * 2^31 leaves
// 1401261800. Each state comes from the one before it, so a single wrong step also spoils the
// values after it.
TEST(ArtGenerator, DrawsOfSeedElevenFollowTheCongruence) {
    // state = (state * 1103515245 + 12345) mod 2^31, each draw state / (2^31 - 1).
    const double expected[] = {1401261800 / 2147483647.0, 819509505 / 2147483647.0, 745227174 / 2147483647.0,
                               279744999 / 2147483647.0, 764981652 / 2147483647.0, 1553392701 / 2147483647.0,
                               1777857586 / 2147483647.0};
    ArtGenerator generator(11);
    for (double draw : expected) EXPECT_DOUBLE_EQ(generator.next(), draw);
}

TEST(ArtGenerator, EachFreshGeneratorOfASeedDrawsAlike) {
    // These two draw in turn below, so state shared between generators would make them disagree at
    // once.
    ArtGenerator first(5);
    ArtGenerator again(5);
    ArtGenerator other(6);
    bool differs = false;
    for (int i = 0; i < 50; ++i) {
        const double draw = first.next();
        EXPECT_EQ(draw, again.next());
        EXPECT_GE(draw, 0);
        // One itself is allowed: the largest state is 2^31 - 1, and divided by 2^31 - 1 it gives
        // exactly 1. A draw scaled to pick an index can therefore land one past the end.
        EXPECT_LE(draw, 1);
        differs = differs || draw != other.next();
    }
    EXPECT_TRUE(differs);
}

// The white default gives shapes and shadows a ground to be darker than; the shade test passes
// transparent instead, so that what it reads back comes from the brush alone.
QImage blank(QSize size, QColor color = Qt::white) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

TEST(Sparkle, FourTipsAtItsReachAndAThinWaist) {
    QImage image = blank({41, 41});
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        Sparkle::paintAt(painter, {20.5, 20.5}, Qt::black, 18);
    }
    // Below half grey counts as ink, so a faintly covered antialiased edge pixel does not. With a
    // reach of 18 from 20.5 the upper tip lies at 2.5: pixel row 5 is still inside the star, row 1
    // is beyond it.
    const auto inked = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    EXPECT_TRUE(inked(20, 20));
    // Along the axes it reaches almost to its tips, between them it stays near the centre.
    for (QPoint tip : {QPoint(20, 5), QPoint(35, 20), QPoint(20, 35), QPoint(5, 20)})
        EXPECT_TRUE(inked(tip.x(), tip.y())) << tip.x() << "," << tip.y();
    // The point (28, 12) is 8 across and 8 up from the centre. A disc of radius 18 would cover it,
    // and so would a straight-sided diamond, as 8 + 8 is less than 18; it stays white only if the
    // sides curve inwards.
    for (QPoint outside : {QPoint(20, 1), QPoint(28, 12), QPoint(12, 28), QPoint(30, 30)})
        EXPECT_FALSE(inked(outside.x(), outside.y())) << outside.x() << "," << outside.y();
}

TEST(Bauble, ShadeIsLitUpAndLeftAndDarkerAtTheRim) {
    const QColor red = XmasColors::red;
    QImage image = blank({100, 100}, Qt::transparent);
    {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Bauble::shade(red));
    }
    const QColor lit = image.pixelColor(35, 30);
    const QColor rim = image.pixelColor(99, 99);
    EXPECT_GT(lit.lightness(), red.lightness());
    EXPECT_LT(rim.lightness(), red.lightness());
    // The lit spot is the colour 22 % of the way to white.
    EXPECT_NEAR(lit.red(), red.red() + 0.22 * (255 - red.red()), 2);
    // A channel at 100 would be lit to 100 + 0.22 * 155 = 134.1. The tolerance of 2 leaves room
    // for rounding and for the sampled pixel lying slightly off the brightest point.
    EXPECT_NEAR(lit.blue(), red.blue() + 0.22 * (255 - red.blue()), 2);
}

TEST(Bauble, ChildStaysCentredInTheBallAsItGrows) {
    auto* digit = new QLabel(QStringLiteral("1"));
    Bauble bauble(78, XmasColors::red, digit);
    // The ball is 78 across and starts 0.15 * 78 = 11.7 below the top, which leaves room above it;
    // 78 + 11.7 = 89.7 rounds up to a height of 90.
    EXPECT_EQ(bauble.size(), QSize(78, 90));
    bauble.show();
    for (const char* text : {"1", "10", "!"}) {
        digit->setText(QString::fromLatin1(text));
        // The new text changes the label's size hint, and the layout answers that through the
        // event queue, so the geometry is read after the events have run.
        QApplication::processEvents();
        const QPointF centre = QRectF(digit->geometry()).center();
        EXPECT_NEAR(centre.x(), 39, 1) << text;
        // The middle of the ball, not of the widget: 11.7 + 39 = 50.7, whereas half the widget's
        // height would be 45.
        EXPECT_NEAR(centre.y(), 0.15 * 78 + 39, 1) << text;
    }
}

TEST(Wreath, HoldsItsChildInsetByAFifthAndLetsItTakeTaps) {
    auto* shutter = new QPushButton;
    Wreath wreath(132, shutter);
    EXPECT_EQ(wreath.width(), 132);
    // A fifth of 132 is 26.4 on each side, which leaves 132 - 52.8 = 79.2 for the child. Widget
    // geometry is in whole pixels, hence the rounding.
    EXPECT_EQ(shutter->geometry(), QRectF(26.4, 26.4, 79.2, 79.2).toRect());
    wreath.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wreath));
    QSignalSpy clicks(shutter, &QPushButton::clicked);
    // Through the window, which finds the widget under the point.
    QTest::mouseClick(wreath.windowHandle(), Qt::LeftButton, {}, QPoint(66, 66));
    EXPECT_EQ(clicks.count(), 1);
}

TEST(Present, NewColoursInThePlaceRedrawAtOnce) {
    Present present(80, XmasColors::red, XmasColors::gold);
    present.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&present));
    const QImage before = present.grab().toImage();
    // Counting starts after the first grab, because a grab paints the widget too and would be
    // counted.
    PaintCounter paints;
    paints.watch(&present);
    // The same colours again must not cause a repaint; the events are run first, so that a queued
    // one would show up in the count.
    present.setColors(XmasColors::red, XmasColors::gold);
    QApplication::processEvents();
    EXPECT_EQ(paints.of(&present), 0);
    present.setColors(XmasColors::holly, XmasColors::cream);
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.of(&present) > 0; }));
    const QImage after = present.grab().toImage();
    // A present built with the new colours is the reference: an equal picture shows that nothing
    // of the old colours was kept.
    Present fresh(80, XmasColors::holly, XmasColors::cream);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, fresh.grab().toImage());
}

// A photo that is plain enough to read back: a diagonal gradient.
PolaroidArt::Picture gradientPhoto() {
    // The gradient is spanned over whatever box it is given, so it fills a photo area of any size.
    // None of its colours is white, which lets a test tell the photo from the card around it.
    return [](QPainter& painter, const QRectF& box) {
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, QColor(0x3A, 0x6E, 0xA5));
        fill.setColorAt(1, QColor(0xE0, 0x9F, 0x3E));
        painter.fillRect(box, fill);
    };
}

// The card rectangle is the upright one; any turn comes from the angle in the art. Whatever is
// darker than the white ground outside the card is its shadow.
QImage pictureOf(const PolaroidArt& art, QSize size, QRectF card) {
    QImage image = blank(size);
    QPainter painter(&image);
    Polaroid::paint(painter, card, art);
    return image;
}

TEST(Polaroid, PlainCardIsTheWhiteCardWithThePhotoAlone) {
    const QSizeF card = Polaroid::cardSize(200);
    EXPECT_DOUBLE_EQ(card.width(), 200);
    // The photo is 200 - 2 * 10 = 180 wide and 180 / 0.98 = 183.67 high. With 10 above it and 34
    // below, the card comes to about 227.67.
    EXPECT_NEAR(card.height(), 10 + 180 / 0.98 + 34, 1e-9);
    struct Case {
        const char* name;
        bool peg;
        bool pegTanAboveTheCard;
    };
    for (const Case& c : {Case{"plain", false, false}, Case{"peg", true, true}}) {
        const QImage image = pictureOf({.photo = gradientPhoto(), .peg = c.peg}, {300, 400}, {{50, 60}, card});
        // Above the middle of the top edge, where the peg rises, and inside the white margin.
        EXPECT_EQ(image.pixelColor(150, 50) == XmasColors::pegTan, c.pegTanAboveTheCard) << c.name;
        // Column 55 is 5 inside the card's left edge at 50, halfway across the margin of 10.
        EXPECT_EQ(image.pixelColor(55, 200), QColor(Qt::white)) << c.name;
        // Halfway down the bottom strip of 34: the photo ends at 60 + 10 + 183.67 = 253.67, and 17
        // more is row 270.
        EXPECT_EQ(image.pixelColor(150, 60 + 10 + 180 / 0.98 + 17), QColor(Qt::white)) << c.name;
        EXPECT_NE(image.pixelColor(150, 150), QColor(Qt::white)) << c.name;
    }
}

TEST(Polaroid, TurningTheCardTurnsItsShadow) {
    const QSizeF card = Polaroid::cardSize(160);
    const QRectF box(QPointF(120, 120), card);
    // Zero on the untouched white ground, larger the deeper the shadow.
    const auto darkness = [](const QImage& image, QPoint at) { return 255 - qGray(image.pixel(at)); };
    const QImage upright = pictureOf({.photo = gradientPhoto()}, {400, 480}, box);
    const QImage quarter = pictureOf({.photo = gradientPhoto(), .angle = std::numbers::pi / 2}, {400, 480}, box);
    // Upright the shadow falls below; a quarter turn clockwise carries it to the left.
    const QPoint centre = box.center().toPoint();
    // The quarter turn swaps the two: the turned card reaches halfHigh to the left and right and
    // halfWide up and down. Each pair of points below lies at equal distances from the centre, so
    // a difference between them comes from the shadow's offset and not from the card.
    const int halfWide = int(card.width() / 2);
    const int halfHigh = int(card.height() / 2);
    EXPECT_GT(darkness(upright, centre + QPoint(0, halfHigh + 8)), darkness(upright, centre - QPoint(0, halfHigh + 8)));
    EXPECT_GT(darkness(quarter, centre - QPoint(halfHigh + 8, 0)), darkness(quarter, centre + QPoint(halfHigh + 8, 0)));
    // Across the direction of the shadow's offset both sides must be equally dark, so the shadow
    // has moved to the left alone.
    const QPoint across(0, halfWide + 12);
    EXPECT_NEAR(darkness(quarter, centre + across), darkness(quarter, centre - across), 2);
}

TEST(Polaroid, WidgetHoldsTheTurnedCardUnclipped) {
    QWidget parent;
    // The parent on the stack deletes the polaroid, so it is made with new and held by reference.
    auto& polaroid = *new Polaroid(
        {.photo = gradientPhoto(), .width = 176, .angle = -8 * std::numbers::pi / 180, .peg = true}, &parent);
    // The upright card in the widget's own coordinates. The widget is larger, as a tilted card
    // needs more room than its own size, so the card's corner is not the widget's corner.
    const QRectF card = polaroid.cardRect();
    EXPECT_EQ(card.size(), Polaroid::cardSize(176));
    // Every corner of the turned card lies inside the widget.
    const QTransform turn = QTransform()
                                .translate(card.center().x(), card.center().y())
                                .rotate(-8)
                                .translate(-card.center().x(), -card.center().y());
    for (QPointF corner : {card.topLeft(), card.topRight(), card.bottomLeft(), card.bottomRight()})
        EXPECT_TRUE(QRectF(polaroid.rect()).contains(turn.map(corner))) << corner.x() << "," << corner.y();
    // The position given is meant for the card's top left corner, so the widget itself sits
    // further up and left by the card's offset. Widgets move in whole pixels, hence the tolerance
    // of 1.
    polaroid.moveCardTo({30, 40});
    EXPECT_NEAR(polaroid.pos().x() + card.left(), 30, 1);
    EXPECT_NEAR(polaroid.pos().y() + card.top(), 40, 1);
}

TEST(Decorations, TapsPassThroughThemToTheButtonBelow) {
    const QPoint tap(150, 230);
    // Needs a decoration that already has its parent, since it takes the size from there.
    const auto filling = [](QWidget* decoration) {
        decoration->setGeometry(decoration->parentWidget()->rect());
        return decoration;
    };
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget* page)> lay;
    };
    const std::vector<Case> cases = {
        {"snow", [&](QWidget* page) { return filling(new SnowFall(130, {}, page)); }},
        {"garland", [&](QWidget* page) { return filling(new Garland(0.35, true, page)); }},
        {"polaroid",
         [](QWidget* page) {
             auto* polaroid = new Polaroid({.photo = gradientPhoto(), .width = 300}, page);
             polaroid->moveCardTo({0, 0});
             return polaroid;
         }},
        {"snow cap",
         [](QWidget* page) {
             // The cap reaches 40 above the card, over the button.
             auto* capped = new SnowCapped(new QWidget, {30, 5, 60, 40}, page);
             capped->setGeometry(0, 250, 300, 50);
             // The layer is handed back rather than the capped card: the card begins at y = 250,
             // below the tap at 230, while the layer with its reach of 40 begins at 210 and covers
             // it.
             return capped->layer();
         }},
    };
    for (const Case& c : cases) {
        QWidget page;
        page.resize(300, 300);
        // The button is made before the decoration, so the decoration is stacked above it and
        // would get the tap first.
        auto* button = new QPushButton(&page);
        button->setGeometry(100, 100, 100, 140);
        QWidget* decoration = c.lay(&page);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page)) << c.name;
        // Without this check a decoration that missed the tap point would pass for the wrong
        // reason.
        ASSERT_TRUE(decoration->geometry().contains(tap)) << c.name;
        QSignalSpy clicks(button, &QPushButton::clicked);
        QTest::mouseClick(page.windowHandle(), Qt::LeftButton, {}, tap);
        EXPECT_EQ(clicks.count(), 1) << c.name;
    }
}

// A cream card of the skin, as the screens lay them.
QFrame* creamCard(QSize size, int radius) {
    // The frame has no content to give it a size, so the size is fixed here and holds through
    // later layouts.
    auto* card = new QFrame;
    card->setFixedSize(size);
    card->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: %2px; }")
                            .arg(XmasColors::cream.name())
                            .arg(radius));
    return card;
}

// Every decoration at its skin size on the backdrop, the snow at its start.
class ArtSheet : public QWidget {
public:
    explicit ArtSheet(const KioskSeams& seams) {
        resize(1280, 800);
        // Made without a parent and handed to the backdrop once it has been filled.
        auto* things = new QWidget;
        place(new GoldTree(300), {40, 40}, things);
        place(new SantaHat(62), {280, 40}, things);
        place(new Bow(140), {380, 40}, things);
        place(new Present(90, XmasColors::red, XmasColors::gold), {280, 150}, things);
        place(new Present(70, XmasColors::gold, XmasColors::red), {400, 170}, things);
        place(new Present(60, XmasColors::cream, XmasColors::holly), {500, 180}, things);
        auto* shutter = new QWidget;
        // The wreath leaves its child 79.2 across, so a radius of 39 makes the square child round.
        shutter->setStyleSheet(QStringLiteral("background: %1; border-radius: 39px;").arg(XmasColors::cream.name()));
        shutter->setAttribute(Qt::WA_StyledBackground);
        place(new Wreath(132, shutter), {600, 40}, things);
        auto* lit = new Garland(0.35, true, things);
        // The garlands get their geometry directly, because place() would shrink them to their
        // size hint and lose the span of 440.
        lit->setGeometry(780, 40, 440, 60);
        auto* plain = new Garland(0.35, false, things);
        plain->setGeometry(780, 120, 440, 60);
        auto* digit = new QLabel(QStringLiteral("7"));
        digit->setStyleSheet(QStringLiteral("color: %1; font-size: 24px;").arg(XmasColors::cream.name()));
        place(new Bauble(46, XmasColors::red, digit), {800, 200}, things);
        place(new Bauble(78, XmasColors::gold), {880, 190}, things);
        place(new Bauble(46, XmasColors::holly), {990, 200}, things);
        place(new SnowCapped(creamCard({320, 150}, 30), {30, 5, 22, 9}), {60, 420}, things);
        place(new SnowCapped(creamCard({56, 56}, 14), {30, 3, 12, 6}), {420, 420}, things);
        place(new SnowCapped(creamCard({200, 58}, 29), {29, 8, 10, 7}), {520, 420}, things);
        auto* newest = new Polaroid({.photo = gradientPhoto(),
                                     .badge = PolaroidArt::Badge{{26, 26},
                                                                 [](QPainter& painter, const QRectF& box) {
                                                                     painter.setPen(Qt::NoPen);
                                                                     painter.setBrush(XmasColors::holly);
                                                                     painter.drawEllipse(box);
                                                                 }},
                                     .width = 176,
                                     .angle = -5 * std::numbers::pi / 180,
                                     .peg = true},
                                    things);
        // Positioned by the card, not with place(), so that the tilt's extra widget margin does
        // not shift it on the sheet.
        newest->moveCardTo({800, 380});
        auto* before = new Polaroid(
            {.photo = gradientPhoto(), .width = 140, .angle = 8 * std::numbers::pi / 180}, things);
        before->moveCardTo({1030, 420});
        backdrop_ = new ChristmasBackdrop(things, true, seams, this);
        backdrop_->setGeometry(rect());
    }

private:
    static void place(QWidget* widget, QPoint at, QWidget* parent) {
        // This comes first: setParent() puts the widget at (0, 0) of its new parent, so an earlier
        // move would be lost. It also gives the parent ownership.
        widget->setParent(parent);
        widget->adjustSize();
        widget->move(at);
    }

    ChristmasBackdrop* backdrop_;
};

class ChristmasPictures : public testing::Test {
protected:
    // Declared before the seams, which take the address of its clock and therefore must be built
    // after it and destroyed before it.
    ManualTime time;
    KioskSeams seams{.steady = &time.steady(), .makeTimer = [this] { return time.makeScheduler(); }};
};

TEST_F(ChristmasPictures, EveryDecoration) {
    // The fonts are pinned before any label exists, so that text is measured and drawn alike from
    // the start.
    testsupport::pinScreenshotFonts();
    ArtSheet sheet(seams);
    sheet.show();
    QApplication::processEvents();
    EXPECT_TRUE(testsupport::matchesScreenshot(sheet, QStringLiteral("app/kiosk/screenshots/christmas_art.png")));
}

TEST_F(ChristmasPictures, SnowHalfwayThroughItsCycle) {
    testsupport::pinScreenshotFonts();
    ChristmasBackdrop backdrop(new QWidget, false, seams);
    backdrop.resize(640, 400);
    backdrop.show();
    // Time is moved after the backdrop is shown and sized, and the events that follow let the
    // repaint happen before the picture is compared.
    time.advance(SnowFall::cycle / 2);
    QApplication::processEvents();
    EXPECT_TRUE(
        testsupport::matchesScreenshot(backdrop, QStringLiteral("app/kiosk/screenshots/christmas_snow_halfway.png")));
}

}  // namespace
