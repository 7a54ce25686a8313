// The "AI Tools" panel of the studio window: sky and background controls writing the photo's
// edit as one kind of history step, the replacement swatches, automatic colour running in the
// real workers while the operator keeps editing, and the panel's pictures.
#include <QAccessible>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/l10n/tr.h"
#include "app/ui/panels/adjust_slider.h"
#include "app/ui/spinner.h"
#include "screenshot.h"
#include "smart_tools_fixture.h"

namespace {

// Each test starts with the folder open and the page shown. It selects a photo first and then
// calls openTools(), because control() and the helpers below search beneath the widget that
// tools() finds.
class SmartToolsPanelTest : public SmartToolsTest {
protected:
    void SetUp() override {
        // Tooltips, accessible names and history labels are compared with English literals, so the
        // language is fixed before the page is built.
        l10n::setVietnamese(false);
        writeThree();
        openFolder();
        showPage();
    }

    // Both sections give their reset button the same object name, so the lookup is narrowed to the
    // widget named "section-" plus the title, such as "section-Sky".
    QAbstractButton* resetOf(const char* section) const { return control("tool-section-reset", section); }
    QPushButton* autoColor() const { return control<QPushButton>("auto-color"); }
    // The panel's flag, the disabled button and the spinner have to agree. isVisible() also
    // depends on the ancestors being shown, so this can hold only while the page is on screen.
    bool autoColorRunning() const {
        return tools()->running() && !autoColor()->isEnabled() && autoColor()->findChild<Spinner*>()->isVisible();
    }
};

TEST_F(SmartToolsPanelTest, SkyChipsWriteTheirIndexAndTheSkyResetLeavesTheBackground) {
    const PhotoPtr photo = select("a.jpg");
    // The blur of 0.4 is there to catch a sky reset that clears too much; the 0.5 gives the reset
    // something to clear besides the chip's index.
    library().setAdjustments(*photo, Adjustments({.bgBlur = 0.4, .skyEnhance = 0.5}), "Edit");
    openTools();
    EXPECT_TRUE(control("sky-None")->isChecked());

    control("sky-Sunset")->click();
    EXPECT_EQ(photo->adjustments().fields().skyStyle, 2);
    EXPECT_TRUE(control("sky-Sunset")->isChecked());
    EXPECT_FALSE(control("sky-None")->isChecked());
    // A second click on the checked chip must not toggle it off: skyStyle stays 2 instead of
    // falling back to 0.
    control("sky-Sunset")->click();
    EXPECT_EQ(photo->adjustments().fields().skyStyle, 2) << "choosing the chosen one writes it again";

    resetOf("Sky")->click();
    EXPECT_EQ(photo->adjustments().fields().skyStyle, 0);
    EXPECT_EQ(photo->adjustments().fields().skyEnhance, 0.0);
    EXPECT_EQ(photo->adjustments().fields().bgBlur, 0.4) << "the background blur stays";
    EXPECT_TRUE(control("sky-None")->isChecked());
}

struct SwatchCase {
    const char* name;
    // Alpha sits in the top byte, so the four real colours start with 0xFF. A plain 0 stands for
    // no replacement, which is what "Original" writes.
    Argb value;
};

TEST_F(SmartToolsPanelTest, EachSwatchWritesItsColourAndAloneShowsChosen) {
    // "Original" comes last so that its 0 has to overwrite the colour written just before it; on a
    // fresh photo, clicking it first would prove nothing. "Black" is the dark grey 0xFF101010, not
    // pure black.
    const SwatchCase cases[] = {{"White", 0xFFFFFFFF},
                                {"Light grey", 0xFFE6E6E6},
                                {"Blue", 0xFF4A90D9},
                                {"Black", 0xFF101010},
                                {"Original", 0}};
    const PhotoPtr photo = select("a.jpg");
    openTools();
    for (const SwatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        QAbstractButton* swatch = control(QStringLiteral("background-") + c.name);
        ASSERT_TRUE(swatch);
        EXPECT_EQ(swatch->toolTip(), c.name);
        swatch->click();
        EXPECT_EQ(photo->adjustments().fields().bgColor, c.value);
        // The five values are distinct, so comparing each with the clicked one expects exactly one
        // checked swatch, and also catches a previous choice that stayed checked.
        for (const SwatchCase& other : cases) {
            QAbstractButton* shown = control(QStringLiteral("background-") + other.name);
            EXPECT_EQ(shown->isChecked(), other.value == c.value) << other.name;
            // Assistive technology reads this interface rather than the widget, so name and
            // checked state are verified here as well. Qt owns the interface, and the test must
            // not delete it.
            QAccessibleInterface* named = QAccessible::queryAccessibleInterface(shown);
            EXPECT_EQ(named->text(QAccessible::Name), other.name);
            EXPECT_EQ(bool(named->state().checked), other.value == c.value) << other.name;
        }
    }
}

TEST_F(SmartToolsPanelTest, TheBackgroundResetRemovesTheReplacementAndLeavesTheSky) {
    const PhotoPtr photo = select("a.jpg");
    // Every background and sky field gets a non-zero value, so a field the reset misses, or clears
    // wrongly, shows up. Designated initialisers must follow the declaration order of the fields,
    // which is why bgBokeh stands last.
    library().setAdjustments(*photo,
                             Adjustments({.bgBlur = 0.3,
                                          .bgLight = -0.2,
                                          .bgSaturation = 0.4,
                                          .bgColor = 0xFF4A90D9,
                                          .bgClean = 0.5,
                                          .bgBalance = 0.6,
                                          .skyEnhance = 0.7,
                                          .skyStyle = 3,
                                          .bgBokeh = 0.8}),
                             "Edit");
    openTools();
    EXPECT_TRUE(control("background-Blue")->isChecked());
    resetOf("Background enhancement")->click();
    const AdjustmentFields& f = photo->adjustments().fields();
    for (double v : {f.bgBlur, f.bgBokeh, f.bgLight, f.bgSaturation, f.bgClean, f.bgBalance}) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(f.bgColor, 0u);
    EXPECT_TRUE(control("background-Original")->isChecked());
    EXPECT_EQ(f.skyEnhance, 0.7);
    EXPECT_EQ(f.skyStyle, 3);
    // The sliders must follow the reset too, not only the stored fields. The readout is the field
    // in hundredths, so 0.7 reads "70".
    EXPECT_EQ(control<AdjustSlider>("background-bokeh")->readout(), "0");
    EXPECT_EQ(control<AdjustSlider>("sky-enhance")->readout(), "70");
}

TEST_F(SmartToolsPanelTest, EveryControlIsRecordedAsBackgroundAndEachSliderWritesItsField) {
    struct SliderCase {
        const char* key;
        // A pointer to member lets one loop read a different field for each slider.
        double AdjustmentFields::* field;
        // The value expected at the slider's left end: -1 for light and saturation, which work in
        // both directions, and 0 for the others.
        double min;
    };
    const SliderCase sliders[] = {
        {"sky-enhance", &AdjustmentFields::skyEnhance, 0},
        {"background-blur", &AdjustmentFields::bgBlur, 0},
        {"background-bokeh", &AdjustmentFields::bgBokeh, 0},
        {"background-light", &AdjustmentFields::bgLight, -1},
        {"background-saturation", &AdjustmentFields::bgSaturation, -1},
        {"background-clean", &AdjustmentFields::bgClean, 0},
        {"background-balance", &AdjustmentFields::bgBalance, 0},
    };
    const PhotoPtr photo = select("a.jpg");
    openTools();
    const std::size_t before = labels(*photo).size();
    for (const SliderCase& c : sliders) {
        SCOPED_TRACE(c.key);
        AdjustSlider* slider = control<AdjustSlider>(c.key);
        ASSERT_TRUE(slider);
        EXPECT_EQ(slider->minusButton(), nullptr) << "no colour track";
        // The maximum goes first because a slider signals only a changed value: one already
        // resting at its minimum of 0 would write nothing if set there first.
        slider->slider()->setValue(slider->slider()->maximum());
        EXPECT_EQ(photo->adjustments().fields().*c.field, 1.0);
        EXPECT_EQ(slider->readout(), "100");
        slider->slider()->setValue(slider->slider()->minimum());
        EXPECT_EQ(photo->adjustments().fields().*c.field, c.min);
    }
    control("sky-Dusk")->click();
    control("background-Black")->click();
    resetOf("Sky")->click();
    resetOf("Background enhancement")->click();
    const std::vector<QString> recorded = labels(*photo);
    // Without this check the loop below would pass on an empty range. Only growth is required, not
    // a particular number of steps.
    ASSERT_GT(recorded.size(), before);
    for (std::size_t i = before; i < recorded.size(); ++i) EXPECT_EQ(recorded[i], "Background") << i;
}

TEST_F(SmartToolsPanelTest, ALensBlurAloneMarksTheRailAndIsResetAsBackground) {
    const PhotoPtr photo = select("a.jpg");
    openTools();
    RailButton* button = find<StudioRail>("studio-rail")->buttonFor(StudioPanel::smart);
    EXPECT_FALSE(button->dot());
    // Bokeh is the only field changed, so the rail's dot and the panel's reset button must both
    // react to it alone.
    control<AdjustSlider>("background-bokeh")->slider()->setValue(5000);
    settle();
    EXPECT_GT(photo->adjustments().fields().bgBokeh, 0.0);
    EXPECT_TRUE(button->dot());
    QWidget* reset = find<QWidget>("panel-reset");
    ASSERT_TRUE(reset && reset->isVisible());
    QTest::mouseClick(reset, Qt::LeftButton);
    settle();
    // The reset for the whole panel records its own label, unlike the section resets, which are
    // recorded as "Background".
    EXPECT_EQ(labels(*photo).back(), "Reset background");
    EXPECT_EQ(photo->adjustments(), Adjustments());
    EXPECT_FALSE(button->dot());
}

TEST_F(SmartToolsPanelTest, ChipsAndSwatchesAnswerSpaceAndEnterFromTheKeyboard) {
    const PhotoPtr photo = select("a.jpg");
    openTools();
    struct KeyCase {
        const char* key;
        Qt::Key press;
        std::function<bool()> written;
    };
    // Each press has to change the current value, skyStyle from 0 to 3 to 4 and bgColor from 0 to
    // white to black, so no case can pass on what an earlier one left behind.
    const KeyCase cases[] = {
        {"sky-Dusk", Qt::Key_Space, [&] { return photo->adjustments().fields().skyStyle == 3; }},
        {"sky-Overcast", Qt::Key_Return, [&] { return photo->adjustments().fields().skyStyle == 4; }},
        {"background-White", Qt::Key_Space, [&] { return photo->adjustments().fields().bgColor == 0xFFFFFFFF; }},
        {"background-Black", Qt::Key_Enter, [&] { return photo->adjustments().fields().bgColor == 0xFF101010; }},
    };
    // A widget has keyboard focus only inside the active window; without this the hasFocus()
    // assertion below could fail.
    QApplication::setActiveWindow(page.get());
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        QAbstractButton* button = control(c.key);
        EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
        // Taken before setFocus(), as the picture the focused button must differ from.
        const QImage unfocused = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus());
        EXPECT_NE(button->grab().toImage(), unfocused) << "a ring shows where the keyboard is";
        QTest::keyClick(button, c.press);
        EXPECT_TRUE(c.written());
    }
}

