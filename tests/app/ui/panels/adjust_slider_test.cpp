// The adjustment slider, the panel section and the adjust and crop sections on their own,
// each change caught by the test in place of a panel.
#include "app/ui/panels/adjust_slider.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "app/l10n/tr.h"
#include "app/ui/panels/adjust_panel.h"
#include "app/ui/panels/crop_panel.h"
#include "app/ui/panels/outlined_icon_button.h"
#include "app/ui/panels/panel_section.h"
#include "panel_controls.h"

namespace {

// A slider in the theme whose every change is recorded.
struct SliderRig {
    // Any onChanged already in the options is replaced by the recorder, so a test sets the range,
    // format or step but never its own handler. The recorder captures this, so a rig must stay
    // where it was built: a copy or a move would leave the slider writing into the old object's
    // vector.
    explicit SliderRig(AdjustSlider::Options options) {
        l10n::setVietnamese(false);
        options.onChanged = [this](double value) { changes.push_back(value); };
        slider = host.hold(new AdjustSlider(std::move(options)));
    }
    QWidget* labelRow() const { return slider->findChild<QWidget*>("adjust-slider-label-row"); }

    // As a member the host exists before the constructor body runs, which is what lets that body
    // hand the new slider to it.
    ThemedHost host;
    AdjustSlider* slider;
    std::vector<double> changes;
};

// With no colours the slider takes its plain form, without step buttons. Tests that press minus or
// plus must therefore pass a colour ramp, whichever one it is.
AdjustSlider::Options range(double min, double max, std::vector<QColor> colors = {}) {
    return {.label = "Amount", .min = min, .max = max, .colors = std::move(colors)};
}

// 0.125 is exact in binary, so 12.5 is a true tie and must become 13, and -12.5 must become -13.
// -0.004 gives -0.4, which must read "0" without a minus sign. 1.4 lies outside the range and
// still reads 140, because the read-out shows the value and not the thumb.
TEST(AdjustSliderTest, TheReadOutIsTheValueTimesAHundredRoundedHalfAwayFromZero) {
    SliderRig rig(range(-1, 1));
    const struct {
        double value;
        const char* shown;
    } cases[] = {
        {-0.5, "-50"}, {0, "0"}, {0.125, "13"}, {-0.125, "-13"}, {-0.004, "0"}, {1.4, "140"}, {0.999, "100"},
    };
    for (const auto& c : cases) {
        rig.slider->setValue(c.value);
        EXPECT_EQ(rig.slider->readout(), c.shown) << c.value;
        // The label's text is checked beside readout(), so a right answer in a label that was not
        // refreshed still fails.
        EXPECT_EQ(rig.slider->findChild<QLabel*>("adjust-slider-readout")->text(), c.shown) << c.value;
    }
    EXPECT_TRUE(rig.changes.empty()) << "a value shown from the library is never written back";
}

TEST(AdjustSliderTest, AFormatThatGivesNoTextFallsBackToTheDefaultReadOut) {
    AdjustSlider::Options options = range(0, 1);
    // The formatter answers only above 0.5. 0.9 takes its text and 0.25 gets nullopt, which must
    // lead to the times-a-hundred form, "25", and not to an empty read-out.
    options.format = [](double value) -> std::optional<QString> {
        if (value > 0.5) return QStringLiteral("high");
        return std::nullopt;
    };
    SliderRig rig(std::move(options));
    rig.slider->setValue(0.9);
    EXPECT_EQ(rig.slider->readout(), "high");
    rig.slider->setValue(0.25);
    EXPECT_EQ(rig.slider->readout(), "25");
}

TEST(AdjustSliderTest, AValueOutOfRangeMovesOnlyTheThumbAndWritesNothing) {
    SliderRig rig(range(0, 1, AdjustSlider::amount(Qt::red)));
    QSlider* track = rig.slider->slider();
    // The expected thumb alternates between the two ends, so a call that failed to move it would
    // be caught by the next row. NaN compares false with both bounds and passes through an
    // ordinary clamp, so its place at the minimum has to be chosen on purpose.
    const struct {
        double stored;
        int thumb;
        const char* shown;
    } cases[] = {
        {1.4, track->maximum(), "140"},
        {-2, track->minimum(), "-200"},
        {std::numeric_limits<double>::infinity(), track->maximum(), "inf"},
        {std::numeric_limits<double>::quiet_NaN(), track->minimum(), "nan"},
    };
    for (const auto& c : cases) {
        rig.slider->setValue(c.stored);
        EXPECT_EQ(track->value(), c.thumb) << c.stored;
        EXPECT_EQ(rig.slider->readout(), c.shown) << c.stored;
    }
    EXPECT_TRUE(rig.changes.empty());

    // The operator's first move writes a value inside the range.
    rig.slider->setValue(1.4);
    // The default step here is (1 - 0) / 200 = 0.005, so the press aims at 1.395 and the clamp
    // brings it to 1.0. The press starts from the stored 1.4 and not from the thumb, which would
    // have given 0.995.
    QTest::mouseClick(rig.slider->minusButton(), Qt::LeftButton);
    ASSERT_EQ(rig.changes.size(), 1u);
    EXPECT_DOUBLE_EQ(rig.changes[0], 1.0) << "minus from 1.4 is clamped into the range";
}

TEST(AdjustSliderTest, MinusAndPlusStepAndStopAtTheEnds) {
    const struct {
        double min, max;
        std::optional<double> step;
        double value;
        double afterMinus, afterPlus;
        bool minusOn, plusOn;
    } cases[] = {
        {-1, 1, std::nullopt, 0.5, 0.49, 0.51, true, true},  // (max - min) / 200
        {-1, 1, std::nullopt, 1, 0.99, 1, true, false},
        {-1, 1, std::nullopt, -1, -1, -0.99, false, true},
        {-60, 60, 1.0, 59.5, 58.5, 60, true, true},
        {-60, 60, 1.0, -60, -60, -59, false, true},
    };
    for (const auto& c : cases) {
        // The hue ramp is there only to bring out the step buttons; its colours play no part in
        // the steps.
        AdjustSlider::Options options = range(c.min, c.max, AdjustSlider::hues(25, 60));
        options.step = c.step;
        SliderRig rig(std::move(options));
        rig.slider->setValue(c.value);
        EXPECT_EQ(rig.slider->minusButton()->isEnabled(), c.minusOn) << c.value;
        EXPECT_EQ(rig.slider->plusButton()->isEnabled(), c.plusOn) << c.value;
        // Nothing feeds the change back through setValue, so both presses start from c.value: from
        // 0.5 minus writes 0.49 and plus then writes 0.51, not 0.50. QAbstractButton::click() does
        // nothing on a disabled button, so a press at an end adds no entry.
        rig.slider->minusButton()->click();
        rig.slider->plusButton()->click();
        // A disabled button contributes no expected value, so its column in the table is not
        // compared. At value 1 the list is just 0.99; at 59.5 with step 1 it is 58.5 and then 60,
        // since 60.5 is clamped.
        const std::vector<double> expected = [&] {
            std::vector<double> presses;
            if (c.minusOn) presses.push_back(c.afterMinus);
            if (c.plusOn) presses.push_back(c.afterPlus);
            return presses;
        }();
        ASSERT_EQ(rig.changes.size(), expected.size()) << c.value;
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(rig.changes[i], expected[i], 1e-12) << c.value;
    }
}

// The object names carry the label, so two sliders with the same label in one window could not be
// told apart by this lookup.
TEST(AdjustSliderTest, TheStepButtonsAreFoundByTheirSlidersLabel) {
    SliderRig rig({.label = "Tint", .min = -1, .max = 1, .colors = AdjustSlider::amount(Qt::green)});
    EXPECT_EQ(rig.host.window().findChild<OutlinedIconButton*>("slider-minus-Tint"), rig.slider->minusButton());
    EXPECT_EQ(rig.host.window().findChild<OutlinedIconButton*>("slider-plus-Tint"), rig.slider->plusButton());
    SliderRig plain(range(-1, 1));
    EXPECT_EQ(plain.slider->minusButton(), nullptr) << "the plain form has no step buttons";
}

// The tick's share is (default - min) / (max - min): 30 in -60 to 60 gives 90 / 120 = 0.75. A
// default that sits on either end gets no tick, as the two rows for 0 to 1 show.
TEST(AdjustSliderTest, AColourTrackMarksTheDefaultOnlyInsideTheRange) {
    const struct {
        double min, max, defaultValue;
        std::optional<double> tickShare;
    } cases[] = {
        {-1, 1, 0, 0.5},
        {0, 1, 0, std::nullopt},
        {0, 1, 1, std::nullopt},
        {-60, 60, 30, 0.75},
    };
    for (const auto& c : cases) {
        SliderRig rig({.label = "Hue", .min = c.min, .max = c.max, .defaultValue = c.defaultValue,
                       .colors = AdjustSlider::hues(0, 30)});
        auto* track = qobject_cast<ColorTrackSlider*>(rig.slider->slider());
        ASSERT_NE(track, nullptr);
        ASSERT_EQ(track->defaultPosition().has_value(), c.tickShare.has_value()) << c.defaultValue;
        if (c.tickShare) {
            // The position is in the track's integer units, not in pixels or slider values, so the
            // share is scaled by maximum() and rounded.
            EXPECT_EQ(*track->defaultPosition(), std::lround(*c.tickShare * track->maximum()));
        }
    }
}

TEST(AdjustSliderTest, ATapOnTheTrackJumpsThereAndADragWritesEveryMove) {
    for (bool colorTrack : {false, true}) {
        SliderRig rig(range(-1, 1, colorTrack ? AdjustSlider::amount(Qt::blue) : std::vector<QColor>{}));
        QSlider* track = rig.slider->slider();
        // Share 0.9 of -1 to 1 is -1 + 0.9 * 2 = 0.8. The tolerance leaves room for rounding to
        // whole pixels and track units.
        panelinput::press(track, panelinput::trackPoint(track, 0.9));
        panelinput::release(track, panelinput::trackPoint(track, 0.9));
        ASSERT_EQ(rig.changes.size(), 1u) << "one tap, one change";
        EXPECT_NEAR(rig.changes[0], 0.8, 0.02) << "a tap moves the thumb where it lands, not a page";

        rig.changes.clear();
        panelinput::press(track, panelinput::trackPoint(track, 0.5));
        // The count after the press is the base for what follows, so the test does not depend on
        // how many changes the press itself makes. The three moves then write about 0.2, 0.4 and
        // 0.6.
        const std::size_t pressed = rig.changes.size();
        for (double share : {0.6, 0.7, 0.8}) panelinput::moveHeld(track, panelinput::trackPoint(track, share));
        ASSERT_EQ(rig.changes.size(), pressed + 3) << "each move is a change";
        panelinput::release(track, panelinput::trackPoint(track, 0.8));
        EXPECT_EQ(rig.changes.size(), pressed + 3) << "the release is none";
        EXPECT_NEAR(rig.changes[pressed], 0.2, 0.02);
        EXPECT_NEAR(rig.changes.back(), 0.6, 0.02);
    }
}

TEST(AdjustSliderTest, OnlyADoubleTapOnTheLabelRowRestoresTheDefault) {
    SliderRig rig({.label = "Exposure", .min = -3, .max = 3, .defaultValue = 0.5});
    // The value is moved away from the default first, so that restoring 0.5 is a real change.
    rig.slider->setValue(2);
    panelinput::doubleClick(rig.labelRow(), rig.labelRow()->rect().center());
    ASSERT_FALSE(rig.changes.empty());
    EXPECT_DOUBLE_EQ(rig.changes.back(), 0.5);

    rig.changes.clear();
    QSlider* track = rig.slider->slider();
    panelinput::doubleClick(track, panelinput::trackPoint(track, 0.25));
    ASSERT_FALSE(rig.changes.empty());
    // Share 0.25 of -3 to 3 is -1.5. Every change is checked, not only the last, so a default of
    // 0.5 written in between would fail too.
    for (double change : rig.changes) EXPECT_NEAR(change, -1.5, 0.05) << "a double tap on the track is a tap";
}

TEST(AdjustSliderTest, HueRampsRunThroughNineHuesAndWrapRoundZero) {
    const struct {
        double centre, spread, saturation, value;
        double firstHue;
    } cases[] = {
        {0, 30, 0.75, 0.9, 330},
        {25, 60, 0.6, 0.6, 325},
        {225, 30, 0.75, 0.9, 195},
    };
    for (const auto& c : cases) {
        const std::vector<QColor> colors = AdjustSlider::hues(c.centre, c.spread, c.saturation, c.value);
        ASSERT_EQ(colors.size(), 9u);
        for (int i = 0; i < 9; ++i) {
            // Nine colours span eight equal gaps from centre - spread to centre + spread. For
            // centre 0 and spread 30 the step is 7.5 degrees: 330, 337.5 and so on, reaching 360
            // at i = 4, which fmod turns into 0, and ending at 30.
            const double hue = std::fmod(c.firstHue + i * 2 * c.spread / 8, 360.0);
            EXPECT_NEAR(colors[i].hueF() * 360, hue, 0.5) << c.centre << " colour " << i;
            EXPECT_NEAR(colors[i].saturationF(), c.saturation, 0.01);
            EXPECT_NEAR(colors[i].valueF(), c.value, 0.01);
            EXPECT_EQ(colors[i].alpha(), 255);
        }
    }
    // The ramp has two stops, a fixed grey and the given colour. QColor built from a QRgb ignores
    // the alpha byte, so 0xFF8B4A2B and 0x8B4A2B are the same opaque colour.
    EXPECT_EQ(AdjustSlider::amount(QColor(0xFF8B4A2B)), (std::vector<QColor>{QColor(0x8A8A8A), QColor(0x8B4A2B)}));
}

TEST(PanelSectionTest, TheActionSitsInTheTitleRow) {
    ThemedHost host;
    auto* action = new QPushButton("Reset");
    auto* child = new QLabel("control");
    auto* section = new PanelSection("Light", action);
    section->add(child);
    host.hold(section);
    EXPECT_EQ(section->findChild<QLabel*>("panel-section-title")->text(), "Light");
    // geometry() is measured in the parent's coordinates, so the position checks below mean
    // something only while the action is a direct child of the section.
    EXPECT_EQ(action->parentWidget(), section);
    EXPECT_EQ(action->geometry().center().y(), section->findChild<QLabel*>("panel-section-title")->geometry().center().y());
    EXPECT_GT(child->geometry().top(), action->geometry().bottom());
    EXPECT_EQ(child->width(), section->width()) << "the controls take the full width";
}

// A section whose holder stores each change, as a panel does.
template <typename Section>
struct SectionRig {
    // The callback uses section, which is assigned only once hold() returns, so a section must not
    // report a change while it is being built. Nor may setAdjustments report one: the callback
    // calls it, and the two would recurse.
    explicit SectionRig(Adjustments start) : stored(std::move(start)) {
        l10n::setVietnamese(false);
        section = host.hold(new Section([this](Adjustments changed) {
            passed.push_back(changed);
            stored = changed;
            section->setAdjustments(stored);
        }));
        section->setAdjustments(stored);
    }
    template <typename T>
    T* find(const QString& key) const {
        // The template keyword is required because the type of section depends on a template
        // parameter. A key that matches nothing gives a null pointer.
        return section->template findChild<T*>(key);
    }

