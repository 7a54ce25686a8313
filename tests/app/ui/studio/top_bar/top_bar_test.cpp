// The studio window's top bars: what each control enables and does against the real library,
// shutter and simulated camera, the More menu of the narrow layout, the way back and to the
// kiosk, and their pictures.
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/l10n/tr.h"
#include "app/ui/file_choosers.h"
#include "app/ui/kiosk_calls.h"
#include "app/ui/navigator.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/top_bar/camera_pill.h"
#include "app/ui/studio/top_bar/compact_top_bar.h"
#include "app/ui/studio/top_bar/studio_top_bar.h"
#include "ptp/ptp_codes.h"
#include "screenshot.h"
#include "tests/app/ui/studio/studio_fixture.h"

namespace {

// Finds the page's controls by object name, clicks or triggers them, and compares their text,
// colour and enabled state with what the library, the shutter and the page then report. Camera,
// folder and peek changes arrive asynchronously, so tests wait for the state itself and let the
// event loop run before they read the widgets. The helpers here are shared by the fixtures derived
// from this one, which show the page pushed on a navigator or compare it with pictures. The kiosk
// call and the language are shared by the whole process, so a test that sets the call or switches
// to Vietnamese puts it back at its end.
class TopBarTest : public StudioTest {
protected:
    // The name is relative to the test's folder, so "Wedding 2026/b.jpg" picks a photo in a folder
    // below it. The events are processed here so that callers can check the controls straight
    // away.
    void select(const std::string& name) {
        library().select(folder / name);
        QApplication::processEvents();
    }

    // Qt also reports a widget as disabled while a parent is disabled.
    bool enabled(const char* key) const { return find<QWidget>(key)->isEnabled(); }
    // Qt counts a widget as visible only while its parents are too, so this needs a shown page and
    // is false for a control in a hidden bar.
    bool shown(const char* key) const { return find<QWidget>(key)->isVisible(); }

    // Whether the icon button shows its selected state (the accent colour).
    bool selectedLook(const char* key) const {
        // The accent comes from the button's own theme, so the comparison holds in light and dark
        // alike.
        auto* button = find<IconButton>(key);
        return button->color() == StudioTheme::colors(button).accent;
    }

