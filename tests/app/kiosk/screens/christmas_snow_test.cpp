/*
 * Checks the generated snow in two parts: the cap of snow laid over a widget's top edge, and the
 * flakes falling across a page. Cap outlines are taken apart into points and held against
 * positions worked out from the cap's numbers and the width. The widget that wears a cap is then
 * moved, hidden and deleted to see its separate layer follow. The falling snow runs on a
 * hand-driven clock, so its phase, its pictures and its number of paints can be compared exactly.
 * That works because a flake's place depends on the seed and the phase alone.
 */
#include "app/kiosk/screens/christmas_snow.h"

#include <QApplication>
#include <QLabel>
#include <QPainterPath>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

#include "app/kiosk/screens/christmas_art.h"
#include "tests/app/kiosk/screens/paint_counter.h"
#include "tests/app/support/manual_time.h"

namespace {

using namespace std::chrono_literals;

// The points a cap's outline passes through, in the order it was built, split where the
// drips begin (the first straight line).
struct CapPoints {
    QPointF start;
    std::vector<QPointF> top;    // ends of the corner and bump curves
    std::vector<QPointF> drips;  // line ends and drip curve ends, then the way back
    int dripCurves = 0;

    // Walks the path once. The first straight line switches `dripping` on for good, so later curve
    // ends go to `drips` even though they are curves like those of the top.
    explicit CapPoints(const QPainterPath& path) {
        start = path.elementAt(0);
        bool dripping = false;
        for (int i = 1; i < path.elementCount(); ++i) {
            const QPainterPath::Element element = path.elementAt(i);
            if (element.isLineTo()) dripping = true;
            // Qt stores a cubic curve as one CurveToElement and two data elements: first control,
            // second control, end. The CurveToElement matches neither branch and is passed over.
            if (element.type == QPainterPath::CurveToDataElement) {
                // The end point is the second data element after a curve's first control.
                const bool controlPoint =
                    i + 1 < path.elementCount() && path.elementAt(i + 1).type == QPainterPath::CurveToDataElement;
                if (controlPoint) continue;
                (dripping ? drips : top).push_back(element);
                // Counts curves and not lines, because a cap without drips still has the straight
                // way back in `drips`.
                if (dripping) ++dripCurves;
            } else if (element.isLineTo()) {
                drips.push_back(element);
            }
        }
    }
};

TEST(SnowCap, CornersBumpsAndDripsKeepToTheBox) {
    struct Case {
        qreal width;
        SnowCap cap;
        qreal corner;  // the corner actually used
        bool drips;
    };
    // The corner used is the asked one, but at most a quarter of the width: 400 wide leaves 30 as
    // it is, 100 wide gives 25, 60 gives 15, and 30 gives 7.5 although 8 was asked. The two narrow
    // cases are also the ones with no room for drips.
    for (const Case& c : {Case{400, {30, 5, 22, 9}, 30, true}, Case{100, {30, 5, 22, 9}, 25, true},
                          Case{60, {30, 2, 12, 6}, 15, false}, Case{30, {8, 7, 12, 6}, 7.5, false},
                          Case{1000, {4, 9, 30, 12}, 4, true}}) {
        const CapPoints points(c.cap.outline(c.width));
        // Heights along the outline are measured from here: the outline starts and the right
        // corner ends half a corner below it, and the way back meets the left edge 5 below it.
        const qreal e = c.cap.depth + 2;
        const std::string name = std::to_string(int(c.width)) + " wide, seed " + std::to_string(c.cap.seed);
        EXPECT_EQ(points.start, QPointF(0, e + 0.5 * c.corner)) << name;
        // The right corner ends the top; the last bump before it ends 0.7 corner from the right.
        ASSERT_GE(points.top.size(), 3u) << name;
        EXPECT_EQ(points.top.back(), QPointF(c.width, e + 0.5 * c.corner)) << name;
        // With width 400 and corner 30 the last bump ends at 400 - 21 = 379. Bumps have random
        // widths, so this shows that the last one is fitted to the corner.
        EXPECT_DOUBLE_EQ(points.top[points.top.size() - 2].x(), c.width - 0.7 * c.corner) << name;
        // Strictly rising x means that no bump folds back over the one before it or has zero
        // width.
        for (size_t i = 1; i < points.top.size(); ++i) EXPECT_GT(points.top[i].x(), points.top[i - 1].x()) << name;
        EXPECT_EQ(points.dripCurves > 0, c.drips) << name;
        // Every drip point but the way back to the left edge keeps 6 from both sides.
        ASSERT_GE(points.drips.size(), 2u) << name;
        // The last two points belong to the way back and are left out. Writing `i + 2 < size`
        // keeps the unsigned size from wrapping, which `size - 2` could do on a short list.
        for (size_t i = 0; i + 2 < points.drips.size(); ++i) {
            EXPECT_GE(points.drips[i].x(), 6) << name;
            EXPECT_LE(points.drips[i].x(), c.width - 6) << name;
        }
        EXPECT_EQ(points.drips[points.drips.size() - 2], QPointF(0, e + 5)) << name;
    }
}

// The outline must depend on the cap's numbers and the width alone. A random source kept between
// calls would make the first comparison fail, and the snow would change shape from one repaint to
// the next.
TEST(SnowCap, SameSeedSameCapAnotherSeedAnother) {
    const SnowCap cap{30, 5, 22, 9};
    EXPECT_EQ(cap.outline(320), cap.outline(320));
    EXPECT_EQ(cap.outline(320), (SnowCap{30, 5, 22, 9}).outline(320));
    EXPECT_NE(cap.outline(320), (SnowCap{30, 6, 22, 9}).outline(320));
}

TEST(SnowCap, LayerReachesBeyondTheBox) {
    const SnowCap cap{30, 5, 22, 9};
    // The layer is 3 wider than the box on both sides (100 - 3 = 97, 300 + 6 = 306) and starts 9
    // above it (200 - 9 = 191), 9 being the cap's last number.
    EXPECT_EQ(cap.layerAround({100, 200, 300, 150}), QRectF(97, 191, 306, 9 + 22 + 14));
}

TEST(SnowCapped, LayerFollowsTheChildAndLetsTapsThrough) {
    QWidget page;
    page.resize(600, 400);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(50, 80, 50, 50);
    auto* card = new QLabel(QStringLiteral("card"));
    auto* capped = new SnowCapped(card, {30, 5, 22, 9});
    layout->addWidget(capped);
    page.show();
    // The layout places the child while events are processed, so the layer's geometry can be read
    // only after this.
    QApplication::processEvents();
    ASSERT_TRUE(capped->layer());
    EXPECT_EQ(capped->layer()->parentWidget(), &page);
    // The margins put the card at (50, 80), 500 wide in the 600 wide page. The layer takes 3 more
    // at both sides and starts 9 higher: 47, 71, 506.
    EXPECT_EQ(capped->layer()->geometry(), QRect(47, 71, 506, 45));
    EXPECT_TRUE(capped->layer()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(capped->layer()->isVisible());
    // Over the card it caps, and with it wherever it goes.
    const QObjectList& order = page.children();
    // Qt paints later siblings over earlier ones, so a higher index in the parent's list means the
    // snow lies on top of the card.
    EXPECT_GT(order.indexOf(capped->layer()), order.indexOf(capped));
    layout->setContentsMargins(20, 100, 20, 20);
    QApplication::processEvents();
    EXPECT_EQ(capped->layer()->geometry(), QRect(17, 91, 566, 45));
    capped->hide();
    EXPECT_FALSE(capped->layer()->isVisible());
    capped->show();
    EXPECT_TRUE(capped->layer()->isVisible());
    capped->setCap({30, 5, 40, 9});
    EXPECT_EQ(capped->layer()->height(), 9 + 40 + 14);
    // The layer is a child of the page and not of `capped`, so Qt's parent rule alone would leave
    // it behind. The empty list shows that it goes along with the card.
    delete capped;
    EXPECT_EQ(page.findChildren<QWidget*>().size(), 0);
}

TEST(SnowFall, FlakesJumpBackToTheirStartWhenTheCycleRestarts) {
    const QSizeF area(1280, 800);
    ArtGenerator atEnd(11);
    ArtGenerator atStart(11);
    // A third generator with the same seed gives the raw draws behind each flake. One flake must
    // use exactly seven of them, or the three would fall out of step from the second flake on.
    ArtGenerator reference(11);
    for (int i = 0; i < 130; ++i) {
        double draws[7];
        for (double& draw : draws) draw = reference.next();
        // The speed is in heights of the area per cycle and need not be whole. A start of 0.7 with
        // speed 1.1 reaches 1.8, which wraps to 0.8 or y = 640 of 800, while the next cycle begins
        // at 560 again: that is the jump.
        const double speed = 0.5 + 1.2 * draws[2];
        const SnowFlake end = SnowFlake::next(atEnd, area, 1);
        const SnowFlake start = SnowFlake::next(atStart, area, 0);
        EXPECT_NEAR(end.centre.y(), (draws[1] + speed - std::floor(draws[1] + speed)) * area.height(), 1e-9) << i;
        EXPECT_NEAR(start.centre.y(), draws[1] * area.height(), 1e-9) << i;
        EXPECT_EQ(start.radius, end.radius) << i;
        EXPECT_EQ(start.opacity, end.opacity) << i;
        EXPECT_GE(start.radius, 0.8) << i;
        EXPECT_LE(start.radius, 4.0) << i;
        EXPECT_GE(start.opacity, 0.18) << i;
        EXPECT_LE(start.opacity, 0.68) << i;
        // The sideways sway stays within 12 of the drawn x, and the small extra allows for
        // rounding.
        EXPECT_LE(std::abs(start.centre.x() - draws[0] * area.width()), 12 + 1e-9) << i;
    }
}

class SnowTime : public testing::Test {
protected:
    ManualTime time;
    // Built from `time`, which therefore has to be declared first. The timer factory captures the
    // fixture, so the snow's timers run on the same manual clock.
    KioskSeams seams{.steady = &time.steady(), .makeTimer = [this] { return time.makeScheduler(); }};
};

TEST_F(SnowTime, AnimationRunsFromTheFirstShowAndRepeatsEveryThirtySeconds) {
    SnowFall snow(130, seams);
    snow.resize(320, 200);
    // Five seconds pass before the first show and must not count towards the phase.
    time.advance(5s);
    EXPECT_EQ(snow.value(), 0);
    snow.show();
    struct Step {
        std::chrono::milliseconds by;
        double value;
    };
    // The steps add up: 15 s is half a cycle, 29.97 s is 0.999, 30 s wraps to 0, and 7.5 s more is
    // a quarter.
    for (const Step& step : {Step{0ms, 0}, Step{15s, 0.5}, Step{14'970ms, 0.999}, Step{30ms, 0}, Step{7'500ms, 0.25}}) {
        time.advance(step.by);
        EXPECT_NEAR(snow.value(), step.value, 1e-9) << step.by.count() << " ms";
    }
    const QImage quarter = snow.grab().toImage();
    // A whole cycle later the phase is 0.25 again and the picture must match pixel for pixel. A
    // third of a cycle more brings it to about 0.58, with the flakes elsewhere.
    time.advance(SnowFall::cycle);
    EXPECT_EQ(snow.grab().toImage(), quarter);
    time.advance(SnowFall::cycle / 3);
    EXPECT_NE(snow.grab().toImage(), quarter);
}

TEST_F(SnowTime, FramesStopWhileHiddenAndEndWithTheSnow) {
    auto snow = std::make_unique<SnowFall>(130, seams);
    EXPECT_FALSE(time.hasPendingTask());
    snow->show();
    EXPECT_TRUE(time.hasPendingTask());
    time.advance(2s);
    snow->hide();
    EXPECT_FALSE(time.hasPendingTask());
    time.advance(1s);
    snow->show();
    EXPECT_TRUE(time.hasPendingTask());
    // Its time ran on while it was hidden.
    EXPECT_NEAR(snow->value(), 3.0 / 30, 1e-9);
    snow.reset();
    EXPECT_FALSE(time.hasPendingTask());
}

// A second of falling snow on a page standing for the welcome screen: a header beside the
// backdrop and, on the backdrop, a card with a label and a button.
TEST_F(SnowTime, ASecondOfSnowRepaintsTheSnowAtEveryFrameAndNothingBesideIt) {
    QWidget page;
    page.resize(1280, 800);
    auto* header = new QLabel(QStringLiteral("Header"), &page);
    header->setGeometry(0, 0, 1280, 100);
    auto* welcome = new QWidget;
    auto* card = new QLabel(QStringLiteral("Merry Christmas"), welcome);
    card->setGeometry(100, 100, 400, 200);
    auto* backdrop = new ChristmasBackdrop(welcome, true, seams, &page);
    backdrop->setGeometry(0, 100, 1280, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QApplication::processEvents();

    // Created after the page has been exposed and its events handled, so the first paints are not
    // counted.
    PaintCounter paints;
    for (QWidget* widget : {&page, static_cast<QWidget*>(header), static_cast<QWidget*>(backdrop->snow())})
        paints.watch(widget);
    const int frames = int(1000ms / SnowFall::frame);
    for (int frame = 1; frame <= frames; ++frame) {
        time.advance(SnowFall::frame);
        // Waits for the paint before the clock moves on. Qt merges pending updates into one paint,
        // so advancing several frames at once would leave the count short.
        ASSERT_TRUE(QTest::qWaitFor([&] { return paints.of(backdrop->snow()) >= frame; })) << frame;
    }
    EXPECT_EQ(paints.of(backdrop->snow()), frames);
    EXPECT_EQ(paints.of(header), 0);
    EXPECT_EQ(paints.of(&page), 0);
    EXPECT_NEAR(backdrop->snow()->value(), frames * SnowFall::frame.count() / 30'000.0, 1e-9);
}

}  // namespace