// A dim, cool photo: automatic colour brightens and warms it.
cv::Mat dimAndCool() { return cv::Mat(400, 600, CV_8UC3, cv::Scalar(90, 60, 45)); }

TEST_F(SmartToolsPanelTest, AnEditMadeWhileAutoColorRunsSurvivesItsAnswer) {
    // The fill is in BGR order: blue 90 outweighs red 45 and all channels are far below 255, so a
    // correction should raise both exposure and temperature.
    writePhoto("dim.jpg", dimAndCool(), 50);
    // SetUp() opened the folder before this photo was written, so it is opened again to list it.
    openFolder();
    const PhotoPtr photo = select("dim.jpg");
    openTools();
    autoColor()->click();
    // Checked before any events are processed, so the answer cannot have been applied yet, however
    // fast the worker is.
    EXPECT_TRUE(autoColorRunning());
    // The answer comes through the event loop: these land while the job runs.
    control<AdjustSlider>("background-blur")->slider()->setValue(4000);
    // copyWith() starts from the photo's current adjustments, so the blur set just above is
    // carried along with the new saturation.
    library().setAdjustments(*photo, photo->adjustments().copyWith({.saturation = 0.25}), "Adjust");
    ASSERT_TRUE(eventually([&] { return !tools()->running(); }));
    EXPECT_TRUE(autoColor()->isEnabled());
    EXPECT_FALSE(autoColor()->findChild<Spinner*>()->isVisible());

    const AdjustmentFields& f = photo->adjustments().fields();
    // The answer is the last step, recorded after both edits. It therefore has to be merged into
    // the adjustments of that moment, not those the job started from.
    EXPECT_EQ(labels(*photo).back(), "Auto color");
    EXPECT_GT(f.exposure, 0.0) << "the answer landed";
    EXPECT_GT(f.temperature, 0.0);
    // The slider counts in ten-thousandths: 4000 becomes 0.4.
    EXPECT_EQ(f.bgBlur, 0.4) << "the panel's own edit stays";
    EXPECT_EQ(f.saturation, 0.25) << "the Adjust edit stays";
}