    // Entries are found by object name, such as "redo" or "fit", so the lookup does not depend on
    // the menu's wording.
    QAction* entry(const char* key) const { return find<QMenu>("compact-more-menu")->findChild<QAction*>(key); }
    QPushButton* shootButton() const { return find<QPushButton>("top-bar-shoot"); }
};

// Checks one page in two states: over an empty folder, then over the same folder with one unedited
// photo selected.
TEST_F(TopBarTest, WithoutASelectedPhotoThePhotoCommandsAreDisabledAndTheDriveStatusAbsent) {
    openFolder();
    showPage();
    // The disabled checks below mean something only while nothing is selected.
    ASSERT_FALSE(library().selected());
    for (const char* key : {"top-bar-undo", "top-bar-redo", "top-bar-eye", "top-bar-mirror", "top-bar-reset"})
        EXPECT_FALSE(enabled(key)) << key;
    EXPECT_FALSE(shown("drive-sync"));
    // The histogram button works without a photo, unlike the commands above.
    EXPECT_TRUE(enabled("top-bar-histogram"));
    writePhoto("a.jpg", quadrants(), 100);
    // The folder is opened a second time because the photo was written after the first opening.
    openFolder();
    select("a.jpg");
    EXPECT_TRUE(enabled("top-bar-eye"));
    EXPECT_TRUE(enabled("top-bar-mirror"));
    EXPECT_FALSE(enabled("top-bar-undo")) << "nothing to undo yet";
    EXPECT_FALSE(enabled("top-bar-reset")) << "not edited";
    EXPECT_TRUE(shown("drive-sync"));
}

// Follows one photo's history: the mirror is the first step and the reset the second. Undo takes
// back only the reset, so the photo is mirrored again, and redo applies the reset once more.
TEST_F(TopBarTest, MirrorUndoRedoAndResetAllGoThroughTheLibraryHistory) {
    writeThree();
    openFolder();
    showPage();
    select("a.jpg");
    // Asks the library for the selected photo at each call, so every check sees the adjustments as
    // they are after the latest click.
    const auto flipped = [&] { return library().selected()->adjustments().fields().flipH; };
    const auto click = [&](const char* key) { find<QAbstractButton>(key)->click(); };
    click("top-bar-mirror");
    EXPECT_TRUE(flipped());
    EXPECT_TRUE(selectedLook("top-bar-mirror"));
    EXPECT_TRUE(enabled("top-bar-reset"));
    EXPECT_TRUE(enabled("top-bar-undo"));

    click("top-bar-reset");
    EXPECT_TRUE(library().selected()->adjustments().isIdentity());
    EXPECT_FALSE(selectedLook("top-bar-mirror"));
    EXPECT_FALSE(enabled("top-bar-reset"));
    // The reset is a new edit, so there is nothing to redo until an undo has been made.
    EXPECT_FALSE(enabled("top-bar-redo"));
    click("top-bar-undo");
    EXPECT_TRUE(flipped()) << "the reset was one undoable step";
    ASSERT_TRUE(enabled("top-bar-redo"));
    click("top-bar-redo");
    EXPECT_FALSE(flipped());

    // Mirrored and back: the edit is neutral again while the history holds steps.
    click("top-bar-mirror");
    // The second click turns flipH from true back to false. Reset follows the edit, which is
    // neutral again, while undo follows the history, which still holds the steps.
    click("top-bar-mirror");
    EXPECT_FALSE(flipped());
    EXPECT_TRUE(enabled("top-bar-undo"));
    EXPECT_FALSE(enabled("top-bar-reset"));
}

// The text depends on the rounded percentage: 1.004 is 100.4, rounds to 100 and reads "Fit", while
// 1.006 is 100.6 and reads "101%".
TEST_F(TopBarTest, TheZoomReadsFitWhileTheScaleRoundsToOneHundredPercent) {
    writeThree();
    openFolder();
    showPage();
    select("a.jpg");
    const struct {
        double scale;
        const char* shown;
    } cases[] = {{1, "Fit"}, {1.004, "Fit"}, {1.006, "101%"}, {1.25, "125%"}, {8, "800%"}};
    for (const auto& c : cases) {
        page->setZoom(c.scale);
        // The top bar and the separate zoom readout must agree on the text at each scale.
        EXPECT_EQ(find<QAbstractButton>("top-bar-zoom")->text(), c.shown) << c.scale;
        EXPECT_EQ(find<QPushButton>("zoom-readout")->text(), c.shown) << c.scale;
    }
    // The last case left the scale at 8, so the button has a real change to make.
    find<QAbstractButton>("top-bar-fit")->click();
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1);
}

TEST_F(TopBarTest, TheZoomMenuOffersFitAndFiveSteps) {
    openFolder();
    showPage();
    // The checks below go by position: entry 0 is "Fit to screen" and entry 4 is "400%".
    const QList<QAction*> entries = find<QMenu>("top-bar-zoom-menu")->actions();
    QStringList labels;
    for (QAction* action : entries) labels << action->text();
    EXPECT_EQ(labels, QStringList({"Fit to screen", "150%", "200%", "300%", "400%", "600%"}));
    entries[4]->trigger();
    EXPECT_DOUBLE_EQ(page->zoomScale(), 4);
    EXPECT_EQ(find<QAbstractButton>("top-bar-zoom")->text(), "400%");
    entries[0]->trigger();
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1);
}

// Covers a countdown that loses its camera halfway: it keeps running and can be cancelled, and
// only then does the button go back to needing a camera.
TEST_F(TopBarTest, ShootCountsDownCancelsAndWaitsForACamera) {
    writeThree();
    start();
    showPage();
    // The camera is found asynchronously, and the button is checked as enabled only once the
    // camera is ready.
    ASSERT_TRUE(eventually([&] { return controller->camera().status() == CameraStatus::ready; }));
    tether().setCountdown(3);
    QPushButton* shoot = shootButton();
    EXPECT_EQ(shoot->text(), "Shoot");
    EXPECT_EQ(shoot->toolTip(), "Shoot (Space)");
    ASSERT_TRUE(shoot->isEnabled());
    shoot->click();
    EXPECT_EQ(shoot->text(), "Cancel (3)");
    // Time here is the test's own clock, so one second takes the countdown from 3 to 2 without a
    // real wait.
    time.advance(std::chrono::seconds(1));
    QApplication::processEvents();
    EXPECT_EQ(shoot->text(), "Cancel (2)");

    rig.unplug(cameraId);
    // Time has to pass before the loss is noticed. The text still reads "Cancel (2)" afterwards,
    // so this must take less than the countdown's next full second.
    ASSERT_TRUE(passTimeUntil([&] { return controller->camera().status() == CameraStatus::waiting; }));
    QApplication::processEvents();
    ASSERT_TRUE(controller->shutter().countdown()) << "the countdown outlives the camera";
    EXPECT_TRUE(shoot->isEnabled()) << "a running countdown can always be cancelled";
    EXPECT_EQ(shoot->text(), "Cancel (2)");
    shoot->click();
    EXPECT_FALSE(controller->shutter().countdown());
    EXPECT_EQ(shoot->text(), "Shoot");
    // With the countdown gone, the missing camera decides again: the button is disabled and its
    // tooltip says what to connect.
    EXPECT_FALSE(shoot->isEnabled());
    EXPECT_EQ(shoot->toolTip(), "Connect a camera by USB to shoot from here");
}

