// The tone curve editor: the curve drawn from the engine's own curve, knots picked and dragged
// by pointer and keys, what is stored, and one undo step per drag through the real library.
#include "app/ui/panels/curve_editor.h"

#include <QAbstractButton>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/engine/editor_engine.h"
#include "app/l10n/tr.h"
#include "app/ui/panels/hsl_panel.h"
#include "panel_host.h"
#include "screenshot.h"
#include "tests/app/ui/studio/studio_fixture.h"

namespace {

using testpanels::drag;
using testpanels::PanelHost;

// Five outputs at evenly spaced inputs: index i stands for the input i / 4, and on the diagonal
// the output equals the input.
const std::vector<double> kIdentity = {0, 0.25, 0.5, 0.75, 1};

class CurveEditorTest : public testing::Test {
protected:
    CurveEditorTest() { l10n::setVietnamese(false); }

    // The buttons' object names end in the channel's letters, "curve-channel-G" for instance, and
    // do not change with the language.
    static void choose(PanelHost<CurveEditor>& host, const QString& channel) {
        host.panel->findChild<QAbstractButton*>("curve-channel-" + channel)->click();
    }
    static QPointF knot(PanelHost<CurveEditor>& host, int index) { return host.panel->area()->knotAt(index); }
    // The pointer position whose drag puts a knot at `output`.
    static QPointF at(PanelHost<CurveEditor>& host, double output) {
        // The y axis grows downwards, so the output is turned round: 0.75 on an area 240 pixels
        // high lies at y = 60. The x is a placeholder; callers combine the y with the knot's own
        // x.
        return {0, (1 - output) * host.panel->area()->height()};
    }
};

// A bare area of a given size, recording the points it hands on.
struct Area {
    explicit Area(int side, std::vector<double> points = kIdentity) {
        // The callback holds `this`, so an Area has to stay where it was built; moving one would
        // leave the callback pointing at the old place.
        area = std::make_unique<CurveArea>([this](std::vector<double> p) { stored.push_back(p); }, [] {});
        // The channel is red, which is what the painting test looks for in the pixels.
        area->setCurve(std::move(points), CurveChannel::r);
        area->setFixedSize(side, side);
        // The theme comes before show, so the first painting already has its colours.
        StudioTheme::install(area.get(), buildTheme(Brightness::light, false));
        area->show();
        QApplication::processEvents();
        area->clearFocus();  // shown alone, the area takes the window's focus and its ring
    }
    std::unique_ptr<CurveArea> area;
    // One entry for each time the area hands its points on, in order. An empty list therefore
    // means that nothing was changed.
    std::vector<std::vector<double>> stored;
};

TEST_F(CurveEditorTest, WithoutCurvesEveryChannelIsTheDiagonal) {
    PanelHost<CurveEditor> host(Adjustments{});
    // The expected places follow from the side: with 240 pixels knot 1 lies at x = 60 and y = 180,
    // and knot 4 in the top right corner.
    const qreal side = host.panel->area()->width();
    EXPECT_EQ(host.panel->area()->height(), side) << "the area is square";
    for (const char* channel : {"RGB", "R", "G", "B"}) {
        choose(host, channel);
        EXPECT_EQ(host.panel->area()->points(), kIdentity) << channel;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(knot(host, i), QPointF(side * i / 4, side * (4 - i) / 4)) << channel << " knot " << i;
    }
    EXPECT_TRUE(host.written.empty()) << "choosing a channel writes nothing";
}

// The reach is measured as a straight distance to the knot. At (87, 180) knot 1 is 27 pixels away
// and is taken; at (90, 180) it is 30 away and nothing is. On the small area (30, 50) is about 14
// pixels from both (20, 60) and (40, 40), so the tie has to be settled by index.
TEST_F(CurveEditorTest, APressPicksTheNearestKnotWithin28Pixels) {
    // Knots of the diagonal on a 240-pixel area: (0, 240), (60, 180), (120, 120), (180, 60), (240, 0);
    // on an 80-pixel one (20, 60) and (40, 40) are the second and third.
    struct Case {
        int side;
        QPointF press;
        std::optional<int> picked;
    };
    const Case cases[] = {
        {240, {90, 180}, std::nullopt},  // 30 pixels from the nearest knot
        {240, {87, 180}, 1},             // 27 pixels
        {240, {120, 147}, 2},            // just inside the reach
        {240, {0, 240}, 0},              // the end knots move like the others
        {240, {240, 0}, 4},
        {80, {30, 50}, 1},  // as far from the second knot as from the third: the lower index wins
    };
    for (const Case& c : cases) {
        Area area(c.side);
        // Every drag ends at half the height, so whichever knot was taken must store 0.5 while the
        // other four keep the diagonal's values.
        drag(area.area.get(), c.press, {{c.press.x(), c.side * 0.5}});
        if (!c.picked) {
            EXPECT_TRUE(area.stored.empty()) << c.press.x() << "," << c.press.y();
            // A press out of reach takes no knot, and the move after it must then store nothing.
            continue;
        }
        ASSERT_EQ(area.stored.size(), 1u) << c.press.x() << "," << c.press.y();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(area.stored[0][i], i == *c.picked ? 0.5 : kIdentity[i]) << "knot " << i;
    }
}

TEST_F(CurveEditorTest, TheActiveKnotIsSetForTheDragOnly) {
    Area area(240);
    // Press and release are sent singly instead of through drag, so that the state between the two
    // can be read.
    testpanels::send(area.area.get(), QEvent::MouseButtonPress, {60, 180}, Qt::LeftButton);
    EXPECT_EQ(area.area->activeKnot(), 1);
    testpanels::send(area.area.get(), QEvent::MouseButtonRelease, {60, 180}, Qt::NoButton);
    EXPECT_EQ(area.area->activeKnot(), std::nullopt);
    EXPECT_TRUE(area.stored.empty()) << "a press without a move stores nothing";
}

// The output is 1 - y / 240, held between 0 and 1. A pointer at y = 96 gives 0.6; y = -40 would
// give about 1.17 and becomes 1; y = 300 would give -0.25 and becomes 0.
TEST_F(CurveEditorTest, ADragSetsTheOutputFromTheHeightAloneClampedIntoTheArea) {
    struct Case {
        QPointF to;
        double output;
    };
    const Case cases[] = {
        {{120, -40}, 1},     // above the top
        {{120, 300}, 0},     // below the bottom
        {{10, 60}, 0.75},    // sideways movement is ignored
        {{200, 96}, 0.6},
    };
    for (const Case& c : cases) {
        Area area(240);
        // The press lands exactly on the middle knot, so the result depends only on where the
        // pointer ends.
        drag(area.area.get(), {120, 120}, {c.to});
        ASSERT_EQ(area.stored.size(), 1u);
        EXPECT_DOUBLE_EQ(area.stored[0][2], c.output) << c.to.x() << "," << c.to.y();
    }
}

// An empty list means no curve. 0.501 and 0.4965 lie within 0.004 of the diagonal's 0.5 and are
// stored as no curve, while 0.51 is a real change. The first case also shows that returning to the
// diagonal clears a curve already stored by the same drag.
TEST_F(CurveEditorTest, OutputsNearTheDiagonalStoreNoCurve) {
    struct Case {
        std::vector<double> outputs;  // where the middle knot of R is dragged, in turn
        std::vector<double> stored;
    };
    const Case cases[] = {
        {{0.6, 0.501}, {}},
        {{0.6, 0.51}, {0, 0.25, 0.51, 0.75, 1}},
        {{0.4965}, {}},
        {{0.9}, {0, 0.25, 0.9, 0.75, 1}},
    };
    for (const Case& c : cases) {
        PanelHost<CurveEditor> host(Adjustments{});
        choose(host, "R");
        std::vector<QPointF> moves;
        // The targets are worked out from the area's real height, as the host decides how large
        // the editor is.
        for (double output : c.outputs) moves.push_back({knot(host, 2).x(), at(host, output).y()});
        drag(host.panel->area(), knot(host, 2), moves);
        // A move that ends near the diagonal still writes, with an empty curve. Without that write
        // the photo would keep the curve of the move before.
        ASSERT_EQ(host.written.size(), c.outputs.size()) << "each move stores";
        const std::vector<double>& curve = host.written.back().fields().curveR;
        ASSERT_EQ(curve.size(), c.stored.size()) << c.outputs.back();
        // The tolerance stays well under 0.01, so 0.51 cannot pass for 0.5.
        for (std::size_t i = 0; i < curve.size(); ++i) EXPECT_NEAR(curve[i], c.stored[i], 0.003) << i;
        EXPECT_TRUE(host.written.back().fields().curveRgb.empty()) << "only the current channel is written";
    }
}

TEST_F(CurveEditorTest, AStoredCurveOfAnotherLengthShowsAsTheDiagonalUntilMoved) {
    // Three points do not fit the five knots, so the editor has to show something else without
    // touching what the photo holds.
    const Adjustments odd({.curveRgb = {0.1, 0.9, 0.2}});
    PanelHost<CurveEditor> host(odd);
    EXPECT_EQ(host.panel->area()->points(), kIdentity);
    // Showing the same adjustments again must not write either; otherwise merely looking at a
    // photo would edit it.
    host.panel->setAdjustments(odd);
    EXPECT_TRUE(host.written.empty()) << "nothing is written until the operator moves a knot";
    // The first move replaces the odd curve by a full one of five points. The others come from the
    // diagonal: knot 3 is 0.75, with nothing left of the stored 0.9.
    drag(host.panel->area(), knot(host, 1), {{knot(host, 1).x(), at(host, 0.5).y()}});
    ASSERT_EQ(host.written.size(), 1u);
    const std::vector<double>& curve = host.written.back().fields().curveRgb;
    ASSERT_EQ(curve.size(), 5u);
    EXPECT_NEAR(curve[1], 0.5, 0.005);
    EXPECT_EQ(curve[3], 0.75);
}

TEST_F(CurveEditorTest, ResettingClearsTheCurrentChannelOnly) {
    // All four channels differ from the diagonal, so a reset that touched a neighbour would show.
    const Adjustments curved({.curveRgb = {0, 0.3, 0.5, 0.8, 1},
                              .curveR = {0.1, 0.25, 0.5, 0.75, 1},
                              .curveG = {0, 0.2, 0.4, 0.7, 0.9},
                              .curveB = {0, 0.25, 0.6, 0.75, 1}});
    // The button and a double click must have the same effect. The double click lands in the top
    // left corner, away from the knots of the green curve, so it does not depend on hitting one.
    const std::function<void(PanelHost<CurveEditor>&)> resets[] = {
        [](PanelHost<CurveEditor>& host) { host.panel->findChild<QPushButton*>("curve-reset")->click(); },
        [](PanelHost<CurveEditor>& host) { testpanels::doubleClick(host.panel->area(), {5, 5}); },
    };
    for (const auto& reset : resets) {
        PanelHost<CurveEditor> host(curved);
        choose(host, "G");
        reset(host);
        ASSERT_FALSE(host.written.empty());
        // Compares the complete adjustments, which proves the other three curves untouched. A
        // cleared channel is an empty list, not five diagonal values.
        EXPECT_EQ(host.written.back(), curved.copyWith({.curveG = std::vector<double>{}}));
        EXPECT_EQ(host.panel->area()->points(), kIdentity);
    }
}

TEST_F(CurveEditorTest, TheChannelStaysWhenAnotherPhotosAdjustmentsAreShown) {
    PanelHost<CurveEditor> host(Adjustments{});
    choose(host, "B");
    const std::vector<double> blue = {0, 0.3, 0.55, 0.8, 1};
    // Stands for a change of photo: the channel chosen before stays, and the area takes the new
    // blue curve instead of the one it showed.
    host.panel->setAdjustments(Adjustments({.curveB = blue}));
    EXPECT_EQ(host.panel->channel(), CurveChannel::b);
    EXPECT_EQ(host.panel->area()->points(), blue);
    EXPECT_TRUE(host.panel->findChild<QAbstractButton*>("curve-channel-B")->isChecked());
}

TEST_F(CurveEditorTest, AChangeCopiesTheAdjustmentsShownLast) {
    PanelHost<CurveEditor> host(Adjustments{}, 320, Brightness::light, /*echo=*/false);
    const Adjustments later({.exposure = -0.5, .hsl = {{HslBand::red, HslAdjust(2, 0, 0)}}});
    // The editor was built on empty adjustments. The drag has to start from these later ones, or
    // the exposure and the red band would be lost with the first move.
    host.panel->setAdjustments(later);
    drag(host.panel->area(), knot(host, 3), {{knot(host, 3).x(), at(host, 0.9).y()}});
    ASSERT_EQ(host.written.size(), 1u);
    EXPECT_EQ(host.written.back().fields().exposure, -0.5);
    EXPECT_EQ(host.written.back().hslFor(HslBand::red), HslAdjust(2, 0, 0));
}

// The drawn curve runs through curveAt's 101 points and nowhere else, in the channel's colour.
TEST_F(CurveEditorTest, TheCurveIsPaintedOnTheEnginesPoints) {
    // Changes of direction between the knots set a smooth curve apart from straight lines drawn
    // from knot to knot.
    const std::vector<double> points = {0.1, 0.45, 0.35, 0.95, 0.8};  // a dip and an overshoot
    Area area(201, points);
    // The fixed format makes reading the pixels independent of the one the platform grabs in.
    const QImage picture = area.area->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal w = area.area->width();
    const qreal h = area.area->height();
    // Antialiased, the 2-pixel line blends into the light panel behind it: a pixel counts as
    // drawn when it leans clearly towards the red channel's colour (the panel and grid are grey).
    ASSERT_EQ(channelColor(CurveChannel::r, area.area.get()).rgba(), 0xFFEF5350u);
    // Points outside the picture count as not drawn, since the search around a point at the edge
    // reaches one pixel past it.
    const auto inked = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return false;
        const QColor c = picture.pixelColor(x, y);
        return c.red() - c.green() > 40 && c.red() - c.blue() > 40;
    };
    // The engine's value is cut to 0 to 1 before it becomes a height, so an overshoot is expected
    // along the area's edge and not beyond it.
    const auto curveY = [&](double x) { return (1 - std::clamp(EditorEngine::curveAt(points, x), 0.0, 1.0)) * h; };
    // First direction: each of the 101 points must have ink on it or on one of its eight
    // neighbours. This finds gaps but not stray ink, which the second half looks for.
    for (int i = 0; i <= 100; ++i) {
        const double x = i / 100.0;
        // At x = 1 the position would be 201, one past the last column, so it is held at 200.
        const int px = std::clamp(int(std::lround(x * w)), 0, int(w) - 1);
        const int py = std::clamp(int(std::lround(curveY(x))), 0, int(h) - 1);
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) near = near || inked(px + dx, py + dy);
        EXPECT_TRUE(near) << "no curve at point " << i << " (" << px << ", " << py << ") "
                          << std::hex << picture.pixel(px, py);
    }
    // Second direction: the same 101 points joined into a line, against which every inked pixel is
    // measured.
    std::vector<QPointF> line;
    for (int i = 0; i <= 100; ++i) line.push_back({i / 100.0 * w, curveY(i / 100.0)});
    const auto distanceToLine = [&](QPointF p) {
        double best = 1e9;
        for (std::size_t k = 0; k + 1 < line.size(); ++k) {
            const QPointF a = line[k], d = line[k + 1] - a;
            // Projects the pixel onto the segment and keeps the foot between its two ends. The
            // divisor cannot be zero, because neighbouring points differ in x by a hundredth of
            // the width.
            const double t = std::clamp(QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
            const QPointF off = p - (a + t * d);
            best = std::min(best, std::hypot(off.x(), off.y()));
        }
        return best;
    };
    for (int px = 0; px < int(w); ++px) {
        for (int py = 0; py < int(h); ++py) {
            if (!inked(px, py)) continue;
            // A pixel covers a square, so its distance is taken from the middle, half a pixel in
            // from its corner.
            const QPointF centre(px + 0.5, py + 0.5);
            // The knots are drawn larger than the line, so ink up to 6 pixels from one is allowed.
            // The input times 4 gives the knot's index: 0.75 leads to index 3.
            const bool onKnot = std::any_of(kIdentity.begin(), kIdentity.end(), [&](double input) {
                const int k = int(std::lround(input * 4));
                return std::hypot(centre.x() - input * w, centre.y() - (1 - points[std::size_t(k)]) * h) <= 6;
            });
            // 2.5 pixels leave room for half of the 2-pixel line and its blurred edge.
            EXPECT_TRUE(onKnot || distanceToLine(centre) <= 2.5) << "ink at (" << px << ", " << py << ") off the curve";
        }
    }
}

