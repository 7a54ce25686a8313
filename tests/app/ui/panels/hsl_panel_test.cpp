// The HSL panel: the band chosen, the three shifts written into the photo's adjustments, the
// swatches' dots and the reset, alone and in pictures.
#include "app/ui/panels/hsl_panel.h"

#include <QAbstractButton>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/l10n/tr.h"
#include "app/ui/panels/adjust_slider.h"
#include "panel_host.h"

namespace {

using testpanels::PanelHost;

// Drives a colour panel through its child widgets and reads back the adjustments it writes, the
// sliders' read-outs and the swatches' state. A test builds a PanelHost from starting adjustments;
// host.panel is the panel under test and host.written collects its writes, so an empty list proves
// that showing or selecting changed nothing. Widgets are found by object name, and a slider is
// reached as the parent of its plus button. Orange is the band selected at the start, so a test
// that presses a slider without clicking a swatch first changes the orange entry. The constructor
// turns English on because the lookups use English slider labels.
class HslPanelTest : public testing::Test {
protected:
    HslPanelTest() { l10n::setVietnamese(false); }

    // Null when no child has that object name; callers use the result without testing it, so a
    // renamed swatch crashes the test instead of failing an expectation.
    static BandSwatch* swatch(PanelHost<HslPanel>& host, const char* band) {
        return host.panel->findChild<BandSwatch*>(QStringLiteral("hsl-swatch-") + QLatin1String(band));
    }
    static QAbstractButton* button(PanelHost<HslPanel>& host, const QString& key) {
        return host.panel->findChild<QAbstractButton*>(key);
    }
    // The slider by its label, found through its plus button.
    static AdjustSlider* slider(PanelHost<HslPanel>& host, const QString& label) {
        // The cast gives null unless the button's direct parent is an AdjustSlider, so a container
        // put between the two would break the slider lookups.
        return qobject_cast<AdjustSlider*>(button(host, QStringLiteral("slider-plus-") + label)->parentWidget());
    }
    static ColorTrackSlider* track(PanelHost<HslPanel>& host, const QString& label) {
        return qobject_cast<ColorTrackSlider*>(slider(host, label)->slider());
    }
};

TEST_F(HslPanelTest, OpensOnOrangeShowingItsShifts) {
    PanelHost<HslPanel> host(Adjustments({.hsl = {{HslBand::orange, HslAdjust(10, 0.2, -0.3)},
                                                   {HslBand::blue, HslAdjust(-5, 0, 0)}}}));
    EXPECT_EQ(host.panel->band(), HslBand::orange);
    for (HslBand band : kHslBands) {
        // swatch() takes a C string, so the text behind name(band) has to end in a null character.
        const BandSwatch* s = swatch(host, name(band).data());
        EXPECT_EQ(s->isSelected(), band == HslBand::orange) << name(band);
        EXPECT_EQ(s->toolTip(), label(band));
    }
    // Hue is shown in degrees as stored, while the other two are fractions shown times 100: 0.2
    // reads 20 and -0.3 reads -30.
    EXPECT_EQ(slider(host, "Hue")->readout(), "10°");
    EXPECT_EQ(slider(host, "Saturation")->readout(), "20");
    EXPECT_EQ(slider(host, "Luminance")->readout(), "-30");
    EXPECT_TRUE(host.written.empty()) << "showing the adjustments writes nothing";
}

TEST_F(HslPanelTest, ReadOutsRoundHalvesAwayFromZero) {
    struct Case {
        HslAdjust shift;
        QString hue, saturation;
    };
    // Saturation 0.125 is 12.5 on the scale of 100 and must read 13, as hue 12.5 does; rounding
    // halves to even would give 12. These halves are exact in binary, so no representation error
    // decides the result.
    const Case cases[] = {
        {{-12.5, -0.5, 0}, "-13°", "-50"},
        {{12.5, 0.125, 0}, "13°", "13"},
        {{0, 0, 0}, "0°", "0"},
        {{42, 1.4, 0}, "42°", "140"},  // stored outside the range: the read-out shows it as it is
    };
    PanelHost<HslPanel> host(Adjustments{});
    for (const Case& c : cases) {
        host.panel->setAdjustments(Adjustments({.hsl = {{HslBand::orange, c.shift}}}));
        EXPECT_EQ(slider(host, "Hue")->readout(), c.hue) << c.shift.hue();
        EXPECT_EQ(slider(host, "Saturation")->readout(), c.saturation) << c.shift.saturation();
    }
}

TEST_F(HslPanelTest, MinusAndPlusStepEachSliderWithinItsRange) {
    struct Case {
        QString slider;
        HslAdjust start;
        const char* key;
        HslAdjust written;
        bool minusEnabled, plusEnabled;  // after the press
    };
    // A press moves hue by 1 and the others by 0.01, and the result stops at the limit: 29.5 + 1
    // would be 30.5 but is written as 30, and -0.995 - 0.01 becomes -1. The button pointing past a
    // limit is disabled once the limit is reached, and moving off it, as from -30 to -29, leaves
    // both enabled.
    const Case cases[] = {
        {"Hue", {0, 0, 0}, "slider-plus-Hue", {1, 0, 0}, true, true},
        {"Hue", {29.5, 0, 0}, "slider-plus-Hue", {30, 0, 0}, true, false},
        {"Hue", {-30, 0, 0}, "slider-plus-Hue", {-29, 0, 0}, true, true},
        {"Saturation", {0, 0.5, 0}, "slider-minus-Saturation", {0, 0.49, 0}, true, true},
        {"Luminance", {0, 0, -0.995}, "slider-minus-Luminance", {0, 0, -1}, false, true},
    };
    for (const Case& c : cases) {
        PanelHost<HslPanel> host(Adjustments({.hsl = {{HslBand::orange, c.start}}}));
        button(host, c.key)->click();
        // One click gives exactly one write. The assertion also guards back(), which is undefined
        // on an empty vector.
        ASSERT_EQ(host.written.size(), 1u) << c.key;
        const HslAdjust shift = host.written.back().hslFor(HslBand::orange);
        // The steps are not exact in binary, so 0.5 - 0.01 is compared with a tolerance.
        EXPECT_NEAR(shift.hue(), c.written.hue(), 1e-9) << c.key;
        EXPECT_NEAR(shift.saturation(), c.written.saturation(), 1e-9) << c.key;
        EXPECT_NEAR(shift.luminance(), c.written.luminance(), 1e-9) << c.key;
        EXPECT_EQ(button(host, "slider-minus-" + c.slider)->isEnabled(), c.minusEnabled) << c.key;
        EXPECT_EQ(button(host, "slider-plus-" + c.slider)->isEnabled(), c.plusEnabled) << c.key;
    }
}

TEST_F(HslPanelTest, AChangeCopiesTheAdjustmentsShownLastAndTouchesOneBand) {
    PanelHost<HslPanel> host(Adjustments({.exposure = 0.2}));
    // Exposure differs from the 0.2 the panel was built with, so a write based on the first
    // adjustments would show.
    const Adjustments later({.exposure = 0.7,
                             .hsl = {{HslBand::orange, HslAdjust(4, 0.1, 0)}, {HslBand::aqua, HslAdjust(0, 0.3, 0)}},
                             .curveR = {0, 0.3, 0.5, 0.75, 1}});
    host.panel->setAdjustments(later);
    button(host, "slider-plus-Luminance")->click();
    ASSERT_EQ(host.written.size(), 1u);
    // The whole value is compared, not one field, so a write that drops something else fails too.
    // Luminance goes from 0 to 0.01, one step.
    EXPECT_EQ(host.written.back(), later.withHsl(HslBand::orange, HslAdjust(4, 0.1, 0.01)))
        << "exposure, the curve and the aqua band come from the adjustments shown last";
}

TEST_F(HslPanelTest, ADoubleClickOnTheLabelRowRestoresZero) {
    PanelHost<HslPanel> host(Adjustments({.hsl = {{HslBand::orange, HslAdjust(12, 0.4, 0)}}}));
    // The point lies near the slider's top left corner, where the label row is expected; childAt
    // returns null if no child is there.
    QWidget* row = slider(host, "Hue")->childAt(4, 8);
    ASSERT_NE(row, nullptr);
    testpanels::doubleClick(row, QPointF(2, 2));
    // The number of writes a double click causes is left open; the last one counts.
    ASSERT_FALSE(host.written.empty());
    EXPECT_EQ(host.written.back().hslFor(HslBand::orange), HslAdjust(0, 0.4, 0));
}

TEST_F(HslPanelTest, TheSwatchDotFollowsTheShiftsNotTheEntry) {
    struct Case {
        const char* what;
        HslMap hsl;
        bool dot;
    };
    // Green gets its dot from a value other than zero, whichever shift it is in, so the entry of
    // three zeros must look like no entry. Red has no shift in these cases and shows that the dot
    // stays with its own band.
    const Case cases[] = {
        {"no entry", {}, false},
        {"an entry of three zeros", {{HslBand::green, HslAdjust(0, 0, 0)}}, false},
        {"a hue shift", {{HslBand::green, HslAdjust(-1, 0, 0)}}, true},
        {"a luminance shift", {{HslBand::green, HslAdjust(0, 0, 0.01)}}, true},
    };
    PanelHost<HslPanel> host(Adjustments{});
    for (const Case& c : cases) {
        host.panel->setAdjustments(Adjustments({.hsl = c.hsl}));
        EXPECT_EQ(swatch(host, "green")->isShifted(), c.dot) << c.what;
        EXPECT_FALSE(swatch(host, "red")->isShifted()) << c.what;
    }
}

TEST_F(HslPanelTest, ShiftsDoubleClickedBackToZeroKeepAnEntryWithoutADot) {
    PanelHost<HslPanel> host(Adjustments({.hsl = {{HslBand::orange, HslAdjust(5, 0, 0)}}}));
    testpanels::doubleClick(slider(host, "Hue")->childAt(4, 8), QPointF(2, 2));
    // The entry survives with its shifts at zero, so code that asks whether a band is changed has
    // to look at the values and not at the key.
    EXPECT_EQ(host.written.back().fields().hsl.count(HslBand::orange), 1u);
    EXPECT_FALSE(swatch(host, "orange")->isShifted());
}

TEST_F(HslPanelTest, ATapOnASwatchSelectsItsBandAndWritesNothing) {
    PanelHost<HslPanel> host(Adjustments({.hsl = {{HslBand::blue, HslAdjust(-8, 0.25, 0.5)}}}));
    swatch(host, "blue")->click();
    EXPECT_EQ(host.panel->band(), HslBand::blue);
    EXPECT_TRUE(swatch(host, "blue")->isSelected());
    EXPECT_FALSE(swatch(host, "orange")->isSelected());
    EXPECT_EQ(slider(host, "Hue")->readout(), "-8°");
    EXPECT_EQ(slider(host, "Luminance")->readout(), "50");
    EXPECT_TRUE(host.written.empty());
}

TEST_F(HslPanelTest, TheTracksShowTheBandsColours) {
    PanelHost<HslPanel> host(Adjustments{});
    swatch(host, "red")->click();
    const std::vector<QColor>& hue = track(host, "Hue")->colors();
    ASSERT_EQ(hue.size(), 9u);
    // Nine stops 7.5 degrees apart cover 30 degrees to each side of red's hue of 0. The ones below
    // zero are wrapped by adding 360, so -30 is expected as 330 and -7.5 as 352.5.
    const double hues[] = {330, 337.5, 345, 352.5, 0, 7.5, 15, 22.5, 30};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(hue[i].hsvHueF() * 360, hues[i], 0.1) << "the Red hue track wraps round 0, colour " << i;
        EXPECT_NEAR(hue[i].hsvSaturationF(), 0.75, 0.01);
        EXPECT_NEAR(hue[i].valueF(), 0.9, 0.01);
    }
    swatch(host, "blue")->click();
    const QColor blue = HslPanel::swatchColor(HslBand::blue);
    EXPECT_NEAR(blue.hsvHueF() * 360, 225, 0.1);
    const std::vector<QColor> saturation = track(host, "Saturation")->colors();
    ASSERT_EQ(saturation.size(), 2u);
    // The unsaturated end is an opaque grey of 138 in each channel, as QRgb holds alpha, red,
    // green and blue in that order.
    EXPECT_EQ(saturation[0].rgba(), 0xFF8A8A8Au);
    EXPECT_EQ(saturation[1], blue);
    const std::vector<QColor> luminance = track(host, "Luminance")->colors();
    ASSERT_EQ(luminance.size(), 3u);
    EXPECT_NEAR(luminance[0].valueF(), 0.3, 0.01);
    // The band's own colour is the middle stop, between a dark one of value 0.3 and a pale one of
    // saturation 0.25 at full value.
    EXPECT_EQ(luminance[1], blue);
    EXPECT_NEAR(luminance[2].hsvSaturationF(), 0.25, 0.01);
    EXPECT_NEAR(luminance[2].valueF(), 1.0, 0.01);
}

