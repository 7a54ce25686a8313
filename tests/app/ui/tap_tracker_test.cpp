// Taps counted by the label of the control under them, through the real window events, and
// the screens the navigator's routes report.
#include <QDialog>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "app/services/settings/usage.h"
#include "app/ui/analytics_route_observer.h"
#include "app/ui/navigator.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/tap_tracker.h"
#include "tests/app/support/print_qstring.h"

namespace {

using namespace std::chrono_literals;

// Builds a window with one widget for each way a tap can be labelled, sends mouse and touch events
// to it, and compares the labels that the tracker hands to its callback. Whether a press counts
// depends on how far it moved and how long it lasted; which label it gets depends on the control
// under it. The scene test repeats this for a graphics item. The last test stands apart: it sends
// a navigator's route changes through the observer into Usage and reads the queued events.
class TapTrackerTest : public testing::Test {
protected:
    TapTrackerTest() {
        auto* column = new QVBoxLayout(&window);
        // The export button sits one level deeper than the others, inside a widget that takes no
        // taps itself.
        auto* plain = new QWidget;
        auto* plainColumn = new QVBoxLayout(plain);
        plainColumn->addWidget(exportButton = new QPushButton(QStringLiteral("Export")));
        column->addWidget(plain);
        undo = new IconButton(Icon::edit, 20);
        undo->setToolTip(QStringLiteral("Undo"));
        column->addWidget(undo);
        keyed = new QPushButton(QStringLiteral("Install update"));
        // This button has both a text and an object name; the name is expected to win.
        keyed->setObjectName(QStringLiteral("update-banner-install"));
        column->addWidget(keyed);
        // A button text made of data rather than a fixed wording. It must be counted without being
        // reported, so the expected label is "unlabeled".
        customer = new QPushButton(QStringLiteral("Nguyễn Thu Hà"));
        column->addWidget(customer);
        area = new QWidget;
        // This property marks a plain widget as taking taps. The next widget is the same without
        // it and must give no label at all.
        area->setProperty("tappable", true);
        area->setFixedHeight(30);
        column->addWidget(area);
        nothing = new QWidget;
        nothing->setFixedHeight(30);
        column->addWidget(nothing);
        auto* item = new QStandardItem(QStringLiteral("a.jpg"));
        // The row's key is a path, yet the expected label is just "photo", so neither folder nor
        // file name gets into the counts.
        item->setData(QStringLiteral("/photos/a.jpg"), TapTracker::keyRole);
        model.appendRow(item);
        list = new QListView;
        list->setModel(&model);
        list->setFixedHeight(60);
        column->addWidget(list);
        window.resize(300, 400);
        window.show();
        // Clicks go to the native window, which has to be on screen first. The check is not an
        // ASSERT because that returns from the function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Positions are in window coordinates because the events are sent to the window and not to the
    // widget.
    QPoint centre(QWidget* widget) const { return widget->mapTo(&window, widget->rect().center()); }
    QPoint rowCentre() const {
        // An item's rectangle is relative to the list's viewport, so the mapping starts there and
        // not at the list.
        return list->viewport()->mapTo(&window, list->visualRect(model.index(0, 0)).center());
    }
    // Sent to the window's handle so that Qt itself finds the widget under the point, as with a
    // real click.
    void click(QPoint at) { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at); }