TEST_F(TopBarTest, ShootReadsShootingWhileTheCameraFires) {
    start();
    showPage();
    ASSERT_TRUE(eventually([&] { return controller->camera().status() == CameraStatus::ready; }));
    // With no countdown the click goes straight to the capture.
    tether().setCountdown(0);
    // Leaving the capture command unanswered keeps the shutter busy long enough to read the button
    // in that state.
    fujifilm->neverAnswer(ptp::kInitiateCapture);
    shootButton()->click();
    ASSERT_TRUE(eventually([&] { return controller->shutter().busy(); }));
    QApplication::processEvents();
    EXPECT_EQ(shootButton()->text(), "Shooting…");
    EXPECT_FALSE(shootButton()->isEnabled());
    // The unanswered capture times out on the camera's clock.
    ASSERT_TRUE(passTimeUntil([&] { return !controller->shutter().busy(); }));
    QApplication::processEvents();
    EXPECT_EQ(shootButton()->text(), "Shoot");
}

// A camera name that is missing and one that is empty both give "Camera" when ready. While
// connecting, the name is ignored: "X-T4" still reads "Connecting…".
TEST(CameraPillTest, EachStatusHasItsDotAndText) {
    // There is no fixture here to choose the language, and the expected texts are English.
    l10n::setVietnamese(false);
    const struct {
        CameraStatus status;
        std::optional<QString> name;
        // A pointer to a member of StudioColors: each case names a role in the palette, so no
        // theme has to be built to compare it.
        QColor StudioColors::*dot;
        const char* text;
    } cases[] = {
        {CameraStatus::unsupported, std::nullopt, &StudioColors::textMuted, "No tethering"},
        {CameraStatus::waiting, std::nullopt, &StudioColors::textMuted, "No camera"},
        {CameraStatus::connecting, QString("X-T4"), &StudioColors::warning, "Connecting…"},
        {CameraStatus::ready, QString("FUJIFILM X-T4"), &StudioColors::success, "FUJIFILM X-T4"},
        {CameraStatus::ready, std::nullopt, &StudioColors::success, "Camera"},
        {CameraStatus::ready, QString(), &StudioColors::success, "Camera"},
        {CameraStatus::failed, std::nullopt, &StudioColors::danger, "Camera error"},
    };
    for (const auto& c : cases) {
        const CameraPillLook look = cameraPillLook(c.status, c.name);
        EXPECT_EQ(look.dot, c.dot) << c.text;
        EXPECT_EQ(look.text, c.text);
    }
}

TEST_F(TopBarTest, ThePillsFollowTheCamera) {
    // The page is shown before the camera starts, so the pill is first seen without one and then
    // has to update itself.
    showPage();
    auto* pill = find<CameraPill>("camera-pill");
    EXPECT_EQ(find<QLabel>("camera-pill-text")->text(), "No camera");
    EXPECT_EQ(pill->toolTip(), "Tethered capture");
    start();
    ASSERT_TRUE(eventually([&] { return controller->camera().status() == CameraStatus::ready; }));
    EXPECT_EQ(find<QLabel>("camera-pill-text")->text(), *controller->camera().cameraName());
    EXPECT_EQ(pill->dotColor(), StudioTheme::colors(pill).success);
    // At 899 pixels the page uses its narrow layout, whose bar has a pill of its own that must
    // show the same status.
    page->resize(899, 700);
    QApplication::processEvents();
    EXPECT_EQ(find<CameraPill>("compact-camera-pill")->dotColor(), StudioTheme::colors(pill).success);
}

