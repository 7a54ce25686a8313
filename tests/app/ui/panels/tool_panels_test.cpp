// The Adjust and Crop panels over the real controller, library and worker pool, on JPEGs the
// test writes: what they show of the selected photo, the history steps their edits make, and
// auto framing on synthetic networks.
#include "app/ui/panels/adjust_tool_panel.h"

#include <QAbstractButton>
#include <algorithm>
#include <QAccessible>
#include <QButtonGroup>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

#include "app/ui/panels/adjust_slider.h"
#include "app/ui/panels/crop_tool_panel.h"
#include "app/ui/panels/curve_editor.h"
#include "app/ui/panels/hsl_panel.h"
#include "app/ui/panels/outlined_icon_button.h"
#include "panel_controls.h"
#include "qt_task.h"
#include "screenshot.h"
#include "test_models.h"
#include "tests/app/ui/studio/studio_fixture.h"

namespace {

namespace fs = std::filesystem;

// Shows a tool panel bound to one photo and checks the two directions between them: a change made
// through the library must appear in the controls, and work on the controls must land in the
// photo's adjustments and history. ToolPanelTest does the setup for both panel types, and the
// tests find controls by object name. AutoFrameTest adds an engine with models, which has to start
// before the studio fixture, and waits for results that arrive later. Tests that switch the
// language must end in English, as the setting is shared with the tests after them.
template <typename Panel>
class ToolPanelTest : public StudioTest {
protected:
    // The panel refers to the controller, which lives in the base fixture. Deleting the screen
    // here takes the panel away while the controller still exists.
    ~ToolPanelTest() override { screen.reset(); }

    // May be called again within a test. That deletes the former screen and its panel, so pointers
    // taken through child() or track() before the call no longer hold.
    void showPanel(PhotoPtr photo, Brightness brightness = Brightness::light, int height = 900) {
        screen = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(screen.get());
        column->setContentsMargins(0, 0, 0, 0);
        panel = new Panel(*controller, std::move(photo), screen.get());
        column->addWidget(panel);
        StudioTheme::install(screen.get(), buildTheme(brightness, false));
        screen->resize(340, height);
        screen->show();
        // Lets the layout and the theme settle before a test measures positions or takes a
        // picture.
        QApplication::processEvents();
    }

    // The folder's newest photo, shown in the panel.
    PhotoPtr openWithPanel() {
        writeThree();
        openFolder();
        // The library lists the newest photo first. Tests that need a second photo take back(),
        // the oldest.
        PhotoPtr photo = library().photos().front();
        showPanel(photo);
        return photo;
    }

    // Finds a control by its object name within the panel. With a null QString the name is not
    // compared, so the first T found is returned; the tests use this for the HSL panel and the
    // curve editor.
    template <typename T>
    T* child(const QString& key) const {
        return panel->template findChild<T*>(key);
    }
    // The slider inside the labelled control. The key has to name an AdjustSlider of the panel,
    // since the result of child() is used unchecked.
    QSlider* track(const QString& key) const { return child<AdjustSlider>(key)->slider(); }
    // Refers to the library's list and not to a copy, so a test that counts new steps saves size()
    // before it edits.
    const std::vector<HistoryEntry>& history(const Photo& photo) { return library().historyOf(photo); }

