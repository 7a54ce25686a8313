// The Portrait panel in the studio window: subject presets, the reset of every portrait edit,
// the sections' resets, the skin finish and the hair sliders, one history step per drag, the
// rail's dot; and the viewer staying live over the slow retouched preview of a drag.
#include <QKeyEvent>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

#include "app/engine/editor_engine.h"
#include "app/engine/worker_state.h"
#include "app/l10n/tr.h"
#include "app/ui/panels/adjust_slider.h"
#include "app/ui/panels/analysis_banner.h"
#include "app/ui/panels/outlined_icon_button.h"
#include "app/ui/panels/portrait_panel.h"
#include "app/ui/panels/portrait_retouch.h"
#include "app/ui/panels/studio_rail.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/studio_canvas.h"
#include "app/ui/studio/tool_section.h"
#include "screenshot.h"
#include "studio_fixture.h"
#include "tests/app/engine/ai/portrait_fixture.h"
#include "tests/app/ui/panels/panel_controls.h"

namespace {

using Field = double AdjustmentFields::*;

// Every portrait amount of the edit, each at a value of its own.
const std::vector<Field> kPortraitAmounts = {
    &AdjustmentFields::skinSmooth,  &AdjustmentFields::blemish,     &AdjustmentFields::shine,
    &AdjustmentFields::evenTone,    &AdjustmentFields::eyeBags,     &AdjustmentFields::foreheadWrinkle,
    &AdjustmentFields::eyeWrinkle,  &AdjustmentFields::nasolabial,  &AdjustmentFields::eyeBrighten,
    &AdjustmentFields::faceSlim,    &AdjustmentFields::teethWhiten, &AdjustmentFields::eyeWhiten,
    &AdjustmentFields::eyeEnlarge,  &AdjustmentFields::redEye,      &AdjustmentFields::skinUnify,
    &AdjustmentFields::skinWhiten,  &AdjustmentFields::hairHue,     &AdjustmentFields::hairSaturation,
    &AdjustmentFields::hairGloss,   &AdjustmentFields::noseSlim,    &AdjustmentFields::cheekPlump,
    &AdjustmentFields::smile,       &AdjustmentFields::doubleChin,  &AdjustmentFields::neckLines,
    &AdjustmentFields::lipLines,    &AdjustmentFields::stubble,     &AdjustmentFields::tattoo,
    &AdjustmentFields::lipstick,    &AdjustmentFields::blush,       &AdjustmentFields::irisHue,
    &AdjustmentFields::irisBright,  &AdjustmentFields::whiteHair,   &AdjustmentFields::skinTextureAmount,
    &AdjustmentFields::catchlight,  &AdjustmentFields::eyebrows,    &AdjustmentFields::eyeliner,
    &AdjustmentFields::eyeshadow,   &AdjustmentFields::contour,
};

// A photo with every portrait edit made, chosen make-up colours, picked faces and edits of
// other panels.
AdjustmentFields everyPortraitEdit() {
    // The amounts run from 0.11 upward in steps of 0.01. As no two are equal and none is 0, a
    // field that was swapped, skipped or wrongly cleared shows up in a comparison of the whole
    // edit.
    AdjustmentFields f;
    double value = 0.11;
    for (Field field : kPortraitAmounts) {
        f.*field = value;
        value += 0.01;
    }
    // Texture retention is kept out of the list because its neutral value is 0.5, not 0; 0.2 is
    // therefore an edit that a reset must undo.
    f.textureKeep = 0.2;
    f.skinTexture = 2;
    // The two colours and the picked faces are choices that a portrait reset leaves alone,
    // although it clears the amounts they go with.
    f.lipstickColor = 0xFF112233;
    f.eyeshadowColor = 0xFF445566;
    f.faces = {0.3, 0.4};
    // From here on the fields belong to other panels, so neither a preset nor a reset of this
    // panel may touch them.
    f.exposure = 0.5;
    f.crop = CropRatio::r4x5;
    f.bgBlur = 0.3;
    f.clothSmooth = 0.2;
    return f;
}

class PortraitTest : public StudioTest {
protected:
    PortraitTest() { l10n::setVietnamese(false); }

    // Processing events alone can leave widgets that were passed to deleteLater() alive, and
    // findChild() would still find them. Sending the deferred deletes makes the widget tree match
    // what is on screen.
    static void settle() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The window on a.jpg with the Portrait panel open.
    PhotoPtr openPortrait(const Adjustments& edit = Adjustments()) {
        // The photo is selected and edited before the rail button is tapped, so the panel is built
        // on the final state of the photo.
        writeThree();
        openFolder();
        showPage();
        library().select(folder / "a.jpg");
        settle();
        const PhotoPtr photo = library().selected();
        // An unedited photo gets no call at all, so its history has no "Edit" step that a test
        // would have to allow for.
        if (!(edit == Adjustments())) library().setAdjustments(*photo, edit, "Edit");
        tap(rail()->buttonFor(StudioPanel::portrait));
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(panel());
        return photo;
    }