// Left and Right choose a knot, starting at the middle one and stopping at the ends; Up and Down
// move its output by 0.01. In the second case Right goes to knot 3 at 0.75 and two presses of Down
// bring it to 0.73. In the third, three presses of Left go from 2 to 1 to 0 and stay there.
TEST_F(CurveEditorTest, KeysOnTheFocusedAreaPickAndMoveAKnot) {
    struct Case {
        const char* what;
        std::vector<Qt::Key> keys;
        int knot;
        double output;
    };
    const Case cases[] = {
        {"Up moves the middle knot first", {Qt::Key_Up}, 2, 0.51},
        {"Right then Down", {Qt::Key_Right, Qt::Key_Down, Qt::Key_Down}, 3, 0.73},
        {"Left stops at the first knot", {Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Up}, 0, 0.01},
        {"Down at 0 stays at 0", {Qt::Key_Left, Qt::Key_Left, Qt::Key_Down}, 0, 0},
        {"Up at 1 stays at 1", {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Up}, 4, 1},
    };
    for (const Case& c : cases) {
        PanelHost<CurveEditor> host(Adjustments{});
        choose(host, "G");
        CurveArea* area = host.panel->area();
        // The reason for the focus matters: reached by Tab the area has an active knot, whereas
        // after a pointer drag it has none.
        area->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(area->activeKnot(), 2) << "reached by Tab, the area shows the knot its keys move";
        for (Qt::Key key : c.keys) QTest::keyClick(area, key);
        EXPECT_EQ(area->activeKnot(), c.knot) << c.what;
        // A case that ends on the diagonal stores an empty curve, which has no element to index.
        // curvePoints turns it into the five knots first.
        EXPECT_NEAR(curvePoints(host.written.back().fields().curveG)[std::size_t(c.knot)], c.output, 1e-9) << c.what;
    }
}