// A short press toggles the original and stays; a long one shows it only until the release. The
// two must not mix, or letting go after a peek would also switch the toggle.
TEST_F(TopBarTest, TheEyeTogglesOnAClickAndPeeksOnlyWhileHeld) {
    writeThree();
    openFolder();
    showPage();
    select("a.jpg");
    auto* eye = find<QAbstractButton>("top-bar-eye");
    EXPECT_EQ(eye->toolTip(), "Show the original (\\, hold to peek)");
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_TRUE(page->showOriginal());
    EXPECT_EQ(eye->toolTip(), "Showing the original: click for the edit (\\)");
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_FALSE(page->showOriginal());

    QTest::mousePress(eye, Qt::LeftButton);
    // The peek begins only after the button has been held for a while, so the test waits with the
    // mouse still down.
    ASSERT_TRUE(eventually([&] { return page->peek(); }));
    EXPECT_TRUE(page->showsUnedited());
    EXPECT_TRUE(selectedLook("top-bar-eye"));
    QTest::mouseRelease(eye, Qt::LeftButton);
    EXPECT_FALSE(page->peek());
    EXPECT_FALSE(page->showOriginal()) << "the end of a peek is no click";

    // A peek cut short (the wide bar gives way to the compact one) ends with it.
    QTest::mousePress(eye, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return page->peek(); }));
    // The button is hidden while still pressed and no release is ever sent, so the peek has to end
    // without one. Otherwise the page would stay on the unedited photo.
    page->resize(899, 700);
    QApplication::processEvents();
    ASSERT_TRUE(page->narrow());
    EXPECT_FALSE(find<QWidget>("top-bar-eye")->isVisible());
    EXPECT_FALSE(page->peek());
    EXPECT_FALSE(page->showOriginal());
}

TEST_F(TopBarTest, TheModeSwitchesAndTheHistogramToggle) {
    openFolder();
    showPage();
    // Children come in the order they were added: segment 0 is "All Projects" and segment 1 is the
    // retouch mode, which is checked at the start.
    const QList<QAbstractButton*> segments = find<QWidget>("top-bar-mode")->findChildren<QAbstractButton*>();
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments[0]->text(), "All Projects");
    EXPECT_TRUE(segments[1]->isChecked());
    segments[0]->click();
    EXPECT_EQ(page->mode(), StudioMode::projects);
    EXPECT_TRUE(segments[0]->isChecked());
    EXPECT_FALSE(segments[1]->isChecked());
    segments[1]->click();
    EXPECT_EQ(page->mode(), StudioMode::retouch);

    find<QAbstractButton>("top-bar-histogram")->click();
    EXPECT_TRUE(page->showHistogram());
    EXPECT_TRUE(selectedLook("top-bar-histogram"));

    page->resize(899, 700);
    QApplication::processEvents();
    auto* mode = find<QAbstractButton>("compact-mode");
    // The narrow bar has one button in place of two segments, and its tooltip names the mode a
    // click leads to, not the current one.
    EXPECT_EQ(mode->toolTip(), "All Projects");
    mode->click();
    EXPECT_EQ(page->mode(), StudioMode::projects);
    EXPECT_EQ(mode->toolTip(), "Retouch");
}

TEST_F(TopBarTest, EitherFolderButtonOpensTheChosenFolderAndACancelChangesNothing) {
    const std::filesystem::path other = testsupport::makeTempDir("other shoot");
    cv::imwrite((other / "x.jpg").string(), quadrants());
    // One pass for each layout: 1440 pixels shows the wide bar and 899 the narrow one. Each pass
    // opens the first folder again, since the pass before it ended in the other one.
    for (const auto& [width, key] : {std::pair{1440, "top-bar-folder"}, std::pair{899, "compact-folder"}}) {
        openFolder();
        showPage({width, 800});
        auto* button = find<QAbstractButton>(key);
        EXPECT_EQ(button->text(), QString::fromStdString(folder.filename().string())) << key;
        EXPECT_EQ(button->toolTip(), QString::fromStdString(folder.string()));
        std::optional<std::filesystem::path> answer;
        // The chooser reads the answer by reference at each call, so the same one first cancels,
        // while the answer is empty, and later returns the other folder.
        const ScopedFileChoosers chooser([&](const QString&) { return answer; });
        button->click();
        QApplication::processEvents();
        EXPECT_EQ(library().folder(), folder) << "cancelled";
        answer = other;
        button->click();
        // The folder opens asynchronously, so the button's text is read only after the library has
        // changed over.
        ASSERT_TRUE(eventually([&] { return library().folder() == other; })) << key;
        QApplication::processEvents();
        EXPECT_EQ(button->text(), QString::fromStdString(other.filename().string()));
    }
}

