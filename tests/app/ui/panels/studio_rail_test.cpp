// The rail of panel buttons beside the canvas and the strip under it: the current panel, the
// dots of the panels that hold edits, the buttons the window offers, and their pictures.
#include "app/ui/panels/studio_rail.h"

#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "app/l10n/tr.h"
#include "panel_fixture.h"
#include "screenshot.h"

namespace {

// Builds a StudioRail with callbacks that record into the fixture, shows it on the fixture's
// screen and reads back which buttons carry the dot or the highlight. State reaches the rail only
// through refresh, which takes the current panel, the selected photo or null, and whether the
// panel is shown. Clicks go the other way, through the callbacks into `opened` and the counters.
// The vertical rail and the horizontal strip share the class but differ in buttons, tooltips and
// highlighting, so most tests choose one of them.
class StudioRailTest : public PanelTest {
protected:
    // The rail comes back without a parent; showOnScreen puts it in a layout, and the screen owns
    // it from then on. With `withSettings` false the settings callback is an empty function, which
    // the rail has to take as no settings button.
    StudioRail* makeRail(Qt::Orientation orientation, bool withSettings = true,
                         std::vector<StudioPanel> offered = {kStudioPanels.begin(), kStudioPanels.end()}) {
        StudioRail::Actions actions{
            .open = [this](StudioPanel panel) { opened.push_back(panel); },
            .shortcuts = [this] { ++shortcutsShown; },
            .help = [this] { ++helpShown; },
            .settings = withSettings ? std::function<void()>([this] { ++settingsShown; }) : nullptr,
        };
        return new StudioRail(orientation, std::move(offered), std::move(actions));
    }

    // The panels whose buttons show the dot, in rail order.
    static std::vector<StudioPanel> dotted(const StudioRail& rail) {
        // Walks kStudioPanels rather than the rail's children, so the result has a fixed order to
        // compare against. buttonFor gives null for a panel that was not offered, and such panels
        // are skipped.
        std::vector<StudioPanel> panels;
        for (StudioPanel panel : kStudioPanels)
            if (RailButton* button = rail.buttonFor(panel); button && button->dot()) panels.push_back(panel);
        return panels;
    }

    // Returns a list although one panel at most should stand out, so that a second highlight left
    // behind fails the comparison too.
    static std::vector<StudioPanel> current(const StudioRail& rail) {
        std::vector<StudioPanel> panels;
        for (StudioPanel panel : kStudioPanels)
            if (RailButton* button = rail.buttonFor(panel); button && button->current()) panels.push_back(panel);
        return panels;
    }

    // c.jpg with a lens blur and an exposure edit, a.jpg untouched.
    PhotoPtr editedPhoto() {
        const PhotoPtr photo = openThree();
        // Two panels' worth of edits: the exposure belongs to Adjust and the lens blur to AI Tools
        // (StudioPanel::smart), so two dots are expected.
        library().setAdjustments(*photo, Adjustments({.exposure = 0.4, .bgBokeh = 0.5}), "Adjust");
        return photo;
    }