    std::unique_ptr<QWidget> screen;
    Panel* panel = nullptr;
};

QString sectionTitle(QWidget* section) { return section->findChild<QLabel*>("panel-section-title")->text(); }

using AdjustToolTest = ToolPanelTest<AdjustToolPanel>;
using CropToolTest = ToolPanelTest<CropToolPanel>;

TEST_F(AdjustToolTest, ThePresetChipShowsTheStoredWhiteBalanceAndSetsOnlyIt) {
    const PhotoPtr photo = openWithPanel();
    EXPECT_TRUE(child<QToolButton>("white-balance-As shot")->isChecked()) << "an unedited photo is as shot";
    // Carries an exposure, an HSL band and a curve besides, so a preset that rebuilt the edit and
    // lost one of them would fail the comparison below.
    const Adjustments before({.exposure = 0.3, .hsl = {{HslBand::red, HslAdjust(5, 0, 0)}},
                              .curveRgb = {0, 0.3, 0.5, 0.75, 1}});
    library().setAdjustments(*photo, before, "Test");
    child<QToolButton>("white-balance-Tungsten")->click();
    EXPECT_EQ(photo->adjustments(), before.copyWith({.temperature = -0.55, .tint = 0.05}));
    // Goes through all the presets, so a chip that stays checked next to Tungsten is caught as
    // well.
    for (const WhiteBalancePreset& preset : kWhiteBalancePresets)
        EXPECT_EQ(child<QToolButton>(QStringLiteral("white-balance-") + preset.label)->isChecked(),
                  QString(preset.label) == "Tungsten")
            << preset.label;

    QSlider* temperature = track("adjust-temperature");
    // One slider step moves the temperature off -0.55, after which no longer both values match the
    // preset, and its chip has to let go.
    temperature->setValue(temperature->value() + 1);
    EXPECT_NE(photo->adjustments().fields().temperature, -0.55);
    EXPECT_FALSE(child<QToolButton>("white-balance-Tungsten")->isChecked()) << "the smallest move unselects it";
}

TEST_F(AdjustToolTest, TheEffectsReadAsHundredths) {
    const PhotoPtr photo = openWithPanel();
    const struct {
        double vignette, grain;
        const char *vignetteShown, *grainShown;
    } cases[] = {{-1, 0.5, "-100", "50"}, {0.255, 0, "26", "0"}, {1, 1, "100", "100"}};
    // The readout is the stored value times 100, rounded to a whole number: 0.255 gives 25.5 and
    // reads 26, and -1 reads -100.
    for (const auto& c : cases) {
        library().setAdjustments(*photo, Adjustments({.grain = c.grain, .vignette = c.vignette}), "Test");
        EXPECT_EQ(child<AdjustSlider>("adjust-vignette")->readout(), c.vignetteShown);
        EXPECT_EQ(child<AdjustSlider>("adjust-grain")->readout(), c.grainShown);
    }
    EXPECT_EQ(child<AdjustSlider>("adjust-vignette")->minusButton(), nullptr) << "no colour track";
}

TEST_F(AdjustToolTest, ADragAndAPresetRightAfterItAreOneAdjustStep) {
    const PhotoPtr photo = openWithPanel();
    const std::size_t steps = history(*photo).size();
    QSlider* vignette = track("adjust-vignette");
    // Four moves, each of which may write to the photo. The vignette runs from -1 to 1, so the
    // last share of 0.7 gives -1 + 2 * 0.7 = 0.4, with a tolerance for the rounding to whole
    // pixels.
    panelinput::drag(vignette, 0.5, {0.55, 0.6, 0.65, 0.7});
    child<QToolButton>("white-balance-Cloudy")->click();
    // The drag and the chip are two gestures on different controls, yet they have to merge into
    // one history step.
    ASSERT_EQ(history(*photo).size(), steps + 1);
    EXPECT_EQ(history(*photo).back().label(), "Adjust");
    EXPECT_NEAR(photo->adjustments().fields().vignette, 0.4, 0.02);
    EXPECT_EQ(photo->adjustments().fields().temperature, 0.2);
    // As both edits are in that one step, a single undo clears the vignette and the temperature
    // together.
    library().undo(*photo);
    EXPECT_TRUE(photo->adjustments().isIdentity()) << "one undo takes the whole drag back";
    EXPECT_EQ(child<AdjustSlider>("adjust-vignette")->readout(), "0") << "the undo shows at once";
}

TEST_F(AdjustToolTest, AChangeStartsFromThePhotosEditOfThatMoment) {
    const PhotoPtr photo = openWithPanel();
    QSlider* exposure = track("adjust-exposure");
    // Presses without releasing, so the slider is in the middle of a drag when the library changes
    // the photo.
    panelinput::press(exposure, panelinput::trackPoint(exposure, 0.6));
    // A framing lands while the operator still holds the thumb.
    library().setAdjustments(
        *photo, photo->adjustments().copyWith({.crop = CropRatio::r3x4, .frame = std::vector<double>{0.1, 0.1, 0.5, 0.6}}),
        "Auto frame: ID photo 3×4");
    // This move must put the exposure into the photo's present edit. If the panel kept a copy from
    // the moment of the press, the frame and ratio set in between would be lost here. The
    // exposure's zero is at the middle and 1.2 is expected at 0.7, which fits a range of -3 to 3:
    // -3 + 6 * 0.7.
    panelinput::moveHeld(exposure, panelinput::trackPoint(exposure, 0.7));
    panelinput::release(exposure, panelinput::trackPoint(exposure, 0.7));
    EXPECT_EQ(photo->adjustments().fields().frame, (std::vector<double>{0.1, 0.1, 0.5, 0.6}));
    EXPECT_EQ(photo->adjustments().fields().crop, CropRatio::r3x4);
    EXPECT_NEAR(photo->adjustments().fields().exposure, 1.2, 0.05);
}

TEST_F(AdjustToolTest, AStoredValueOutOfRangeIsShownAndWrittenOnlyOnceMoved) {
    const PhotoPtr photo = openWithPanel();
    const Adjustments stored({.exposure = 5, .tint = -1.4, .grain = 2});
    library().setAdjustments(*photo, stored, "Test");
    const std::size_t steps = history(*photo).size();
    // The thumb stops at the end of its track while the readout tells the stored value, so an
    // exposure of 5 stands at the maximum and reads +5.00 EV. A tint of -1.4 stands at 0, the left
    // end, and reads -140.
    EXPECT_EQ(track("adjust-exposure")->value(), track("adjust-exposure")->maximum());
    EXPECT_EQ(child<AdjustSlider>("adjust-exposure")->readout(), "+5.00 EV");
    EXPECT_EQ(track("adjust-tint")->value(), 0);
    EXPECT_EQ(child<AdjustSlider>("adjust-tint")->readout(), "-140");
    EXPECT_EQ(child<AdjustSlider>("adjust-grain")->readout(), "200");
    // Gives any delayed signal the chance to write, so that the comparison below would notice a
    // clamped value being stored.
    QApplication::processEvents();
    EXPECT_EQ(photo->adjustments(), stored);
    EXPECT_EQ(history(*photo).size(), steps) << "showing a value writes nothing";

    child<AdjustSlider>("adjust-tint")->plusButton()->click();
    // A small step up from -1.4 is still below the range, so the result is its lower end, -1. Only
    // the tint is written: the exposure remains 5 although its thumb can't show it.
    EXPECT_DOUBLE_EQ(photo->adjustments().fields().tint, -1) << "plus from -1.4 is clamped into the range";
    EXPECT_EQ(photo->adjustments().fields().exposure, 5) << "the other values stay as stored";
}

TEST_F(AdjustToolTest, ANewSelectionKeepsThePanelAndSendsEditsToTheNewPhoto) {
    const PhotoPtr first = openWithPanel();
    const PhotoPtr second = library().photos().back();
    library().setAdjustments(*second, Adjustments({.contrast = 0.4}), "Test");
    // Kept to compare afterwards: setPhoto has to reuse the same widgets, not build new ones.
    QWidget* slider = child<AdjustSlider>("adjust-contrast");
    panel->setPhoto(second);
    EXPECT_EQ(child<AdjustSlider>("adjust-contrast"), slider) << "not rebuilt";
    EXPECT_EQ(child<AdjustSlider>("adjust-contrast")->readout(), "40");
    child<QToolButton>("white-balance-Shade")->click();
    // The shade preset adds its temperature and tint to the contrast the second photo already had,
    // which shows that the edit starts from the new photo and not from the first one.
    EXPECT_EQ(second->adjustments(), Adjustments({.contrast = 0.4, .temperature = 0.35, .tint = 0.05}));
    EXPECT_TRUE(first->adjustments().isIdentity());
    EXPECT_EQ(library().historyOf(*second).back().label(), "Adjust");
}

TEST_F(AdjustToolTest, TheHslEditorFollowsTheSlidersAndTheCurveSitsInItsSection) {
    openWithPanel();
    QWidget* saturation = child<QWidget>("adjust-saturation");
    // Positions are measured in the panel's content widget, so they don't depend on how far the
    // panel is scrolled.
    const int hslTop = child<HslPanel>(QString())->mapTo(panel->widget(), QPoint()).y();
    // The HSL editor has to begin at least 16 pixels below the lower edge of the saturation
    // slider.
    EXPECT_GE(hslTop, saturation->mapTo(panel->widget(), QPoint()).y() + saturation->height() + 16);
    auto* curve = child<CurveEditor>(QString());
    EXPECT_LT(hslTop, curve->mapTo(panel->widget(), QPoint()).y());
    EXPECT_EQ(sectionTitle(curve->parentWidget()), "Tone curve");
    EXPECT_LT(curve->mapTo(panel->widget(), QPoint()).y(),
              child<QWidget>("adjust-vignette")->mapTo(panel->widget(), QPoint()).y());
}

TEST_F(AdjustToolTest, ANewSelectionKeepsTheBandAndChannelAndTheirEditsGoToTheNewPhoto) {
    const PhotoPtr first = openWithPanel();
    const PhotoPtr second = library().photos().back();
    const std::vector<double> green = {0, 0.3, 0.55, 0.8, 1};
    library().setAdjustments(*second, Adjustments({.hsl = {{HslBand::blue, HslAdjust(-8, 0, 0)}}, .curveG = green}),
                             "Test");
    // The band and the channel are chosen while the first photo is shown. They belong to the
    // editors and not to the photo, so they must survive the switch below.
    child<BandSwatch>("hsl-swatch-blue")->click();
    child<QAbstractButton>("curve-channel-G")->click();
    auto* hsl = child<HslPanel>(QString());
    auto* curve = child<CurveEditor>(QString());
    panel->setPhoto(second);
    EXPECT_EQ(child<HslPanel>(QString()), hsl) << "not rebuilt";
    EXPECT_EQ(child<CurveEditor>(QString()), curve) << "not rebuilt";
    EXPECT_EQ(hsl->band(), HslBand::blue);
    EXPECT_EQ(curve->channel(), CurveChannel::g);
    EXPECT_EQ(child<AdjustSlider>("hsl-hue")->readout(), "-8°");
    // The green curve of the second photo appears, which shows both that the channel was kept and
    // that its points were read anew.
    EXPECT_EQ(curve->area()->points(), green);

    const std::size_t steps = history(*second).size();
    child<AdjustSlider>("hsl-hue")->plusButton()->click();
    // The curve takes arrow keys through its focus. Up raises the knot it has selected, here the
    // middle one, by 0.01: from 0.55 to 0.56.
    curve->area()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(curve->area(), Qt::Key_Up);
    EXPECT_EQ(second->adjustments().hslFor(HslBand::blue), HslAdjust(-7, 0, 0));
    EXPECT_NEAR(second->adjustments().fields().curveG[2], 0.56, 1e-9);
    // The hue button and the curve key edit different parts, but within the panel they count as
    // one run of changes and make a single step.
    EXPECT_EQ(history(*second).size(), steps + 1) << "both merge into the panel's one step";
    EXPECT_EQ(history(*second).back().label(), "Adjust");
    EXPECT_TRUE(first->adjustments().isIdentity());
}

TEST_F(AdjustToolTest, TheHslEditorAndTheCurveShowTheLibrarysChangesInPlace) {
    const PhotoPtr photo = openWithPanel();
    const std::vector<double> rgb = {0.05, 0.25, 0.5, 0.8, 1};
    library().setAdjustments(*photo, Adjustments({.hsl = {{HslBand::orange, HslAdjust(12, 0, 0)}}, .curveRgb = rgb}),
                             "Test");
    // No events are processed after setAdjustments, so the controls have to be up to date by the
    // time the call returns.
    EXPECT_EQ(child<AdjustSlider>("hsl-hue")->readout(), "12°");
    EXPECT_EQ(child<CurveEditor>(QString())->area()->points(), rgb);
    EXPECT_TRUE(child<BandSwatch>("hsl-swatch-orange")->isShifted());
    library().setAdjustments(*photo, Adjustments(), "Test");
    EXPECT_EQ(child<AdjustSlider>("hsl-hue")->readout(), "0°");
    // An empty curve is shown as the points curvePoints gives for it, so that is the expected
    // value and not an empty list.
    EXPECT_EQ(child<CurveEditor>(QString())->area()->points(), curvePoints({}));
    EXPECT_FALSE(child<BandSwatch>("hsl-swatch-orange")->isShifted());
}

// Every button, chip and slider of both panels is reached by Tab, carries its label as its
// name and looks different while it has the focus.
void expectReachableAndNamed(QWidget* panel, QWidget* screen) {
    // A widget only has the focus while its window is active, so the checks in the loop would fail
    // without this and the wait that follows.
    QApplication::setActiveWindow(screen);
    // An ASSERT returns from this helper alone; the calling test goes on with its own checks.
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    int controls = 0;
    for (QWidget* control : panel->findChildren<QWidget*>()) {
        // Containers, labels and the curve area are left out. Only buttons, chips among them, and
        // sliders are held to the rules below.
        if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QSlider*>(control)) continue;
        ++controls;
        const std::string name = control->objectName().toStdString();
        // Tab reaches an exclusive group through its checked button, and the arrows the others.
        const auto* button = qobject_cast<QAbstractButton*>(control);
        const bool reachedByArrows = button && button->group() && button->group()->exclusive() && !button->isChecked();
        EXPECT_TRUE((control->focusPolicy() & Qt::TabFocus) || reachedByArrows) << name;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr) << name;
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << name;
        // Taken before the control gets the focus and compared with a second picture afterwards.
        // Equal pictures mean that a keyboard user could not see where the focus is.
        const QImage before = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_TRUE(control->hasFocus()) << name;
        EXPECT_NE(control->grab().toImage(), before) << name << " shows no focus";
    }
    // Guards against an empty pass: if no control were found, the loop would check nothing and
    // succeed.
    EXPECT_GT(controls, 0);
}