TEST_F(TopBarTest, TheMoreMenuOfTheNarrowLayout) {
    writeThree();
    openFolder();
    showPage({899, 700});
    ASSERT_TRUE(shown("compact-top-bar"));
    EXPECT_FALSE(shown("top-bar"));
    EXPECT_EQ(find<QWidget>("compact-top-bar")->height(), CompactTopBar::kHeight);
    QStringList labels;
    // A separator would add an empty label, so the list below fixes the entries, their order and
    // the absence of separators.
    for (QAction* action : find<QMenu>("compact-more-menu")->actions()) labels << action->text();
    EXPECT_EQ(labels, QStringList({"Redo", "Fit to screen", "Compare before / after", "Import photos…",
                                   "Reset all edits on this photo", "Help"}));
    // No photo is selected yet: the commands that edit one are off, while fit, import and help
    // work without it.
    EXPECT_FALSE(entry("redo")->isEnabled());
    EXPECT_FALSE(entry("reset")->isEnabled());
    EXPECT_FALSE(enabled("compact-undo"));
    EXPECT_TRUE(entry("fit")->isEnabled());
    EXPECT_TRUE(entry("import")->isEnabled());
    EXPECT_TRUE(entry("help")->isEnabled());

    select("a.jpg");
    // The edit is made through the controller, so the menu must follow a change that did not come
    // from this bar.
    controller->mirror({library().selected()});
    QApplication::processEvents();
    EXPECT_TRUE(entry("reset")->isEnabled());
    // Undo makes the edit neutral, which turns reset off and redo on. Redo then mirrors the photo
    // again, which gives the reset something to clear.
    find<QAbstractButton>("compact-undo")->click();
    EXPECT_FALSE(entry("reset")->isEnabled());
    ASSERT_TRUE(entry("redo")->isEnabled());
    entry("redo")->trigger();
    EXPECT_TRUE(library().selected()->adjustments().fields().flipH);
    entry("reset")->trigger();
    EXPECT_TRUE(library().selected()->adjustments().isIdentity());

    // A scale other than 1, so that the fit entry has something to change.
    page->setZoom(3);
    entry("fit")->trigger();
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1);
    entry("compare")->trigger();
    EXPECT_TRUE(page->compare());
    EXPECT_TRUE(entry("compare")->isChecked());

    const std::filesystem::path outside = testsupport::makeTempDir("card");
    cv::imwrite((outside / "imported.jpg").string(), quadrants());
    // The first callback answers the folder chooser, which cancels here; the second answers the
    // file chooser with the one photo outside the folder.
    const ScopedFileChoosers chooser([](const QString&) { return std::nullopt; },
                                     [&] { return std::vector{outside / "imported.jpg"}; });
    entry("import")->trigger();
    // The three photos written at the start and the imported one.
    EXPECT_TRUE(awaitPhotos(4));
}

// The studio window pushed over a start screen, as the selfbooth start page opens it.
class PushedTopBarTest : public TopBarTest {
protected:
    // Takes the pages down while the controller they refer to, held by the base fixture, still
    // exists.
    ~PushedTopBarTest() override { navigator.reset(); }

    // Builds the stack as "start" with the studio's "editor" on top, so that the studio has a
    // screen to go back to.
    void push() {
        navigator = std::make_unique<Navigator>("start", new QWidget);
        StudioTheme::install(navigator.get(), buildTheme(Brightness::light, false));
        navigator->resize(1440, 900);
        navigator->show();
        auto* pushed = new HomePage(*controller);
        navigator->push("editor", pushed);
        QApplication::processEvents();
        studio = pushed;
    }

    std::unique_ptr<Navigator> navigator;
    // Becomes null when the page is deleted, which lets a test see that going back destroyed it.
    QPointer<HomePage> studio;
};

TEST_F(PushedTopBarTest, BackReturnsToTheScreenUnderTheStudio) {
    openFolder();
    // A kiosk is set on purpose: its button would be hidden without one anyway, and the check
    // below would then prove nothing about the back button.
    KioskCalls::openSelfbooth = [](QWidget*, AppController&) -> QCoro::Task<> { co_return; };
    push();
    auto* back = studio->findChild<QAbstractButton*>("top-bar-back");
    EXPECT_TRUE(back->isVisible());
    EXPECT_EQ(back->toolTip(), "Back to the selfbooth start screen");
    EXPECT_FALSE(studio->findChild<QWidget*>("top-bar-kiosk")->isVisible()) << "Back takes its place";
    back->click();
    EXPECT_EQ(navigator->currentName(), "start");
    // The navigator names the start screen at once, but the page itself may be deleted a little
    // later.
    EXPECT_TRUE(eventually([&] { return studio.isNull(); }));
    // Other tests expect no kiosk to be set, so the call must not outlive this test.
    KioskCalls::openSelfbooth = {};
}