    std::vector<StudioPanel> opened;
    int shortcutsShown = 0, helpShown = 0, settingsShown = 0;
};

TEST_F(StudioRailTest, TheDotsFollowTheSelectedPhotosEditsAndNoPhotoShowsNone) {
    const PhotoPtr photo = editedPhoto();
    StudioRail* rail = makeRail(Qt::Vertical);
    showOnScreen({64, 900}, Brightness::light, rail);

    // The current panel is the presets one, which has no edit here, so the dots can't be mistaken
    // for the highlight.
    rail->refresh(StudioPanel::looks, photo.get());
    EXPECT_EQ(dotted(*rail), (std::vector<StudioPanel>{StudioPanel::adjust, StudioPanel::smart}));
    rail->refresh(StudioPanel::looks, photoNamed("a.jpg").get());
    EXPECT_TRUE(dotted(*rail).empty()) << "an untouched photo";
    rail->refresh(StudioPanel::looks, nullptr);
    EXPECT_TRUE(dotted(*rail).empty()) << "no photo selected";

    // Marks the photo's pixels as changed and leaves its adjustments alone. The eraser's dot joins
    // the other two and stands between them, since that is its place in the rail.
    library().sourceChanged(*photo);
    rail->refresh(StudioPanel::looks, photo.get());
    EXPECT_EQ(dotted(*rail), (std::vector<StudioPanel>{StudioPanel::adjust, StudioPanel::eraser, StudioPanel::smart}))
        << "changed pixels are the eraser's";
}

TEST_F(StudioRailTest, TheRailHighlightsTheCurrentPanelAndATapOpensTheOneTapped) {
    StudioRail* rail = makeRail(Qt::Vertical);
    showOnScreen({64, 900}, Brightness::light, rail);
    // The last argument says the panel is hidden. The vertical rail highlights it all the same,
    // unlike the strip further down.
    rail->refresh(StudioPanel::crop, nullptr, false);
    EXPECT_EQ(current(*rail), std::vector<StudioPanel>{StudioPanel::crop}) << "the rail shows it whether or not the panel is";
    rail->refresh(StudioPanel::adjust, nullptr);
    EXPECT_EQ(current(*rail), std::vector<StudioPanel>{StudioPanel::adjust});

    // The click has to report the panel and nothing more. The highlight stays on Adjust until
    // somebody calls refresh, so the rail can't disagree with its owner about what is open.
    QTest::mouseClick(rail->buttonFor(StudioPanel::portrait), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<StudioPanel>{StudioPanel::portrait});
    EXPECT_EQ(current(*rail), std::vector<StudioPanel>{StudioPanel::adjust}) << "the window decides, by refreshing";

    QTest::mouseClick(rail->findChild<QAbstractButton*>("rail-help"), Qt::LeftButton);
    QTest::mouseClick(rail->findChild<QAbstractButton*>("rail-shortcuts"), Qt::LeftButton);
    QTest::mouseClick(rail->findChild<QAbstractButton*>("rail-settings"), Qt::LeftButton);
    // Comparing the three counters at once also catches a button wired to a neighbour's callback,
    // which would give a 2 or a 0.
    EXPECT_EQ(std::tuple(helpShown, shortcutsShown, settingsShown), std::tuple(1, 1, 1));
}

TEST_F(StudioRailTest, OnlyTheOfferedPanelsAndTheGivenSettingsHaveButtons) {
    StudioRail* rail = makeRail(Qt::Vertical, false, {StudioPanel::looks, StudioPanel::adjust, StudioPanel::camera});
    showOnScreen({64, 600}, Brightness::light, rail);
    EXPECT_NE(rail->buttonFor(StudioPanel::adjust), nullptr);
    EXPECT_EQ(rail->buttonFor(StudioPanel::liquify), nullptr);
    EXPECT_EQ(rail->findChild<QAbstractButton*>("rail-settings"), nullptr);
    // Liquify has no button on this rail. Refreshing with it must neither crash nor leave an
    // earlier highlight behind.
    rail->refresh(StudioPanel::liquify, nullptr);
    EXPECT_TRUE(current(*rail).empty()) << "a panel without a button leaves every button plain";
}

TEST_F(StudioRailTest, TheStripStandsOutTheCurrentPanelOnlyWhileItIsShown) {
    const PhotoPtr photo = editedPhoto();
    StudioRail* strip = makeRail(Qt::Horizontal);
    showOnScreen({900, 64}, Brightness::light, strip);
    EXPECT_EQ(strip->findChild<QAbstractButton*>("rail-help"), nullptr);
    EXPECT_EQ(strip->findChild<QAbstractButton*>("rail-settings"), nullptr);
    // The strip's buttons have no tooltip, while the vertical rail's show the full label, as the
    // Tab test checks.
    EXPECT_TRUE(strip->buttonFor(StudioPanel::adjust)->toolTip().isEmpty());

    strip->refresh(StudioPanel::smart, photo.get(), true);
    EXPECT_EQ(current(*strip), std::vector<StudioPanel>{StudioPanel::smart});
    // Same panel and photo as before, only hidden now, so the highlight goes and the dots must
    // not.
    strip->refresh(StudioPanel::smart, photo.get(), false);
    EXPECT_TRUE(current(*strip).empty());
    EXPECT_EQ(dotted(*strip), (std::vector<StudioPanel>{StudioPanel::adjust, StudioPanel::smart}))
        << "the dots stay while the panel is hidden";
}

TEST_F(StudioRailTest, AnUprightWheelMovesTheNarrowStripSideways) {
    StudioRail* strip = makeRail(Qt::Horizontal);
    // Far narrower than the thirteen buttons, which take 13 * 68 = 884 pixels in the strip's
    // pictures. That leaves 524 pixels to scroll, enough for the 240 below.
    showOnScreen({360, 64}, Brightness::light, strip);
    RailButton* booth = strip->buttonFor(StudioPanel::booth);
    const QPoint before = booth->mapTo(strip, QPoint());
    // The button's parent is the strip's content and that one's parent the viewport. The test
    // relies on this nesting; another layer in between would send the wheel to the wrong widget.
    QWidget* viewport = booth->parentWidget()->parentWidget();
    // An angle delta of -240 on the vertical axis is two notches of an ordinary wheel. The pixel
    // delta is null, so the strip has only the angle to go by and is expected to move 240 pixels
    // left.
    QWheelEvent wheel(QPointF(100, 30), viewport->mapToGlobal(QPointF(100, 30)), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_EQ(booth->mapTo(strip, QPoint()).x(), before.x() - 240);
}

TEST_F(StudioRailTest, EveryButtonIsReachedByTabAndNamedByItsLabel) {
    l10n::setVietnamese(false);
    StudioRail* rail = makeRail(Qt::Vertical);
    showOnScreen({64, 900}, Brightness::light, rail);
    // Without an active window QApplication::focusWidget() may be null, and the loop below
    // dereferences it.
    screen->activateWindow();
    rail->buttonFor(StudioPanel::looks)->setFocus(Qt::TabFocusReason);
    QStringList names;
    // Sixteen steps: thirteen panels, then settings, shortcuts and help. The name is read before
    // Tab is pressed, so the first one is the button focused above.
    for (int step = 0; step < 16; ++step) {
        names << QApplication::focusWidget()->accessibleName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(names, QStringList({"Presets", "Adjust", "AI Color Match", "Portrait", "Smart Eraser",
                                  "Clothing Beautify", "AI Tools", "ID Photo", "Liquify", "Crop", "History",
                                  "Tethered Capture", "Self-portrait Booth", "Settings", "Keyboard shortcuts", "Help"}));
    EXPECT_EQ(rail->buttonFor(StudioPanel::camera)->toolTip(), "Tethered Capture");

    // The key goes straight to the button, wherever the focus ended up, and shows that the
    // keyboard opens a panel as a click does.
    QTest::keyClick(rail->buttonFor(StudioPanel::crop), Qt::Key_Space);
    EXPECT_EQ(opened, std::vector<StudioPanel>{StudioPanel::crop});
}

// `name` is both the stem of the reference picture and the message when it differs.
struct RailPicture {
    const char* name;
    Qt::Orientation orientation;
    Brightness brightness;
    bool vietnamese;
};

TEST_F(StudioRailTest, TheRailAndTheStripInBothLanguagesAndBrightnesses) {
    testsupport::pinScreenshotFonts();
    const RailPicture pictures[] = {
        {"rail_light", Qt::Vertical, Brightness::light, false},
        {"rail_dark", Qt::Vertical, Brightness::dark, false},
        {"rail_vi", Qt::Vertical, Brightness::light, true},
        {"strip", Qt::Horizontal, Brightness::light, false},
        {"strip_dark", Qt::Horizontal, Brightness::dark, false},
        {"strip_vi", Qt::Horizontal, Brightness::light, true},
    };
    const PhotoPtr photo = editedPhoto();
    for (const RailPicture& picture : pictures) {
        l10n::setVietnamese(picture.vietnamese);
        // A new rail for each picture, built once the language is set. The one before is deleted
        // when showOnScreen replaces the screen.
        StudioRail* rail = makeRail(picture.orientation);
        // Refreshed before it shows: the highlight is there at once, without its animation.
        rail->refresh(StudioPanel::adjust, photo.get(), true);
        const bool vertical = picture.orientation == Qt::Vertical;
        // The window gives the rail its whole height.
        if (vertical) rail->setFixedHeight(900);
        // The strip gets 68 pixels for each of the thirteen panels, 884 in all, so its picture
        // holds all the buttons without scrolling.
        showOnScreen(vertical ? QSize(64, 900) : QSize(13 * 68, 64), picture.brightness, rail);
        EXPECT_TRUE(testsupport::matchesScreenshot(
            *rail, QStringLiteral("app/ui/panels/screenshots/%1.png").arg(picture.name)))
            << picture.name;
    }
    l10n::setVietnamese(false);
}

}  // namespace