    StudioRail* rail() const { return find<StudioRail>("studio-rail"); }
    // Null while the Portrait panel isn't in the page.
    PortraitPanel* panel() const { return page->findChild<PortraitPanel*>(); }
    // Keys are object names, such as "portrait-hairHue"; they don't change with the language.
    AdjustSlider* slider(const char* key) const { return find<AdjustSlider>(key); }
    const std::vector<HistoryEntry>& history(const Photo& photo) { return library().historyOf(photo); }

    // The panel's sections, in their order.
    QList<ToolSection*> sections() const { return panel()->findChildren<ToolSection*>(); }

    // Settles after the click, so the caller can read the photo, the history and the rebuilt
    // widgets straight away. A null widget fails the test but leaves only this helper.
    void tap(QWidget* widget) {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton);
        settle();
    }
    void tapKey(const char* key) { tap(find<QWidget>(key)); }
};

struct SubjectCase {
    Subject subject;
    // skinSmooth, textureKeep, blemish, shine, evenTone, eyeBags, foreheadWrinkle, eyeWrinkle,
    // nasolabial, eyeBrighten, faceSlim
    std::array<double, 11> values;
};

TEST(PortraitSubject, SetsItsElevenAmountsAndKeepsEveryOtherField) {
    const SubjectCase cases[] = {
        {Subject::female, {0.5, 0.45, 0.5, 0.3, 0.25, 0.4, 0.2, 0.2, 0.2, 0.3, 0.25}},
        {Subject::male, {0.25, 0.7, 0.5, 0.5, 0.2, 0.35, 0.15, 0.15, 0.1, 0.2, 0.0}},
        {Subject::child, {0.15, 0.8, 0.2, 0.2, 0.1, 0.0, 0.0, 0.0, 0.0, 0.15, 0.0}},
        {Subject::senior, {0.35, 0.6, 0.4, 0.3, 0.3, 0.5, 0.4, 0.4, 0.35, 0.25, 0.1}},
    };
    // In the order of SubjectCase::values; the two are matched by index, so a change to one needs
    // the same change in the other.
    const std::array<Field, 11> fields = {
        &AdjustmentFields::skinSmooth, &AdjustmentFields::textureKeep,     &AdjustmentFields::blemish,
        &AdjustmentFields::shine,      &AdjustmentFields::evenTone,        &AdjustmentFields::eyeBags,
        &AdjustmentFields::foreheadWrinkle, &AdjustmentFields::eyeWrinkle, &AdjustmentFields::nasolabial,
        &AdjustmentFields::eyeBrighten, &AdjustmentFields::faceSlim};
    const AdjustmentFields before = everyPortraitEdit();
    for (const SubjectCase& c : cases) {
        SCOPED_TRACE(englishLabel(c.subject));
        const Adjustments after = apply(c.subject, Adjustments(before));
        // Starts from the edit before the preset and replaces the eleven fields, so the comparison
        // of the whole below also catches a preset that touches any other field.
        AdjustmentFields expected = before;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(after.fields().*fields[i], c.values[i]) << i;
            expected.*fields[i] = c.values[i];
        }
        // Teeth, hair, make-up, faces and the other panels' edits as they were.
        EXPECT_EQ(after, Adjustments(expected));
        EXPECT_EQ(after.fields().teethWhiten, before.teethWhiten);
        EXPECT_EQ(after.fields().hairHue, before.hairHue);
    }
}

TEST(PortraitReset, UndoesEveryPortraitEditAndKeepsColoursFacesAndOtherPanels) {
    const AdjustmentFields before = everyPortraitEdit();
    const Adjustments after = resetPortrait(Adjustments(before));
    // Starts from the defaults and copies in just what has to survive. A portrait field that the
    // reset forgot therefore differs from the expected edit, as would a kept field that it
    // cleared.
    AdjustmentFields expected;
    expected.lipstickColor = before.lipstickColor;
    expected.eyeshadowColor = before.eyeshadowColor;
    expected.faces = before.faces;
    expected.exposure = before.exposure;
    expected.crop = before.crop;
    expected.bgBlur = before.bgBlur;
    expected.clothSmooth = before.clothSmooth;
    EXPECT_EQ(after, Adjustments(expected));
    EXPECT_EQ(after.fields().textureKeep, 0.5);
    EXPECT_EQ(after.fields().skinTexture, 0);
    EXPECT_EQ(after.fields().lipstickColor, 0xFF112233u);
}