TEST_F(TopBarTest, TheCustomerKioskOpensThroughItsCallOnlyWhenOneIsSet) {
    openFolder();
    showPage();
    EXPECT_FALSE(shown("top-bar-kiosk")) << "no kiosk in this program";
    EXPECT_FALSE(shown("top-bar-back"));

    QWidget* context = nullptr;
    AppController* app = nullptr;
    // Only notes what it was given and finishes at once, so the click below can be checked
    // straight after.
    KioskCalls::openSelfbooth = [&](QWidget* widget, AppController& controller) -> QCoro::Task<> {
        context = widget;
        app = &controller;
        co_return;
    };
    // The page is shown again so that its bar is set up with the call in place.
    showPage();
    auto* kiosk = find<QAbstractButton>("top-bar-kiosk");
    ASSERT_TRUE(kiosk->isVisible());
    EXPECT_EQ(kiosk->toolTip(), "Customer kiosk");
    kiosk->click();
    // The call gets the page itself as its widget, not the button that was clicked.
    EXPECT_EQ(context, page.get());
    EXPECT_EQ(app, controller.get());
    KioskCalls::openSelfbooth = {};
}

// The bars' pictures, English light and dark and Vietnamese, with a mirrored photo selected.
struct BarPicture {
    // Names both the test case and its picture files: "light" gives light_wide.png and
    // light_compact.png.
    const char* name;
    Brightness brightness;
    bool vietnamese;
};

// One test case for each BarPicture, with the helpers of the fixture above.
class TopBarScreenshot : public TopBarTest, public ::testing::WithParamInterface<BarPicture> {};

TEST_P(TopBarScreenshot, BothBarsShowEveryTextWhole) {
    testsupport::pinScreenshotFonts();
    // The language is chosen before the page is built, so that its texts are made in it.
    l10n::setVietnamese(GetParam().vietnamese);
    // A folder name of its own: the test's folder has a random one.
    const std::filesystem::path shoot = folder / "Wedding 2026";
    std::filesystem::create_directory(shoot);
    writePhoto("Wedding 2026/b.jpg", quadrants(400, 600), 100);
    testsupport::waitForTask(controller->openFolder(shoot));
    const QString base = QString("app/ui/studio/top_bar/screenshots/%1").arg(GetParam().name);
    // The narrowest width that still gets the wide bar, which is the hardest one for the bar to
    // fit.
    showPage({HomePage::kNarrowBelow, 700}, GetParam().brightness);
    select("Wedding 2026/b.jpg");
    controller->mirror({library().selected()});
    QApplication::processEvents();
    auto* wide = find<QWidget>("top-bar");
    EXPECT_EQ(wide->height(), StudioTopBar::kHeight);
    // The folder's name may be cut there; every other control keeps its size.
    EXPECT_LE(wide->layout()->minimumSize().width(), HomePage::kNarrowBelow)
        << "the bar fits the narrowest wide window";
    // Wide enough for every label whole, in either language.
    page->resize(1280, 700);
    QApplication::processEvents();
    EXPECT_TRUE(testsupport::matchesScreenshot(*wide, base + "_wide.png"));
    // A layout's minimum width can keep a window from shrinking, so the narrow state is asserted
    // before the compact bar is compared.
    page->resize(480, 700);
    QApplication::processEvents();
    ASSERT_TRUE(page->narrow()) << "the wide bar holds the window no wider";
    EXPECT_TRUE(testsupport::matchesScreenshot(*find<QWidget>("compact-top-bar"), base + "_compact.png"));
    // Later tests in the same process compare English texts.
    l10n::setVietnamese(false);
}

// Vietnamese is pictured in the light theme only; the suffix after the test's name comes from the
// picture's name.
INSTANTIATE_TEST_SUITE_P(Looks, TopBarScreenshot,
                         ::testing::Values(BarPicture{"light", Brightness::light, false},
                                           BarPicture{"dark", Brightness::dark, false},
                                           BarPicture{"vi", Brightness::light, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