    ThemedHost host;
    Section* section;
    // What the section currently shows, while passed keeps each reported copy in order. Tests that
    // count presses read passed; tests that care about the end state read stored.
    Adjustments stored;
    std::vector<Adjustments> passed;
};

// Zero carries a plus sign, and 3.5 is shown in full although the slider ends at 3.
TEST(AdjustSectionTest, ExposureReadsInStopsWithItsSign) {
    SectionRig<AdjustPanel> rig(Adjustments({.exposure = -1.5}));
    const struct {
        double exposure;
        const char* shown;
    } cases[] = {{-1.5, "-1.50 EV"}, {0, "+0.00 EV"}, {0.25, "+0.25 EV"}, {3.5, "+3.50 EV"}};
    for (const auto& c : cases) {
        rig.section->setAdjustments(Adjustments({.exposure = c.exposure}));
        EXPECT_EQ(rig.find<AdjustSlider>("adjust-exposure")->readout(), c.shown);
    }
    EXPECT_TRUE(rig.passed.empty());
}

TEST(AdjustSectionTest, EachSliderWritesOnlyItsFieldOfTheAdjustmentsShown) {
    // Fields that belong to no slider in the table, the crop and the skin smoothing, are set on
    // purpose: a section that rebuilt the adjustments from its own sliders would lose them and
    // fail the comparison.
    const Adjustments start({.exposure = 0.4, .contrast = 0.1, .crop = CropRatio::r4x5, .skinSmooth = 0.3});
    const struct {
        const char* key;
        double AdjustmentFields::* field;
        double min, max;
        bool colorTrack;
    } cases[] = {
        {"adjust-exposure", &AdjustmentFields::exposure, -3, 3, false},
        {"adjust-contrast", &AdjustmentFields::contrast, -1, 1, false},
        {"adjust-highlights", &AdjustmentFields::highlights, -1, 1, false},
        {"adjust-shadows", &AdjustmentFields::shadows, -1, 1, false},
        {"adjust-temperature", &AdjustmentFields::temperature, -1, 1, true},
        {"adjust-tint", &AdjustmentFields::tint, -1, 1, true},
        {"adjust-vibrance", &AdjustmentFields::vibrance, -1, 1, true},
        {"adjust-saturation", &AdjustmentFields::saturation, -1, 1, true},
    };
    for (const auto& c : cases) {
        SectionRig<AdjustPanel> rig(start);
        auto* slider = rig.find<AdjustSlider>(c.key);
        ASSERT_NE(slider, nullptr) << c.key;
        slider->slider()->setValue(slider->slider()->maximum());
        ASSERT_EQ(rig.passed.size(), 1u) << c.key;
        // The expected value is the start with one field replaced through the member pointer, so
        // comparing whole objects also proves that the other fields were left alone.
        AdjustmentFields expected = start.fields();
        expected.*c.field = c.max;
        EXPECT_EQ(rig.passed[0], Adjustments(expected)) << c.key;

        ASSERT_EQ(slider->minusButton() != nullptr, c.colorTrack) << c.key;
        if (!c.colorTrack) continue;
        // This rig hands each change back to the section, so the press starts from the maximum
        // just written: 1 - 0.01 = 0.99.
        slider->minusButton()->click();
        EXPECT_NEAR(rig.stored.fields().*c.field, c.max - 0.01, 1e-12) << c.key << ": a press moves 0.01";
        // This is an integer division, which agrees with a rounded half share only while the
        // track's maximum is even.
        EXPECT_EQ(*qobject_cast<ColorTrackSlider*>(slider->slider())->defaultPosition(),
                  slider->slider()->maximum() / 2)
            << c.key << ": the tick marks 0 in the middle";
    }
}

TEST(AdjustSectionTest, ADoubleTapOnTheExposureLabelWritesZero) {
    SectionRig<AdjustPanel> rig(Adjustments({.exposure = 1.2, .tint = 0.3}));
    QWidget* row = rig.find<AdjustSlider>("adjust-exposure")->findChild<QWidget*>("adjust-slider-label-row");
    panelinput::doubleClick(row, row->rect().center());
    ASSERT_FALSE(rig.passed.empty());
    // The stored result is compared, not the number of calls, so a double tap may report more than
    // once as long as it ends at zero exposure with the tint kept.
    EXPECT_EQ(rig.stored, Adjustments({.tint = 0.3}));
}

// Exposure, skin smoothing, vignette and the RGB curve go back to their defaults in a single
// change, while the blue band, the crop ratio and the angle survive. A new adjustment field has to
// be put on one side or the other.
TEST(AdjustSectionTest, LightResetKeepsTheGeometryAndTheHslBandsOnly) {
    const Adjustments start({.exposure = 0.5,
                             .hsl = {{HslBand::blue, HslAdjust(10, 0.2, 0)}},
                             .crop = CropRatio::r4x5,
                             .skinSmooth = 0.4,
                             .angle = 3,
                             .vignette = -0.3,
                             .curveRgb = {0, 0.3, 0.5, 0.75, 1}});
    SectionRig<AdjustPanel> rig(start);
    rig.find<QPushButton>("adjust-light-reset")->click();
    ASSERT_EQ(rig.passed.size(), 1u);
    EXPECT_EQ(rig.stored, Adjustments({.hsl = {{HslBand::blue, HslAdjust(10, 0.2, 0)}}, .crop = CropRatio::r4x5,
                                       .angle = 3}));
}

// The start holds both a ratio and a frame, and the frame wins: even r3x4 is shown unchecked.
// Choosing r1x1 must drop the frame as well as set the ratio, which is why the result is compared
// with adjustments that hold the crop alone.
TEST(CropSectionTest, AFreeFrameSelectsNoRatioAndAChosenRatioClearsIt) {
    SectionRig<CropPanel> rig(Adjustments({.crop = CropRatio::r3x4, .frame = {0.1, 0.1, 0.5, 0.6}}));
    for (CropRatio crop : kCropRatios)
        EXPECT_FALSE(rig.find<QToolButton>("crop-ratio-" + QString::fromUtf8(name(crop).data()))->isChecked())
            << name(crop);
    rig.find<QToolButton>("crop-ratio-r1x1")->click();
    EXPECT_EQ(rig.stored, Adjustments({.crop = CropRatio::r1x1}));
    EXPECT_TRUE(rig.find<QToolButton>("crop-ratio-r1x1")->isChecked());
    EXPECT_FALSE(rig.find<QToolButton>("crop-ratio-r3x4")->isChecked());
}

TEST(CropSectionTest, ChoosingTheSelectedRatioPassesAnUnchangedCopy) {
    const Adjustments start({.exposure = 0.2, .crop = CropRatio::r16x9});
    SectionRig<CropPanel> rig(start);
    // A lone checkable button would toggle off here. The section must stay checked and still
    // report once, with a copy equal to the start.
    rig.find<QToolButton>("crop-ratio-r16x9")->click();
    ASSERT_EQ(rig.passed.size(), 1u);
    EXPECT_EQ(rig.passed[0], start);
    EXPECT_TRUE(rig.find<QToolButton>("crop-ratio-r16x9")->isChecked()) << "a press does not unselect it";
}

// Right adds a quarter turn and left takes one away, modulo 4, with the result kept in 0 to 3.
// Left from 0 must give 3, where C++'s % alone would leave -1. Stored values outside that span are
// accepted: -1 turned right gives 0, and 7 counts as 3, so left gives 2.
TEST(CropSectionTest, RotationWrapsRoundInQuarterTurns) {
    const struct {
        std::int64_t stored;
        const char* button;
        int presses;
        std::int64_t rotation;
    } cases[] = {
        {0, "crop-rotate-right", 4, 0}, {0, "crop-rotate-left", 1, 3}, {3, "crop-rotate-right", 1, 0},
        {2, "crop-rotate-left", 2, 0},  {-1, "crop-rotate-right", 1, 0}, {7, "crop-rotate-left", 1, 2},
    };
    for (const auto& c : cases) {
        SectionRig<CropPanel> rig(Adjustments({.rotation = c.stored}));
        // Repeated presses add up only because the rig shows each stored result again: 2 turned
        // left twice goes through 1 to 0.
        for (int i = 0; i < c.presses; ++i) rig.find<QAbstractButton>(c.button)->click();
        EXPECT_EQ(rig.stored.fields().rotation, c.rotation) << c.stored << " " << c.button << " x" << c.presses;
    }
}

TEST(CropSectionTest, TheFlipsInvertAndShowWhileOn) {
    SectionRig<CropPanel> rig(Adjustments({.flipV = true}));
    auto* horizontal = rig.find<OutlinedIconButton>("crop-flip-horizontal");
    auto* vertical = rig.find<OutlinedIconButton>("crop-flip-vertical");
    EXPECT_FALSE(horizontal->selected());
    EXPECT_TRUE(vertical->selected());
    // The second press must build on the first one's result. Had the section kept working from the
    // adjustments it was first given, the vertical press would write flipH back to false.
    horizontal->click();
    vertical->click();
    EXPECT_EQ(rig.stored, Adjustments({.flipH = true}));
    EXPECT_TRUE(horizontal->selected());
    EXPECT_FALSE(vertical->selected());
    // The English text relies on the rig switching Vietnamese off before it builds the section.
    EXPECT_EQ(horizontal->toolTip(), "Flip horizontal");
}

}  // namespace