TEST_F(CurveEditorTest, EveryControlIsReachedByTabNamedAndShowsItsFocus) {
    PanelHost<CurveEditor> host(Adjustments({.curveRgb = {0, 0.3, 0.5, 0.8, 1}}));
    const std::vector<QWidget*> stops = testpanels::tabStops(host.panel);
    // The channels are one stop, as a group of radio buttons is: the arrows move within it.
    EXPECT_EQ(stops.size(), 3u) << "the current channel, Reset and the area";
    for (QWidget* stop : stops) {
        EXPECT_FALSE(stop->accessibleName().isEmpty()) << stop->metaObject()->className();
        // The control may have the focus already from the window being shown, so it is taken away
        // before the first picture; otherwise both would show the same ring.
        stop->clearFocus();
        const QImage before = stop->grab().toImage();
        stop->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_NE(stop->grab().toImage(), before) << stop->accessibleName().toStdString() << " shows no focus";
    }
    QAbstractButton* rgb = host.panel->findChild<QAbstractButton*>("curve-channel-RGB");
    rgb->setFocus(Qt::TabFocusReason);
    // An arrow key both moves the focus and chooses the channel, as in a group of radio buttons.
    // Neither may write to the photo.
    QTest::keyClick(rgb, Qt::Key_Right);
    EXPECT_EQ(host.panel->channel(), CurveChannel::r) << "Right chooses the next channel";
    EXPECT_TRUE(host.panel->findChild<QAbstractButton*>("curve-channel-R")->hasFocus());
    EXPECT_TRUE(host.written.empty());
}