TEST_F(PortraitTest, EachSectionsResetPutsBackItsOwnFieldsInOneStep) {
    // What one section's reset has to clear. A case is matched to its section by position; the
    // title only labels a failure.
    struct Case {
        const char* title;
        std::vector<Field> cleared;
        // Texture retention back at 0.5; the skin finish back to none.
        bool textureKeep = false;
        bool finish = false;
    };
    using F = AdjustmentFields;
    const Case cases[] = {
        {"Blemishes", {&F::blemish, &F::shine, &F::evenTone}},
        {"Skin", {&F::skinSmooth, &F::stubble, &F::tattoo}, true},
        {"Wrinkles", {&F::foreheadWrinkle, &F::eyeWrinkle, &F::eyeBags, &F::nasolabial, &F::neckLines, &F::lipLines}},
        {"Skin tone", {&F::skinUnify, &F::skinWhiten, &F::skinTextureAmount}, false, true},
        {"Eyes",
         {&F::eyeBrighten, &F::eyeWhiten, &F::eyeEnlarge, &F::redEye, &F::catchlight, &F::irisHue, &F::irisBright}},
        {"Teeth", {&F::teethWhiten}},
        {"Hair", {&F::hairHue, &F::hairSaturation, &F::hairGloss, &F::whiteHair}},
        {"Face shape", {&F::faceSlim, &F::noseSlim, &F::cheekPlump, &F::smile, &F::doubleChin}},
    };
    const Adjustments edited(everyPortraitEdit());
    const PhotoPtr photo = openPortrait(edited);
    // Must hold before the loop, which indexes the sections by case number.
    ASSERT_EQ(sections().size(), qsizetype(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.title);
        // Puts the full edit back for each section, so every reset has something to clear. Its
        // "Edit" label also stands between two resets, which both record "Portrait" and could
        // otherwise merge into one step.
        library().setAdjustments(*photo, edited, "Edit");
        // Counted after the edit was put back, so the one step expected below is the reset's own.
        const std::size_t steps = history(*photo).size();
        tap(sections()[qsizetype(i)]->findChild<QWidget*>("tool-section-reset"));
        AdjustmentFields expected = edited.fields();
        // Amounts go to 0, their neutral value. The two exceptions, texture retention and the
        // finish, have flags of their own.
        for (Field field : c.cleared) expected.*field = 0;
        if (c.textureKeep) expected.textureKeep = 0.5;
        if (c.finish) expected.skinTexture = 0;
        EXPECT_EQ(photo->adjustments(), Adjustments(expected));
        ASSERT_EQ(history(*photo).size(), steps + 1);
        EXPECT_EQ(history(*photo).back().label(), "Portrait");
        EXPECT_TRUE(sections()[qsizetype(i)]->isOpen()) << "the reset leaves the section open";
    }
}

TEST_F(PortraitTest, TheSkinFinishStartsAt60KeepsAStrengthAndNoneClearsIt) {
    const PhotoPtr photo = openPortrait();
    // Looked up at each use, so the test doesn't depend on the slider surviving a change of
    // finish.
    const auto strength = [&] { return slider("portrait-skinTextureAmount"); };
    EXPECT_FALSE(strength()->isVisible()) << "no finish, no strength";
    EXPECT_TRUE(find<QToolButton>("portrait-finish-None")->isChecked());

    struct Step {
        const char* chip;
        std::int64_t texture;
        double amount;
        bool strengthShown;
    };
    // The order matters. Satin starts from no finish and gets 0.6, Dewy takes over that strength,
    // None clears it to 0, and Matte, again coming from no finish, gets 0.6 anew.
    const Step steps[] = {
        {"portrait-finish-Satin", 2, 0.6, true},
        {"portrait-finish-Dewy", 3, 0.6, true},
        {"portrait-finish-None", 0, 0.0, false},
        {"portrait-finish-Matte", 1, 0.6, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.chip);
        tapKey(step.chip);
        EXPECT_EQ(photo->adjustments().fields().skinTexture, step.texture);
        EXPECT_EQ(photo->adjustments().fields().skinTextureAmount, step.amount);
        EXPECT_EQ(strength()->isVisible(), step.strengthShown);
        // The slider shows hundredths as whole numbers: 0.6 reads 60.
        if (step.strengthShown) EXPECT_EQ(strength()->readout(), "60");
        for (const char* chip :
             {"portrait-finish-None", "portrait-finish-Matte", "portrait-finish-Satin", "portrait-finish-Dewy"})
            EXPECT_EQ(find<QToolButton>(chip)->isChecked(), std::string(chip) == step.chip) << chip;
    }

    // A strength of its own stays through another finish.
    library().setAdjustments(*photo, photo->adjustments().copyWith({.skinTextureAmount = 0.25}), "Edit");
    settle();
    tapKey("portrait-finish-Satin");
    // 0.6 is given only when there is no strength yet; here Matte had 0.25, and Satin keeps it.
    EXPECT_EQ(photo->adjustments().fields().skinTextureAmount, 0.25);
    EXPECT_EQ(strength()->readout(), "25");
}