TEST_F(SmartToolsPanelTest, AutoColorLandsOnItsPhotoWhenAnotherIsPickedMeanwhile) {
    writePhoto("dim.jpg", dimAndCool(), 50);
    openFolder();
    const PhotoPtr started = select("dim.jpg");
    openTools();
    autoColor()->click();
    // Selects through the library directly, because the fixture's select() also runs the event
    // loop and could let the job finish before the running state is checked.
    library().select(folder / "a.jpg");
    const PhotoPtr other = library().selected();
    EXPECT_TRUE(autoColorRunning()) << "disabled until its run ends";
    ASSERT_TRUE(eventually([&] { return !tools()->running(); }));
    EXPECT_GT(started->adjustments().fields().exposure, 0.0);
    EXPECT_EQ(other->adjustments(), Adjustments());
    EXPECT_TRUE(autoColor()->isEnabled());
}

TEST_F(SmartToolsPanelTest, WithoutTheEngineAutoColorComesBackAndChangesNothing) {
    const PhotoPtr photo = select("a.jpg");
    library().setAdjustments(*photo, Adjustments({.bgBlur = 0.2}), "Edit");
    openTools();
    // The pool goes away after the panel has opened, so the click below finds no workers to take
    // its job.
    delete EngineWorkerPool::current();
    const std::vector<QString> before = labels(*photo);
    autoColor()->click();
    ASSERT_TRUE(eventually([&] { return autoColor()->isEnabled(); }));
    EXPECT_FALSE(tools()->running());
    EXPECT_EQ(photo->adjustments(), Adjustments({.bgBlur = 0.2}));
    // Equal histories show that the failed run left no step behind, not even one without effect.
    EXPECT_EQ(labels(*photo), before);
}