TEST_F(AdjustToolTest, EveryControlIsReachedByTabNamedAndShowsItsFocus) {
    openWithPanel();
    expectReachableAndNamed(panel, screen.get());
    // The helper asks only for a name that isn't empty; this pins one down to its text.
    EXPECT_EQ(track("adjust-exposure")->accessibleName(), "Exposure");
}

TEST_F(CropToolTest, EveryControlIsReachedByTabNamedAndShowsItsFocus) {
    openWithPanel();
    expectReachableAndNamed(panel, screen.get());
    EXPECT_EQ(child<QAbstractButton>("crop-rotate-left")->accessibleName(), "Rotate left");
}

TEST_F(CropToolTest, TheGeometrySlidersReadAndKeepTheirRanges) {
    const PhotoPtr photo = openWithPanel();
    // thumbShare is the expected place on the track, worked out from the control's range. An angle
    // of 12.5 in -45 to 45 lies at (12.5 + 45) / 90, and a perspective of 0.333 in -1 to 1 at
    // 1.333 / 2 = 0.6665. An angle of 60 is beyond the range, so it reads 60.0° with the thumb at
    // the end.
    const struct {
        AdjustmentFields stored;
        const char* key;
        const char* shown;
        double thumbShare;
    } cases[] = {
        {{.angle = 12.5}, "crop-angle", "12.5°", 57.5 / 90},
        {{.angle = -45}, "crop-angle", "-45.0°", 0},
        {{.angle = 60}, "crop-angle", "60.0°", 1},
        {{.perspectiveV = -1}, "crop-perspective-vertical", "-100", 0},
        {{.perspectiveH = 0.333}, "crop-perspective-horizontal", "33", 0.6665},
        {{.lensDistortion = 1}, "crop-lens-distortion", "100", 1},
    };
    for (const auto& c : cases) {
        // Replaces the whole edit, so nothing from the row before carries over to the next.
        library().setAdjustments(*photo, Adjustments(c.stored), "Test");
        EXPECT_EQ(child<AdjustSlider>(c.key)->readout(), c.shown) << c.key;
        EXPECT_NEAR(track(c.key)->value(), c.thumbShare * track(c.key)->maximum(), 1) << c.key;
    }
    QSlider* angle = track("crop-angle");
    // The last row left the angle at 0, so this really moves the thumb. QSlider signals nothing
    // when it is set to the value it already has.
    angle->setValue(angle->maximum());
    EXPECT_EQ(photo->adjustments().fields().angle, 45) << "a move keeps within -45 to 45";
}

