/*
 * Puts the kiosk's buttons, logo, layout and side panel into a small window themed with one of the
 * skins, then compares their sizes, colours and callbacks with what that skin asks for. Looks are
 * checked by grabbing a widget into an image and reading single pixels at points away from text
 * and corners. The classic skin is mostly the plain case, and Velmoor the one with hard shadows
 * and fills of its own.
 */
#include "app/kiosk/screens/kiosk_buttons.h"

#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

#include "app/kiosk/kiosk_theme.h"
#include "app/kiosk/screens/kiosk_elements.h"
#include "app/ui/theme/studio_theme.h"
#include "tests/app/support/print_qstring.h"

namespace {

// A screen in a skin's theme, holding the element under test.
struct Screen {
    explicit Screen(const KioskTheme& theme) {
        // The theme goes onto the window before it holds any element, so elements find it when
        // they are added.
        StudioTheme::install(&top, theme.screens());
        auto* box = new QVBoxLayout(&top);
        box->setContentsMargins(20, 20, 20, 20);
    }
    template <typename Element>
    Element* hold(Element* element) {
        // The layout gives the element to `top` as its child, so a test passes it in with `new`
        // and doesn't delete it.
        top.layout()->addWidget(element);
        top.show();
        return element;
    }
    QImage picture(QWidget* element) const { return element->grab().toImage(); }
    QWidget top;
};

// `rgb()` gives the colour with full alpha, so comparisons look at red, green and blue and ignore
// transparency.
QRgb rgbAt(const QImage& image, QPoint point) { return image.pixelColor(point).rgb(); }

TEST(KioskButtons, PrimaryLabelIsLargerFromEightyEightHigh) {
    struct Case {
        int height;
        int label;
    };
    // 87 and 88 stand on either side of the step from 24 to 28.
    for (const Case& c : {Case{64, 24}, Case{80, 24}, Case{87, 24}, Case{88, 28}, Case{120, 28}}) {
        EXPECT_EQ(KioskPrimaryButton::labelSize(c.height), c.label) << c.height;
        Screen screen(KioskTheme::classic());
        // The empty callback matters: a null one would make a disabled button.
        auto* button = screen.hold(new KioskPrimaryButton(QStringLiteral("Start"), [] {}, Icon::photoCamera, c.height));
        EXPECT_GE(button->height(), c.height) << c.height;
        EXPECT_TRUE(button->styleSheet().contains(QStringLiteral("font-size: %1px").arg(c.label))) << c.height;
    }
}

TEST(KioskButtons, WithoutACallbackAButtonIsDisabledAndGreyed) {
    struct Case {
        const KioskTheme* theme;
        QColor fill;  // of a disabled primary button
    };
    // The disabled fill is the theme's line colour in the classic skin, while Velmoor names a
    // button fill of its own.
    for (const Case& c : {Case{&KioskTheme::classic(), KioskTheme::classic().screens().colors.line},
                          Case{&KioskTheme::velmoor(), *KioskTheme::velmoor().skin.buttonFill}}) {
        SCOPED_TRACE(c.theme->id.toStdString());
        Screen screen(*c.theme);
        int pressed = 0;
        auto* off = screen.hold(new KioskPrimaryButton(QStringLiteral("Starting…"), nullptr, std::nullopt, 80));
        auto* on = screen.hold(new KioskPrimaryButton(QStringLiteral("Start"), [&] { ++pressed; }, std::nullopt, 80));
        EXPECT_FALSE(off->isEnabled());
        // A click on a disabled button does nothing in Qt, so the count of 1 below comes from `on`
        // alone.
        off->click();
        on->click();
        EXPECT_EQ(pressed, 1);
        // Close to the left edge and a quarter of the way down, which misses both the centred
        // label and the rounded corners.
        const QPoint inside(6, off->height() / 4);
        EXPECT_EQ(rgbAt(screen.picture(off), inside), c.fill.rgb());
        EXPECT_EQ(rgbAt(screen.picture(on), inside), screen.top.palette().color(QPalette::Highlight).rgb());
        // A later callback enables it.
        off->setPress([&] { pressed += 10; });
        off->click();
        // The new callback adds 10 to the earlier 1, so 11 shows that it ran exactly once and that
        // the other button's did not run again.
        EXPECT_EQ(pressed, 11);
    }
}

TEST(KioskButtons, ControlsCarryTheirNameAndTakeTabFocus) {
    Screen screen(KioskTheme::classic());
    auto* primary = screen.hold(new KioskPrimaryButton(QStringLiteral("Start"), [] {}, std::nullopt, 80));
    auto* secondary = screen.hold(new KioskSecondaryButton(QStringLiteral("Not me, go back"), [] {}, std::nullopt, 64));
    for (KioskButton* button : {static_cast<KioskButton*>(primary), static_cast<KioskButton*>(secondary)}) {
        // The Tab key can reach the button, but a tap doesn't move the focus to it.
        EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
        EXPECT_EQ(button->accessibleName(), button->text());
    }
    // A new label has to reach the accessible name as well, or a screen reader would go on
    // announcing the old one.
    primary->setLabel(QStringLiteral("Continue shooting"));
    EXPECT_EQ(primary->accessibleName(), "Continue shooting");
}

// Under the Velmoor skin the button stands on a hard shadow right of and below its face;
// the classic skin has none.
TEST(KioskButtons, LiftedLookCastsAHardShadowInTheSkinsInk) {
    const QColor ink = *KioskTheme::velmoor().skin.ink;
    // These buttons use 0.8 of the skin's lift offset, not the full one.
    const QPointF offset = 0.8 * KioskTheme::velmoor().skin.liftOffset;
    {
        Screen screen(KioskTheme::velmoor());
        auto* primary = screen.hold(new KioskPrimaryButton(QStringLiteral("Start"), [] {}, std::nullopt, 80));
        auto* secondary = screen.hold(new KioskSecondaryButton(QStringLiteral("Back"), [] {}, std::nullopt, 64));
        ASSERT_TRUE(kioskLift(primary));
        EXPECT_EQ(kioskLift(primary)->offset, offset);
        for (QWidget* button : {static_cast<QWidget*>(primary), static_cast<QWidget*>(secondary)}) {
            const QImage picture = screen.picture(button);
            // Under the face's lower edge, in the middle: the shadow.
            EXPECT_EQ(rgbAt(picture, QPoint(picture.width() / 2, picture.height() - 2)), ink.rgb());
        }
        // The secondary button's border takes the ink too.
        EXPECT_EQ(rgbAt(screen.picture(secondary), QPoint(secondary->width() / 2, 1)), ink.rgb());
    }
    {
        Screen screen(KioskTheme::classic());
        auto* primary = screen.hold(new KioskPrimaryButton(QStringLiteral("Start"), [] {}, std::nullopt, 80));
        EXPECT_FALSE(kioskLift(primary));
        const QImage picture = screen.picture(primary);
        // The same point as in the Velmoor case, 2 above the bottom edge. Without a shadow the
        // face reaches down to it, so it has the accent colour.
        EXPECT_EQ(rgbAt(picture, QPoint(picture.width() / 2, picture.height() - 2)),
                  StudioTheme::colors(primary).accent.rgb());
    }
}

TEST(KioskButtons, LiftStandsAnyButtonOnItsShadow) {
    struct Case {
        const KioskTheme* theme;
        bool shadow;
    };
    for (const Case& c : {Case{&KioskTheme::velmoor(), true}, Case{&KioskTheme::classic(), false}}) {
        SCOPED_TRACE(c.theme->id.toStdString());
        Screen screen(*c.theme);
        // A bare widget with a filled background stands for a button, which shows that the lift
        // needs nothing from the kiosk's own button classes.
        auto* pill = new QWidget;
        pill->setFixedSize(160, 46);
        pill->setAutoFillBackground(true);
        auto* lift = screen.hold(new KioskLift(pill, 999));
        // The shadow needs room of its own, so the size hint grows from 160 x 46 to 164 x 50 under
        // Velmoor and stays as it is in the classic skin.
        const QSize room = c.shadow ? QSize(4, 4) : QSize(0, 0);
        EXPECT_EQ(lift->sizeHint(), QSize(160, 46) + room);
        const QImage picture = screen.picture(lift);
        // Row 48 lies in the shadow's strip, from 46 to 50. In the classic skin it is outside the
        // picture, which is why that branch checks the height and leaves this colour alone.
        const QColor below = picture.pixelColor(80, 48);
        if (c.shadow)
            EXPECT_EQ(below.rgb(), KioskTheme::velmoor().skin.ink->rgb());
        else
            EXPECT_EQ(picture.height(), 46);
    }
}

TEST(KioskButtons, LogoCallsOnlyWhenHeldDown) {
    // Shortens the hold that the logo waits for, so the test needn't sit through the platform's
    // usual delay. The setting applies to the whole application.
    QGuiApplication::styleHints()->setMousePressAndHoldInterval(50);
    Screen screen(KioskTheme::classic());
    int tapped = 0;
    int held = 0;
    auto* tap = screen.hold(new KioskLogo([&] { ++tapped; }));
    auto* hold = screen.hold(new KioskLogo([&] { ++held; }));
    EXPECT_EQ(tap->objectName(), "kiosk-logo");
    QTest::mousePress(tap, Qt::LeftButton);
    QTest::mouseRelease(tap, Qt::LeftButton);
    QTest::mousePress(hold, Qt::LeftButton);
    // The hold began after the tap: had the tap left its wait running, it would have ended first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held > 0; }));
    QTest::mouseRelease(hold, Qt::LeftButton);
    // Checked after the release, so letting go doesn't call a second time.
    EXPECT_EQ(held, 1);
    EXPECT_EQ(tapped, 0);
}

TEST(KioskLayoutTest, BuildsTheArrangementItsSpaceAsksFor) {
    struct Case {
        QSize size;
        bool portrait;
    };
    int built = 0;
    KioskLayout layout(
        [&] {
            ++built;
            return new QLabel(QStringLiteral("landscape"));
        },
        [&] {
            ++built;
            return new QLabel(QStringLiteral("portrait"));
        });
    layout.show();
    int expected = 0;
    // Starts as the opposite of the first case, so the first build counts as a turn. `expected`
    // then runs 1, 1, 2, 2, 3 over the five sizes.
    bool last = true;
    // The turn comes above a height of 1.1 widths: 1280 * 1.1 = 1408 is still landscape, and 1409
    // is portrait.
    for (const Case& c : {Case{{1280, 800}, false}, Case{{1280, 1408}, false}, Case{{1280, 1409}, true},
                          Case{{1080, 1920}, true}, Case{{1280, 800}, false}}) {
        layout.resize(c.size);
        QCoreApplication::processEvents();
        if (c.portrait != last || expected == 0) ++expected;
        last = c.portrait;
        EXPECT_EQ(layout.portrait(), c.portrait) << c.size.width() << " x " << c.size.height();
        // Fetched anew in each round, because a turn puts another widget in place of the last one.
        auto* shown = qobject_cast<QLabel*>(layout.arrangement());
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->text(), c.portrait ? "portrait" : "landscape");
        EXPECT_TRUE(shown->isVisible());
        // Only a turn builds anew.
        EXPECT_EQ(built, expected);
    }
}

TEST(KioskSidePanelTest, IsAsWideAsAskedInThePanelColour) {
    Screen screen(KioskTheme::classic());
    auto* content = new QLabel(QStringLiteral("Mock"));
    auto* panel = new KioskSidePanel(500, content);
    // A known height gives a known middle: 500 x 300 puts the content's centre at (250, 150).
    // QRect rounds a centre to whole pixels, hence the tolerance of 1 below.
    panel->setFixedHeight(300);
    screen.hold(panel);
    EXPECT_EQ(panel->width(), 500);
    const QImage picture = screen.picture(panel);
    EXPECT_EQ(rgbAt(picture, QPoint(4, 4)), StudioTheme::colors(panel).panel.rgb());
    EXPECT_NEAR(content->geometry().center().x(), 250, 1);
    EXPECT_NEAR(content->geometry().center().y(), 150, 1);
}

}  // namespace