TEST_F(HslPanelTest, ResetAllEmptiesTheBandMapAndKeepsTheBand) {
    PanelHost<HslPanel> host(Adjustments({.exposure = 0.4, .hsl = {{HslBand::blue, HslAdjust(10, 0.5, 0)}}}));
    // Purple is neither the starting band nor the one with shifts, so a reset that went back to
    // orange or jumped to blue would be noticed.
    swatch(host, "purple")->click();
    host.panel->findChild<QPushButton*>("hsl-reset-all")->click();
    ASSERT_EQ(host.written.size(), 1u);
    // The expected value has no band entries, unlike the result of double clicking a slider back
    // to zero, which keeps one.
    EXPECT_EQ(host.written.back(), Adjustments({.exposure = 0.4}));
    EXPECT_EQ(host.panel->band(), HslBand::purple);
    for (HslBand band : kHslBands) EXPECT_FALSE(swatch(host, name(band).data())->isShifted()) << name(band);
}

TEST_F(HslPanelTest, TheBandStaysWhenAnotherPhotosAdjustmentsAreShown) {
    PanelHost<HslPanel> host(Adjustments({.hsl = {{HslBand::green, HslAdjust(3, 0, 0)}}}));
    swatch(host, "green")->click();
    // The selection belongs to the panel and not to the adjustments, so new ones refresh the
    // read-out from 3 to -20 and leave green chosen.
    host.panel->setAdjustments(Adjustments({.hsl = {{HslBand::green, HslAdjust(-20, 0, 0)}}}));
    EXPECT_EQ(host.panel->band(), HslBand::green);
    EXPECT_EQ(slider(host, "Hue")->readout(), "-20°");
}

TEST_F(HslPanelTest, EveryControlIsReachedByTabNamedAndShowsItsFocus) {
    // These shifts are inside their ranges, which keeps the minus and plus buttons enabled; a
    // disabled button cannot take the focus.
    PanelHost<HslPanel> host(Adjustments({.hsl = {{HslBand::orange, HslAdjust(3, 0.2, -0.2)}}}));
    const std::vector<QWidget*> stops = testpanels::tabStops(host.panel);
    // Eight swatches, "Reset all", and minus, track and plus of three sliders.
    EXPECT_EQ(stops.size(), 8u + 1u + 9u);
    for (QWidget* stop : stops) {
        EXPECT_FALSE(stop->accessibleName().isEmpty()) << stop->metaObject()->className();
        // The focus is dropped first so that the earlier picture shows the control without it,
        // even if the control already had it.
        stop->clearFocus();
        const QImage before = stop->grab().toImage();
        stop->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_NE(stop->grab().toImage(), before) << stop->accessibleName().toStdString() << " shows no focus";
    }
}

}  // namespace