TEST_F(SmartToolsPanelTest, ANewSelectionComesInPlaceWithItsOwnCard) {
    const PhotoPtr a = select("a.jpg");
    library().setAdjustments(*a, Adjustments({.bgColor = 0xFF101010}), "Edit");
    openTools();
    SmartToolsPanel* panel = tools();
    EXPECT_TRUE(control("background-Black")->isChecked());
    const PhotoPtr b = select("b.jpg");
    EXPECT_EQ(tools(), panel) << "the body is kept";
    EXPECT_TRUE(control("background-Original")->isChecked());
    // The same chip now has to write to the new photo: b gets 2 while a keeps 0.
    control("sky-Sunset")->click();
    EXPECT_EQ(b->adjustments().fields().skyStyle, 2);
    EXPECT_EQ(a->adjustments().fields().skyStyle, 0);
    // select() ends by delivering deferred deletions, so a card replaced through deleteLater() is
    // already gone and not counted.
    EXPECT_EQ(panel->findChildren<AnalysisBanner*>().size(), 1u);
    // The undo bypasses the panel, so the chip can return to "None" only if the panel listens to
    // changes in the library.
    library().undo(*b);
    EXPECT_TRUE(control("sky-None")->isChecked()) << "the panel follows the library";
}

}  // namespace