TEST_F(CropToolTest, VerticalThenHorizontalIsOneCropStepWithBoth) {
    const PhotoPtr photo = openWithPanel();
    const std::size_t steps = history(*photo).size();
    // Both perspectives run from -1 to 1 with the middle at 0: a share of 0.7 gives 0.4 and one of
    // 0.3 gives -0.4.
    panelinput::drag(track("crop-perspective-vertical"), 0.5, {0.6, 0.7});
    panelinput::drag(track("crop-perspective-horizontal"), 0.5, {0.4, 0.3});
    child<QAbstractButton>("crop-rotate-right")->click();
    // Two drags and a quarter turn make one step, and the checks below make sure that none of the
    // three overwrote another.
    ASSERT_EQ(history(*photo).size(), steps + 1);
    EXPECT_EQ(history(*photo).back().label(), "Crop");
    const AdjustmentFields& fields = photo->adjustments().fields();
    EXPECT_NEAR(fields.perspectiveV, 0.4, 0.02);
    EXPECT_NEAR(fields.perspectiveH, -0.4, 0.02);
    EXPECT_EQ(fields.rotation, 1);
}

TEST_F(CropToolTest, TheAutoFrameIconsTakeTheColourOfANewTheme) {
    openWithPanel();
    auto* chip = child<AutoFrameChip>("auto-frame-yearbook");
    // The panel was shown in the light theme, so starting with dark makes both passes a real
    // change of colour.
    for (Brightness brightness : {Brightness::dark, Brightness::light}) {
        StudioTheme::install(screen.get(), buildTheme(brightness, false));
        QApplication::processEvents();
        const QImage icon = chip->icon().pixmap(chip->iconSize()).toImage();
        // The glyph's most opaque pixel is drawn in the text colour.
        QColor strongest(Qt::transparent);
        // Pixels at the glyph's edge are partly transparent, and their colour is less exact, so
        // the search keeps the pixel with the highest alpha.
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (icon.pixelColor(x, y).alpha() > strongest.alpha()) strongest = icon.pixelColor(x, y);
        const QColor text = StudioTheme::colors(chip).text;
        // Compares lightness with some tolerance rather than exact colours, which is enough to
        // tell light text from dark.
        EXPECT_NEAR(strongest.lightnessF(), text.lightnessF(), 0.1) << int(brightness);
    }
}