TEST_F(PortraitTest, HairColorReadsWholeDegreesAndStepsByOneUpTo60) {
    const PhotoPtr photo = openPortrait();
    AdjustSlider* hue = slider("portrait-hairHue");
    ASSERT_TRUE(hue);
    // The value in the photo, what the slider shows for it, the button to press, or null for none,
    // and the value afterwards. The enabled flags are those before the press.
    struct Case {
        double stored;
        const char* readout;
        const char* press;
        double after;
        bool minusEnabled;
        bool plusEnabled;
    };
    // The readout rounds, but a step starts from the stored value: -12.4 reads -12 and goes up to
    // -11.4, not to -11. A step past the end stops there: 59.5 + 1 gives 60. At -59.6 the readout
    // already says -60, yet minus stays enabled because the stored value is not at the limit.
    const Case cases[] = {
        {-12.4, "-12°", "plus", -11.4, true, true},
        {-12.4, "-12°", "minus", -13.4, true, true},
        {59.5, "60°", "plus", 60, true, true},
        {60, "60°", nullptr, 60, true, false},
        {-60, "-60°", nullptr, -60, false, true},
        {-59.6, "-60°", "minus", -60, true, true},
        {0, "0°", "plus", 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        library().setAdjustments(*photo, photo->adjustments().copyWith({.hairHue = c.stored}), "Edit");
        settle();
        // The degree sign takes more than one byte in UTF-8, so the text has to be decoded before
        // it is compared.
        EXPECT_EQ(hue->readout(), QString::fromUtf8(c.readout));
        EXPECT_EQ(hue->minusButton()->isEnabled(), c.minusEnabled);
        EXPECT_EQ(hue->plusButton()->isEnabled(), c.plusEnabled);
        if (!c.press) continue;
        tap(std::string(c.press) == "plus" ? static_cast<QWidget*>(hue->plusButton()) : hue->minusButton());
        EXPECT_NEAR(photo->adjustments().fields().hairHue, c.after, 1e-9);
        EXPECT_EQ(history(*photo).back().label(), "Portrait");
    }
    // Its ramp turns the hair's hue from 325 through 0 to 85 degrees.
    const auto* track = dynamic_cast<ColorTrackSlider*>(hue->slider());
    ASSERT_TRUE(track);
    // The ramp is centred on 25 and reaches as far as the slider does, 60 to each side: 25 - 60 =
    // -35, which is 325 on the colour wheel, and 25 + 60 = 85.
    EXPECT_EQ(track->colors(), AdjustSlider::hues(25, 60, 0.6, 0.6));

    AdjustSlider* intensity = slider("portrait-hairSaturation");
    const auto* amountTrack = dynamic_cast<ColorTrackSlider*>(intensity->slider());
    ASSERT_TRUE(amountTrack);
    EXPECT_EQ(amountTrack->colors(), AdjustSlider::amount(QColor::fromRgba(0xFF8B4A2B)));
    // The photo had no saturation edit, so one press shows the size of a step: 0.01 stored, 1 on
    // the readout.
    tap(intensity->plusButton());
    EXPECT_NEAR(photo->adjustments().fields().hairSaturation, 0.01, 1e-9);
    EXPECT_EQ(intensity->readout(), "1");
}

TEST_F(PortraitTest, ADragThenASectionResetWithinTheMergeTimeIsOnePortraitStep) {
    const PhotoPtr photo = openPortrait();
    const std::size_t steps = history(*photo).size();
    QSlider* smooth = slider("portrait-skinSmooth")->slider();
    // Three moves in one drag. They may add a single history step between them, not one each.
    panelinput::drag(smooth, 0.1, {0.3, 0.5, 0.7});
    settle();
    EXPECT_GT(photo->adjustments().fields().skinSmooth, 0.5);
    EXPECT_EQ(history(*photo).size(), steps + 1);
    // Section 1 is Skin, the one whose reset clears skinSmooth. It has to follow the drag quickly:
    // the steps merge because both are labelled "Portrait" and lie close together in time.
    tap(sections()[1]->findChild<QWidget*>("tool-section-reset"));
    EXPECT_EQ(photo->adjustments().fields().skinSmooth, 0.0);
    ASSERT_EQ(history(*photo).size(), steps + 1) << "the reset merged into the drag's step";
    EXPECT_EQ(history(*photo).back().label(), "Portrait");
}

TEST_F(PortraitTest, ASubjectChipIsItsOwnStepNamedByItsEnglishLabelAndEnterPressesIt) {
    const PhotoPtr photo = openPortrait(Adjustments({.faceSlim = 0.3, .teethWhiten = 0.4, .hairHue = 12}));
    // Switched after the page was built. The chips are found by English object names whatever the
    // language, and the fixture's constructor turns English back on for the next test.
    l10n::setVietnamese(true);
    QToolButton* male = find<QToolButton>("portrait-subject-Male");
    ASSERT_TRUE(male);
    const std::size_t steps = history(*photo).size();
    male->setFocus(Qt::TabFocusReason);
    QTest::keyClick(male, Qt::Key_Return);
    settle();
    // The male preset sets face slimming to 0, so the 0.3 from before goes, while teeth and hair
    // are no part of a preset and stay.
    EXPECT_EQ(photo->adjustments().fields().faceSlim, 0.0);
    EXPECT_EQ(photo->adjustments().fields().teethWhiten, 0.4);
    EXPECT_EQ(photo->adjustments().fields().hairHue, 12);
    ASSERT_EQ(history(*photo).size(), steps + 1);
    EXPECT_EQ(history(*photo).back().label(), "Portrait: Male") << "stored untranslated";
    EXPECT_EQ(slider("portrait-skinSmooth")->value(), 0.25) << "the sliders show the preset";

    // The other key on another chip: Return and Space must both press.
    QTest::keyClick(find<QToolButton>("portrait-subject-Female"), Qt::Key_Space);
    settle();
    EXPECT_EQ(photo->adjustments().fields().faceSlim, 0.25);
    EXPECT_EQ(history(*photo).back().label(), "Portrait: Female");
    EXPECT_EQ(history(*photo).size(), steps + 2) << "another label: a step of its own";
}

TEST_F(PortraitTest, ResetAllAndResetThisToolUndoEveryPortraitEditAndTheDotGoes) {
    const Adjustments edited = Adjustments(everyPortraitEdit());
    const PhotoPtr photo = openPortrait();
    // Shows that the dot is off at the start, so the checks in the loop really see it come and go.
    EXPECT_FALSE(rail()->buttonFor(StudioPanel::portrait)->dot()) << "an unedited photo";
    struct Case {
        const char* button;
        const char* label;
    };
    // Two buttons with the same effect on the edit but different history labels: the panel's own
    // reset and the studio's reset of the open tool.
    for (const Case& c : {Case{"portrait-reset-all", "Portrait"}, Case{"panel-reset", "Reset portrait"}}) {
        SCOPED_TRACE(c.button);
        // The reset of the round before left nothing to undo, so the full edit is made again.
        library().setAdjustments(*photo, edited, "Edit");
        settle();
        EXPECT_TRUE(rail()->buttonFor(StudioPanel::portrait)->dot());
        tapKey(c.button);
        EXPECT_EQ(photo->adjustments(), resetPortrait(edited));
        EXPECT_EQ(photo->adjustments().fields().lipstickColor, 0xFF112233u);
        EXPECT_EQ(history(*photo).back().label(), c.label);
        // The kept colours, faces, exposure and crop are still in the photo here, so none of them
        // may light the Portrait dot.
        EXPECT_FALSE(rail()->buttonFor(StudioPanel::portrait)->dot());
        // Back at 0.5, the neutral texture retention, and not at 0.
        EXPECT_EQ(slider("portrait-textureKeep")->readout(), "50");
    }
    tapKey("portrait-subject-Child");
    EXPECT_TRUE(rail()->buttonFor(StudioPanel::portrait)->dot());
}

TEST_F(PortraitTest, ANewSelectionKeepsThePanelAndShowsThatPhoto) {
    writeThree();
    openFolder();
    // b.jpg gets its edit before the page exists, so the panel can learn the value only by
    // following the selection.
    for (const PhotoPtr& photo : library().photos())
        if (photo->path().filename() == "b.jpg")
            library().setAdjustments(*photo, Adjustments({.skinSmooth = 0.7}), "Edit");
    showPage();
    library().select(folder / "a.jpg");
    settle();
    tap(rail()->buttonFor(StudioPanel::portrait));
    // A QPointer turns null when its widget is deleted, so the comparison after the switch can't
    // be fooled by a new panel at the same address.
    const QPointer<PortraitPanel> body = panel();
    ASSERT_TRUE(body);
    // Closes the first section. That state belongs to the widget and not to the photo, so finding
    // it closed later proves that the sections weren't rebuilt.
    sections()[0]->toggle();
    EXPECT_EQ(slider("portrait-skinSmooth")->value(), 0.0);

    library().select(folder / "b.jpg");
    settle();
    EXPECT_EQ(panel(), body);
    EXPECT_FALSE(sections()[0]->isOpen()) << "the body is kept, with its sections";
    EXPECT_EQ(slider("portrait-skinSmooth")->value(), 0.7);
    // The old photo's banner must be gone by now, which relies on settle() carrying out deferred
    // deletes.
    EXPECT_EQ(panel()->findChildren<AnalysisBanner*>().size(), 1) << "one banner, the new photo's";
    // The kept panel must now write to b.jpg, not to the photo it was opened with.
    tapKey("portrait-subject-Senior");
    EXPECT_EQ(library().selected()->path().filename(), "b.jpg");
    EXPECT_EQ(library().selected()->adjustments().fields().skinSmooth, 0.35);
}

// The workers render the viewer's previews of one size with the drawn portrait's analysis
// (the retouch runs for real), counting those under way; a held gate keeps them waiting.
class CountedRetouch {
protected:
    // Used by the test's thread and the workers together. The holding flag is read and written
    // under the mutex; the counters are atomic, so the test can read them while renders run.
    struct Counts {
        std::mutex mutex;
        std::condition_variable released;
        bool holding = false;
        // At 0 no preview is expected to match, so nothing is counted or held until a test sets
        // the size.
        std::atomic<int> viewerSize{0};
        std::atomic<int> running{0};
        std::atomic<int> mostRunning{0};
        // Raised before the gate, so a render that is being held already counts as started.
        std::atomic<int> started{0};
    };

    // Answers any picture with the drawn portrait's analysis, so no model has to run and the
    // result is the same each time. The workers and the test's direct render share it, which lets
    // their bytes be compared.
    static const WorkerTools& tools() {
        static const WorkerTools withAnalysis{
            .ai = [](const std::string&,
                     const cv::Mat&) { return std::make_shared<const PhotoAnalysis>(portrait::analysis()); },
            .looks = nullptr};
        return withAnalysis;
    }

    // Replaces the worker pool as the fixture is built. The handler owns a share of the counts
    // instead of a pointer to the fixture, so a worker that is still finishing can't reach freed
    // memory.
    CountedRetouch() {
        EngineWorkerPool::startWith([counts = counts_]() -> EngineWorkerPool::Handler {
            auto state = std::make_shared<WorkerState>(std::nullopt);
            return [counts, state](const EngineJob& job) -> JobPayload {
                const auto* preview = std::get_if<PreviewJob>(&job);
                // Other kinds of job, and previews of other sizes, go to the ordinary handler
                // uncounted and never wait at the gate.
                if (!preview || preview->size != counts->viewerSize) return state->handle(job);
                const int now = ++counts->running;
                int most = counts->mostRunning;
                // Raises the maximum without a lock. When another thread got in first,
                // compare_exchange_weak reloads `most`, and the loop ends as soon as the stored
                // value is at least `now`.
                while (now > most && !counts->mostRunning.compare_exchange_weak(most, now)) {
                }
                ++counts->started;
                {
                    std::unique_lock lock(counts->mutex);
                    // The wait gives up the mutex while it sleeps, so release() can take it.
                    // Testing the flag covers both a gate that was never closed and a wake-up
                    // without a release.
                    counts->released.wait(lock, [&] { return !counts->holding; });
                }
                JobPayload rendered =
                    EditorEngine::renderPreview(preview->path, preview->adjustments, preview->size, nullptr, tools());
                --counts->running;
                return rendered;
            };
        });
    }

    // Stops renders that reach the gate from now on; one that has already passed it runs to its
    // end.
    void hold() {
        const std::lock_guard lock(counts_->mutex);
        counts_->holding = true;
    }
    void release() {
        {
            // The flag changes under the mutex, so a worker that has just tested it and is about
            // to sleep can't miss the notification.
            const std::lock_guard lock(counts_->mutex);
            counts_->holding = false;
        }
        counts_->released.notify_all();
    }

    const std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
};

// CountedRetouch is the first base, so the counting pool is in place before the studio fixture is
// built.
class LiveRetouchTest : public CountedRetouch, public PortraitTest {
protected:
    // A failed ASSERT can leave the test with the gate closed. This destructor runs before those
    // of the bases, so no worker is still waiting at the gate when the fixture is torn down.
    ~LiveRetouchTest() override { release(); }

    PhotoViewer* viewer() const { return find<StudioCanvas>("studio-canvas")->viewer(); }
    int inPool() const {
        int waiting = 0;
        // Sums the pool's pending counts, so 0 means that it has nothing left to do.
        for (int n : EngineWorkerPool::current()->pending()) waiting += n;
        return waiting;
    }
};

TEST_F(LiveRetouchTest, ASmoothSkinDragKeepsThePictureAndTheMarkUntilTheLastRenderLands) {
    const std::filesystem::path path = writePhoto("portrait.jpg", portrait::picture(6000, 4000), 100);
    openFolder();
    showPage();
    library().select(path);
    settle();
    const PhotoPtr photo = library().selected();
    // Starts from a preset, so the retouch has real work to do and the slider stands at 0.5, where
    // the drag begins.
    library().setAdjustments(*photo, apply(Subject::female, Adjustments()), "Portrait: Female");
    tap(rail()->buttonFor(StudioPanel::portrait));
    const QPointer<PhotoViewer> shown = viewer();
    ASSERT_TRUE(eventually([&] { return !shown->imageSize().isEmpty() && !shown->showsProgress(); }));
    // The first picture and the thumbnails must be finished before counting starts, or their jobs
    // would mix with those of the drag.
    ASSERT_TRUE(eventually([&] { return inPool() == 0; }));
    // Counting begins here. The size is read from the viewer, so the gate catches its previews
    // whatever size the window led to.
    counts_->viewerSize = shown->inputs().previewSize;
    std::vector<QByteArray> landed;
    // There is one callback, and setting it replaces the old one, so the former is kept and called
    // from the new one.
    const std::function<void(const QByteArray&)> histogram = shown->onRendered();
    shown->setOnRendered([&landed, histogram](const QByteArray& bytes) {
        landed.push_back(bytes);
        if (histogram) histogram(bytes);
    });

    QSlider* smooth = slider("portrait-skinSmooth")->slider();
    // Closed before the first move, so that even the first render of the drag is caught.
    hold();
    panelinput::press(smooth, panelinput::trackPoint(smooth, 0.5));
    for (int move = 1; move <= 30; ++move) {
        SCOPED_TRACE(move);
        // Thirty equal moves from 0.5 to 0.9: the first goes to 0.513, the last adds 30 * 0.4 / 30
        // = 0.4.
        panelinput::moveHeld(smooth, panelinput::trackPoint(smooth, 0.5 + move * 0.4 / 30));
        // Only the first move has to wait for a worker to pick up its render. That one is then
        // held, so the later moves find exactly one running.
        if (move == 1) ASSERT_TRUE(eventually([&] { return counts_->started.load() == 1; }));
        QApplication::processEvents();
        EXPECT_EQ(counts_->running.load(), 1);
        EXPECT_LE(inPool(), 1) << "the next render waits in the viewer";
        EXPECT_FALSE(shown->imageSize().isEmpty());
        EXPECT_TRUE(shown->showsProgress());
    }
    panelinput::release(smooth, panelinput::trackPoint(smooth, 0.9));
    // Thirty moves and one render started: the other values replaced one another in the viewer
    // without reaching the pool.
    EXPECT_EQ(counts_->started.load(), 1);
    EXPECT_TRUE(landed.empty()) << "the drag went on while the render was held";
    const Adjustments last = photo->adjustments();
    // The tolerance allows for the rounding of positions on the track to whole pixels.
    EXPECT_NEAR(last.fields().skinSmooth, 0.9, 0.01);

    release();
    // The picture and the mark stay until the mark goes with the last render.
    ASSERT_TRUE(eventually([&] {
        // Runs at each poll, so the picture is checked again and again for as long as the mark is
        // up, and not just at the end.
        if (!shown->showsProgress()) return true;
        EXPECT_FALSE(shown->imageSize().isEmpty());
        return false;
    }));
    EXPECT_EQ(counts_->running.load(), 0);
    EXPECT_EQ(inPool(), 0);
    // The two renders came one after the other and never overlapped.
    EXPECT_EQ(counts_->mostRunning.load(), 1);
    EXPECT_EQ(counts_->started.load(), 2) << "the render under way and the one that waited";
    ASSERT_EQ(landed.size(), 2u);
    // Renders the final edit directly, with the same size and the same analysis. Equal bytes prove
    // that the last picture to land was made from the last value of the drag and not from one on
    // the way.
    const std::vector<std::uint8_t> direct =
        EditorEngine::renderPreview(path.string(), last, counts_->viewerSize, nullptr, tools());
    EXPECT_EQ(landed.back(), QByteArray(reinterpret_cast<const char*>(direct.data()), qsizetype(direct.size())));
    EXPECT_EQ(viewer(), shown) << "one viewer throughout";
}

// The name goes into the screenshot's file name and into the test's name, so each one has to be
// unique.
struct PortraitPicture {
    const char* name;
    Brightness brightness;
    bool vietnamese;
};

const cv::Size kScreenshotPhoto(1200, 800);

class PortraitScreenshot : public CountedRetouch,
                           public PortraitTest,
                           public ::testing::WithParamInterface<PortraitPicture> {
protected:
    ~PortraitScreenshot() override { release(); }

    PhotoViewer* viewer() const { return find<StudioCanvas>("studio-canvas")->viewer(); }

    // Until the filmstrip's one tile shows its thumbnail rather than the panel colour.
    bool thumbnailShown() {
        auto* list = find<QListView>("filmstrip-list");
        return eventually([&] {
            QApplication::processEvents();
            const QRect tile = list->visualRect(list->model()->index(0, 0));
            // A quarter of the tile up and left of its centre: in a tile of 80 by 60 that is 20
            // pixels left and 15 up, still well inside it.
            const QPoint inside = tile.center() - QPoint(tile.width() / 4, tile.height() / 4);
            return list->grab().toImage().pixelColor(inside) != StudioTheme::colors(list).panel;
        });
    }
};

TEST_P(PortraitScreenshot, ThePanelAtItsTopAndScrolledAndTheMarkOverARender) {
    // Done before any widget is built, so the text is laid out with the pinned fonts from the
    // start.
    testsupport::pinScreenshotFonts();
    l10n::setVietnamese(GetParam().vietnamese);
    // A folder of its own with one photo, so the filmstrip has a single tile to wait for.
    const std::filesystem::path shoot = folder / "Portraits";
    std::filesystem::create_directory(shoot);
    const std::filesystem::path path =
        writePhoto("Portraits/bride.jpg", portrait::picture(kScreenshotPhoto.width, kScreenshotPhoto.height), 100);
    testsupport::waitForTask(controller->openFolder(shoot));
    const PhotoPtr photo = library().selected();
    ASSERT_TRUE(photo);
    const Adjustments satin =
        apply(Subject::female, Adjustments()).copyWith({.skinTexture = 2, .skinTextureAmount = 0.6});
    library().setAdjustments(*photo, satin, "Portrait: Female");
    showPage({1440, 900}, GetParam().brightness);
    tap(rail()->buttonFor(StudioPanel::portrait));
    const auto* banner = panel()->findChild<AnalysisBanner*>();
    // Compared with the translated text, so the wait works in both languages. A screenshot taken
    // earlier would catch the banner in its busy state.
    ASSERT_TRUE(eventually([&] { return banner->text() != l10n::tr("Analyzing photo…"); }));
    ASSERT_TRUE(eventually([&] { return !viewer()->imageSize().isEmpty() && !viewer()->showsProgress(); }));
    ASSERT_TRUE(thumbnailShown());
    // The panel shown before has faded out of the rail.
    const auto edge = [&](StudioPanel button) {
        // Reads a pixel near the button's left edge, halfway down. Neither the camera nor the crop
        // button is selected now, so they look alike there once the fade is over.
        QWidget* shown = rail()->buttonFor(button);
        return shown->grab().toImage().pixelColor(3, shown->height() / 2);
    };
    ASSERT_TRUE(eventually([&] { return edge(StudioPanel::camera) == edge(StudioPanel::crop); }));
    const QString base = QString("app/ui/studio/screenshots/portrait_%1").arg(GetParam().name);
    EXPECT_TRUE(testsupport::matchesScreenshot(*page, base + ".png"));

    // The skin finish, then the last sections.
    QScrollBar* scroll = panel()->verticalScrollBar();
    // Section 3 is Skin tone, the one that holds the finish chips and their strength.
    scroll->setValue(sections()[3]->y());
    settle();
    EXPECT_TRUE(testsupport::matchesScreenshot(*page, base + "_finish.png"));
    scroll->setValue(scroll->maximum());
    settle();
    EXPECT_TRUE(testsupport::matchesScreenshot(*page, base + "_scrolled.png"));

    // Set only now, so the renders for the screenshots above were neither counted nor held.
    counts_->viewerSize = viewer()->inputs().previewSize;
    hold();
    // The preset changes the edit and so asks for a render, which the closed gate keeps under way
    // while the picture with the mark is taken.
    tapKey("portrait-subject-Senior");
    // Waits until a worker has reached the gate, so that the render can't finish before the
    // screenshot.
    ASSERT_TRUE(eventually([&] { return counts_->running.load() == 1; }));
    ASSERT_TRUE(viewer()->showsProgress());
    EXPECT_TRUE(testsupport::matchesScreenshot(*find<StudioCanvas>("studio-canvas"), base + "_mark.png"));
    release();
    // The language is global and outlives this fixture, so it is put back for whatever test runs
    // next.
    l10n::setVietnamese(false);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PortraitScreenshot,
                         ::testing::Values(PortraitPicture{"light_en", Brightness::light, false},
                                           PortraitPicture{"dark_en", Brightness::dark, false},
                                           PortraitPicture{"light_vi", Brightness::light, true},
                                           PortraitPicture{"dark_vi", Brightness::dark, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