    // Declared before the tracker, whose callback writes into it, so it is also destroyed after
    // it.
    std::vector<QString> taps;
    // The presses that must not count are chosen just past these limits: 20 pixels against 18, and
    // 400 ms against 300.
    TapTracker tracker{TapTracker::Limits{.maxMove = 18, .maxPress = 300ms},
                       [this](const QString& label) { taps.push_back(label); }};
    QWidget window;
    QPushButton* exportButton;
    IconButton* undo;
    QPushButton* keyed;
    QPushButton* customer;
    QWidget* area;
    QWidget* nothing;
    QStandardItemModel model;
    QListView* list;
};

TEST_F(TapTrackerTest, LabelsByKeyOwnTextOrTooltip) {
    struct Case {
        const char* name;
        QPoint at;
        std::vector<QString> labels;
    };
    const std::vector<Case> cases{
        {"text button", centre(exportButton), {"Export"}},
        {"icon button with a tooltip", centre(undo), {"Undo"}},
        {"a key", centre(keyed), {"update-banner-install"}},
        {"a row keyed by a path", rowCentre(), {"photo"}},
        {"a tappable area with nothing to say", centre(area), {"unlabeled"}},
        {"a name from outside", centre(customer), {"unlabeled"}},
        {"nothing tappable", centre(nothing), {}},
    };
    for (const Case& c : cases) {
        // Each case starts empty, which tells a tap without a usable label, "unlabeled", from no
        // tap at all, an empty list.
        taps.clear();
        click(c.at);
        EXPECT_EQ(taps, c.labels) << c.name;
    }
}

// Qt can make mouse events out of a touch that no widget accepts, so one tap may arrive both ways
// and must still be counted once.
TEST_F(TapTrackerTest, ATouchTapCountsOnce) {
    QPointingDevice* screen = QTest::createTouchDevice();
    QTest::touchEvent(window.windowHandle(), screen).press(0, centre(exportButton));
    QTest::touchEvent(window.windowHandle(), screen).release(0, centre(exportButton));
    QCoreApplication::processEvents();
    EXPECT_EQ(taps, std::vector<QString>{"Export"});
}

TEST_F(TapTrackerTest, MovedHeldOrCancelledPressesAreNoTaps) {
    QWindow* handle = window.windowHandle();
    const QPoint at = centre(exportButton);
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    // Released 20 pixels to the side, past the limit of 18.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(20, 0));
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    // The last argument delays the release by 400 ms, past the limit of 300.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at, 400);
    EXPECT_TRUE(taps.empty());

    QPointingDevice* screen = QTest::createTouchDevice();
    QTest::touchEvent(handle, screen).press(1, at);
    // The system may take a touch over halfway. The release sent after this cancel must not
    // complete a tap.
    QTouchEvent cancel(QEvent::TouchCancel, screen);
    QCoreApplication::sendEvent(handle, &cancel);
    QCoreApplication::processEvents();
    QTest::touchEvent(handle, screen).release(1, at);
    QCoreApplication::processEvents();
    EXPECT_TRUE(taps.empty());

    // Shows that the dropped presses left no state behind that would swallow the next tap.
    click(at);
    EXPECT_EQ(taps, std::vector<QString>{"Export"}) << "a plain click still counts";
}

// A scene element that takes taps, with a text child.
class SceneButton : public QGraphicsObject {
public:
    // The element has no text of its own; its label has to come from the child item.
    SceneButton() {
        setProperty("tappable", true);
        (new QGraphicsSimpleTextItem(QStringLiteral("Export"), this))->setPos(5, 5);
    }
    // Placed at (20, 20), this covers x from 20 to 140 and y from 20 to 60. The first click, at
    // (80, 40), is its centre, and the second, at (250, 180), is on empty scene.
    QRectF boundingRect() const override { return {0, 0, 120, 40}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

TEST(TapTrackerSceneTest, ASceneElementIsLabelledByItsText) {
    std::vector<QString> taps;
    TapTracker tracker(TapTracker::Limits{}, [&](const QString& label) { taps.push_back(label); });
    QGraphicsScene scene(0, 0, 300, 200);
    auto* button = new SceneButton;
    button->setPos(20, 20);
    scene.addItem(button);
    QGraphicsView view(&scene);
    view.resize(320, 220);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Goes from scene to viewport to view coordinates, since the click is sent to the view's
    // window.
    const QPoint at = view.viewport()->mapTo(&view, view.mapFromScene(QPointF(80, 40)));
    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, at);
    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, view.viewport()->mapTo(&view, view.mapFromScene(QPointF(250, 180))));
    EXPECT_EQ(taps, std::vector<QString>{"Export"}) << "the empty scene takes no taps";
}

// Time stands still until a test moves it, so the durations in the events are exact.
class ManualSteadyClock : public SteadyClock {
public:
    std::chrono::steady_clock::time_point now() const override { return time; }
    std::chrono::steady_clock::time_point time{};
};

TEST(AnalyticsRouteObserverTest, ReportsTheScreenShownOnEachNavigation) {
    ManualSteadyClock clock;
    // A host that is never reached: the events stay queued for the test to read.
    Usage usage(QUrl("http://127.0.0.1:9"), Usage::Limits{.period = 1h}, clock);
    // The second callback names the home screen: its route is "/", but the events report it as
    // "library".
    AnalyticsRouteObserver observer([&](const QString& name) { usage.screenView(name); }, [] { return QStringLiteral("library"); });
    Navigator navigator(QStringLiteral("/"), new QWidget);
    navigator.setObserver(&observer);
    // The home page was there before the observer was set, so its first view is reported by hand.
    usage.screenView(QStringLiteral("library"));

    navigator.push(QStringLiteral("editor"), new QWidget);
    // Spent on the editor, so its leave event reads 10 ms. The library was left without the clock
    // moving and reads 0.
    clock.time += 10ms;
    navigator.pop();
    auto* dialog = new QDialog(&navigator);
    // The empty name makes the observer report "popup"; the page pushed without a name further
    // down is reported as "page".
    navigator.showPopup(QString(), dialog);
    clock.time += 7ms;
    dialog->reject();
    // Lets the navigator finish handling the closed dialog before the next page is pushed.
    QCoreApplication::processEvents();
    navigator.push(QString(), new QWidget);

    std::vector<std::string> events;
    for (const auto& event : usage.queue()) events.push_back(event.dump());
    // Each new view is preceded by the leave of the screen before it. The last page is still
    // showing, so it has no leave.
    EXPECT_EQ(events, (std::vector<std::string>{
                          R"({"t":"view","p":"library"})", R"({"t":"leave","p":"library","ms":0})",
                          R"({"t":"view","p":"editor"})", R"({"t":"leave","p":"editor","ms":10})",
                          R"({"t":"view","p":"library"})", R"({"t":"leave","p":"library","ms":0})",
                          R"({"t":"view","p":"popup"})", R"({"t":"leave","p":"popup","ms":7})",
                          R"({"t":"view","p":"library"})", R"({"t":"leave","p":"library","ms":0})",
                          R"({"t":"view","p":"page"})"}));
    // The home page and the unnamed page pushed last.
    EXPECT_EQ(navigator.routes().size(), 2U) << "the closed dialog left the routes";
}

}  // namespace