// Each shown text of a panel, read again after a live switch of the language.
struct ShownText {
    const char* key;
    // Gets the widget found under `key` and returns the text to check, so one table can mix button
    // texts, tooltips and accessible names.
    std::function<QString(QWidget*)> read;
    const char* english;
};

void expectTextsFollowTheLanguage(QWidget* screen, const std::vector<ShownText>& texts) {
    // The event goes to the screen alone. QWidget hands a LanguageChange on to its children, which
    // is how it reaches the panel and its controls.
    const auto check = [&](bool vietnamese) {
        l10n::setVietnamese(vietnamese);
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(screen, &change);
        for (const ShownText& text : texts) {
            QWidget* widget = screen->findChild<QWidget*>(text.key);
            ASSERT_NE(widget, nullptr) << text.key;
            EXPECT_EQ(text.read(widget), l10n::tr(text.english)) << text.key << " in Vietnamese: " << vietnamese;
            // The comparison above would also hold for a text without a translation, as both sides
            // would be English. This one requires the Vietnamese to differ.
            if (vietnamese) {
                EXPECT_NE(text.read(widget), text.english) << text.key;
            }
        }
    };
    // Vietnamese first, then English, so both switches are real changes and the language is back
    // to English when the helper ends.
    check(true);
    check(false);
}