// Over the real library: a drag and a run of keys each leave one history step, which undo takes back.
class CurveEditorLibraryTest : public StudioTest {};

// One drag of three moves and one run of four keys over two knots each reach the library as
// several writes. The library has to merge them into a single step, which one undo takes back
// whole.
TEST_F(CurveEditorLibraryTest, ADragOrARunOfKeysIsOneUndoStep) {
    writeThree();
    openFolder();
    ASSERT_EQ(controller->library().photos().size(), 3u);
    const std::function<void(CurveArea*)> edits[] = {
        [](CurveArea* area) {
            const QPointF from = area->knotAt(1);
            drag(area, from, {{from.x(), from.y() - 10}, {from.x(), from.y() - 20}, {from.x(), from.y() - 30}});
        },
        [](CurveArea* area) {
            area->setFocus(Qt::TabFocusReason);
            for (Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down}) QTest::keyClick(area, key);
        },
    };
    for (std::size_t e = 0; e < std::size(edits); ++e) {
        // A photo of its own for each, so that no step merges into the one before.
        const PhotoPtr photo = controller->library().photos()[e];
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // The editor writes through the controller under the label "Adjust", the same one the
        // history is checked for below.
        auto* editor = new CurveEditor(photo->adjustments(), editorFor(*controller, photo, "Adjust"), &window);
        column->addWidget(editor);
        // Closes the loop from the library back to the editor, without which undo would change the
        // photo but not the curve on show. With the editor as the context object, the connection
        // ends when the window takes the editor down at the end of each round.
        QObject::connect(&controller->library(), &Library::changed, editor,
                         [editor, photo] { editor->setAdjustments(photo->adjustments()); });
        StudioTheme::install(&window, buildTheme(Brightness::light, false));
        window.resize(320, 420);
        window.show();
        QApplication::processEvents();

        // Counted beforehand, because only the growth matters, not how many steps the photo
        // started with.
        const std::size_t stepsBefore = controller->library().historyOf(*photo).size();
        const Adjustments before = photo->adjustments();
        edits[e](editor->area());
        EXPECT_NE(photo->adjustments(), before);
        const std::vector<HistoryEntry>& history = controller->library().historyOf(*photo);
        ASSERT_EQ(history.size(), stepsBefore + 1);
        EXPECT_EQ(history.back().label(), "Adjust");
        controller->library().undo(*photo);
        EXPECT_EQ(photo->adjustments(), before);
        EXPECT_EQ(editor->area()->points(), curvePoints(before.fields().curveRgb)) << "the editor follows the undo";
    }
}