// The cast is unchecked, so this reader may be paired only with keys that name an AdjustSlider,
// and buttonText only with those of buttons.
QString sliderLabel(QWidget* slider) { return static_cast<AdjustSlider*>(slider)->slider()->accessibleName(); }
QString buttonText(QWidget* button) { return static_cast<QAbstractButton*>(button)->text(); }

TEST_F(AdjustToolTest, TheTextsFollowALiveLanguageSwitch) {
    openWithPanel();
    expectTextsFollowTheLanguage(screen.get(),
                                 {{"adjust-exposure", sliderLabel, "Exposure"},
                                  {"adjust-tint", sliderLabel, "Tint"},
                                  {"adjust-grain", sliderLabel, "Grain"},
                                  {"white-balance-Tungsten", buttonText, "Tungsten"},
                                  {"adjust-light-reset", buttonText, "Reset"}});
    const auto* exposure = child<AdjustSlider>("adjust-exposure");
    // Switched once more by hand, because the helper above left the panel in English.
    l10n::setVietnamese(true);
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(screen.get(), &change);
    // The helper read the accessible name of the slider; this is the label drawn above it, which
    // has to be translated separately.
    EXPECT_EQ(exposure->findChild<QLabel*>()->text(), l10n::tr("Exposure")) << "the label row too";
    EXPECT_EQ(sectionTitle(child<AdjustSlider>("adjust-vignette")->parentWidget()), l10n::tr("Effects"));
    l10n::setVietnamese(false);
}

TEST_F(CropToolTest, TheTextsFollowALiveLanguageSwitch) {
    openWithPanel();
    expectTextsFollowTheLanguage(
        screen.get(),
        {{"crop-rotate-left", [](QWidget* button) { return button->toolTip(); }, "Rotate left"},
         {"crop-flip-vertical", [](QWidget* button) { return button->accessibleName(); }, "Flip vertical"},
         {"crop-ratio-original", buttonText, "Original"},
         {"auto-frame-id4x6", buttonText, "ID photo 4×6"},
         {"crop-angle", sliderLabel, "Fine-tune angle"},
         {"crop-lens-distortion", sliderLabel, "Lens distortion"}});
}

// The Crop panel with the engine on synthetic networks whose detector finds `faces`; the
// engine starts before the studio's fixture would start it without models.
struct EngineWithModels {
    // The models are written while the member is initialised, so the files exist by the time the
    // pool starts with their path.
    explicit EngineWithModels(const std::vector<testmodels::DetectedFace>& faces)
        : models(testmodels::writeModels(testsupport::makeTempDir("models"), {640, 480}, faces)) {
        EngineWorkerPool::start(models.string());
    }
    fs::path models;
};

// The order of the bases matters. C++ constructs them from left to right, so the engine with
// models is running before CropToolTest sets up the studio. Swapped, the fixture would start its
// engine first, without models.
class AutoFrameTest : private EngineWithModels, public CropToolTest {
protected:
    // GoogleTest creates fixtures without arguments, so the usual single face is a default and the
    // variant without a face passes an empty list from its own constructor.
    explicit AutoFrameTest(std::vector<testmodels::DetectedFace> faces = {{270, 100, 100, 120}})
        : EngineWithModels(faces) {}

    // A 1280 x 960 photo, detected at 640 x 480.
    PhotoPtr openPortrait() {
        // The only photo this fixture writes, so front() below is the portrait.
        writePhoto("portrait.jpg", quadrants(1280, 960), 10);
        openFolder();
        PhotoPtr photo = library().photos().front();
        showPanel(photo);
        return photo;
    }
    // Null while no message shows, which the tests use both to wait for one and to check that none
    // came.
    QWidget* snackBar() const { return screen->findChild<QWidget*>("snack-bar"); }
};

class AutoFrameWithoutFaceTest : public AutoFrameTest {
protected:
    AutoFrameWithoutFaceTest() : AutoFrameTest({}) {}
};

TEST_F(AutoFrameTest, AFramedPhotoGainsTheStepOfItsStyleAndShowsNoRatio) {
    const PhotoPtr photo = openPortrait();
    auto* chip = child<AutoFrameChip>("auto-frame-id3x4");
    chip->click();
    // Checked directly after the click, before any waiting, so the chip has to show its work at
    // once.
    EXPECT_TRUE(chip->running()) << "the chip spins while the framing runs";
    ASSERT_TRUE(eventually([&] { return photo->adjustments().hasFrame(); }));
    // Waited for separately, since the frame may be on the photo a moment before the chip stops.
    ASSERT_TRUE(eventually([&] { return !chip->running(); }));
    EXPECT_EQ(history(*photo).back().label(), "Auto frame: ID photo 3×4");
    EXPECT_EQ(photo->adjustments().fields().crop, CropRatio::r3x4);
    // The photo's ratio is 3×4, but it comes from a frame, so not even the chip of that ratio may
    // be checked.
    for (CropRatio crop : kCropRatios)
        EXPECT_FALSE(child<QToolButton>("crop-ratio-" + QString::fromUtf8(name(crop).data()))->isChecked())
            << name(crop);
    EXPECT_EQ(snackBar(), nullptr) << "success is told by the photo alone";
}

TEST_F(AutoFrameWithoutFaceTest, NoFaceLeavesThePhotoAndSaysSo) {
    const PhotoPtr photo = openPortrait();
    const std::size_t steps = history(*photo).size();
    auto* chip = child<AutoFrameChip>("auto-frame-yearbook");
    chip->click();
    // Nothing changes on the photo in this case, so the message is the one sign of the end to wait
    // for. By then the chip must have stopped too.
    ASSERT_TRUE(eventually([&] { return snackBar() != nullptr; }));
    EXPECT_EQ(snackBar()->findChild<QLabel*>()->text(), "Auto frame: no face found in this photo");
    EXPECT_FALSE(chip->running());
    EXPECT_TRUE(photo->adjustments().isIdentity());
    EXPECT_EQ(history(*photo).size(), steps);
}