// Both widgets as the Adjust panel shows them, on an edited photo, in each language and brightness.
TEST(CurvesScreenshotTest, TheHslPanelAndCurveEditor) {
    testsupport::pinScreenshotFonts();
    // Each widget gets edits in more than one place: two colour bands for the first, the RGB and
    // the red curve for the second.
    const Adjustments edited({.hsl = {{HslBand::orange, HslAdjust(-6, 0.18, 0.12)}, {HslBand::blue, HslAdjust(0, -0.3, 0)}},
                              .curveRgb = {0.04, 0.22, 0.52, 0.82, 0.97},
                              .curveR = {0, 0.28, 0.5, 0.75, 1}});
    struct Case {
        bool vietnamese;
        Brightness brightness;
        const char* file;
    };
    const Case cases[] = {
        {false, Brightness::light, "hsl_curves_light.png"},
        {false, Brightness::dark, "hsl_curves_dark.png"},
        {true, Brightness::light, "hsl_curves_vi_light.png"},
        {true, Brightness::dark, "hsl_curves_vi_dark.png"},
    };
    for (const Case& c : cases) {
        // Set before the widgets are made, so that they are built with the right texts.
        l10n::setVietnamese(c.vietnamese);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(16, 16, 16, 16);
        // The callbacks drop whatever they are given; the pictures show a fixed state.
        column->addWidget(new HslPanel(edited, [](Adjustments) {}, &window));
        column->addWidget(new CurveEditor(edited, [](Adjustments) {}, &window));
        StudioTheme::install(&window, buildTheme(c.brightness, false));
        window.setAutoFillBackground(true);
        // The height comes from the layout at this width, so longer Vietnamese texts that wrap get
        // the room they need.
        window.resize(320, window.heightForWidth(320));
        window.show();
        QApplication::processEvents();
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();  // the window gave it to Reset all
        EXPECT_TRUE(testsupport::matchesScreenshot(window, QStringLiteral("app/ui/panels/screenshots/") + c.file));
    }
    // Puts English back for the tests that run after this one in the same process.
    l10n::setVietnamese(false);
}

}  // namespace