TEST_F(AutoFrameTest, FramingsStartedTogetherEachRecordTheirStepAndTheLastToFinishWins) {
    const PhotoPtr photo = openPortrait();
    auto* id = child<AutoFrameChip>("auto-frame-id3x4");
    auto* square = child<AutoFrameChip>("auto-frame-yearbookSquare");
    id->click();
    square->click();
    // A second click on a chip that is already running. The checks below allow for it: they ask
    // that the label is in the history, not how often.
    square->click();
    EXPECT_TRUE(id->running());
    EXPECT_TRUE(square->running());
    ASSERT_TRUE(eventually([&] { return !id->running() && !square->running(); }));
    std::vector<QString> labels;
    for (const HistoryEntry& step : history(*photo)) labels.push_back(step.label());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Auto frame: ID photo 3×4"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Auto frame: Yearbook square"), labels.end());
    // The two framings may finish in either order, so the expected ratio is taken from the last
    // step: 3×4 after the ID photo, 1×1 after the yearbook square.
    const CropRatio last = history(*photo).back().label() == "Auto frame: ID photo 3×4" ? CropRatio::r3x4 : CropRatio::r1x1;
    EXPECT_EQ(photo->adjustments().fields().crop, last) << "the photo holds the framing that finished last";
    EXPECT_TRUE(photo->adjustments().hasFrame());
    EXPECT_EQ(snackBar(), nullptr);
}

// An edited photo: a warm, brighter, vignetted look with a flip.
Adjustments editedLook() {
    // Besides slider values this holds an HSL band and a curve of five knots, so the pictures show
    // those editors away from their neutral state too.
    return Adjustments({.exposure = 0.35, .contrast = 0.2, .shadows = 0.25, .temperature = 0.35, .tint = 0.05,
                        .vibrance = 0.3, .hsl = {{HslBand::orange, HslAdjust(-6, 0.18, 0.12)}}, .flipH = true,
                        .grain = 0.1, .vignette = -0.25, .curveRgb = {0.04, 0.22, 0.52, 0.82, 0.97}});
}

TEST_F(AdjustToolTest, TheAdjustPanelOnAnEditedPhotoInEachThemeAndLanguage) {
    testsupport::pinScreenshotFonts();
    writeThree();
    openFolder();
    const PhotoPtr photo = library().photos().front();
    // Stored before the panel is built, so the pictures also cover what a panel reads from its
    // photo when it is created.
    library().setAdjustments(*photo, editedLook(), "Test");
    const struct {
        Brightness brightness;
        bool vietnamese;
        const char* reference;
    } cases[] = {
        {Brightness::light, false, "adjust_tool_panel_light.png"},
        {Brightness::dark, false, "adjust_tool_panel_dark.png"},
        {Brightness::light, true, "adjust_tool_panel_light_vi.png"},
        {Brightness::dark, true, "adjust_tool_panel_dark_vi.png"},
    };
    for (const auto& c : cases) {
        l10n::setVietnamese(c.vietnamese);
        // Builds a new panel for each theme and language, after the language is set. 1500 instead
        // of the usual 900 pixels brings more of the long panel into the picture.
        showPanel(photo, c.brightness, 1500);
        EXPECT_TRUE(testsupport::matchesScreenshot(*screen, QStringLiteral("app/ui/panels/screenshots/") + c.reference));
    }
    l10n::setVietnamese(false);
}

TEST_F(CropToolTest, TheCropPanelInEachLanguage) {
    testsupport::pinScreenshotFonts();
    writeThree();
    openFolder();
    const PhotoPtr photo = library().photos().front();
    // A ratio, a flip and an angle together, so the pictures show chosen buttons and a thumb off
    // its middle.
    library().setAdjustments(*photo, Adjustments({.crop = CropRatio::r4x5, .flipH = true, .angle = 2.5}), "Test");
    for (const bool vietnamese : {false, true}) {
        l10n::setVietnamese(vietnamese);
        showPanel(photo, Brightness::light, 760);
        EXPECT_TRUE(testsupport::matchesScreenshot(
            *screen, vietnamese ? "app/ui/panels/screenshots/crop_tool_panel_vi.png"
                                : "app/ui/panels/screenshots/crop_tool_panel.png"));
    }
    // Puts English back for the tests that follow, which compare English texts without setting the
    // language themselves.
    l10n::setVietnamese(false);
}

}  // namespace
