// The tethered-capture panel over the real controller and a simulated camera: the status
// card, the settings it stores, the look hint, the folder, the camera log and its picture.
#include "app/ui/studio/tether_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "app/mobile/wifi_tether_section.h"
#include "app/ui/file_choosers.h"
#include "app/ui/studio/tool_section.h"
#include "app/ui/theme/themed_label.h"
#include "screenshot.h"
#include "studio_fixture.h"

namespace {

// Checks the status card's wording as a plain function, then the whole panel as an operator works
// it. The panel tests build it with showPanel, find its widgets by object name, act on them as a
// user would, and compare both the stored settings and the texts on screen. It also works the
// other way: a change made in the controller must show in the widgets. The interface language is
// shared by the whole process, so a test that switches to Vietnamese does so before building its
// texts and returns to English at its end.
struct CardCase {
    CameraStatus status;
    // Empty when the camera gave none. The ready row without a name expects the general word
    // "Camera", and the failed row without an error expects an empty text under its title.
    std::optional<QString> name, error;
    QString title, text;
};

TEST(CameraStatusCardTest, EachStatusHasItsTitleAndText) {
    // The table holds English texts, so the language is set here instead of being taken from
    // whatever ran before.
    l10n::setVietnamese(false);
    const CardCase cases[] = {
        {CameraStatus::unsupported, std::nullopt, std::nullopt, "Tethering not available",
         "USB tethering is not supported on this platform yet. Fujifilm cameras can connect over Wi-Fi below."},
        {CameraStatus::waiting, std::nullopt, std::nullopt, "Detecting camera…",
         "Connect the camera by USB. Fujifilm: USB TETHER SHOOTING AUTO. Sony: USB Connection › PC Remote (Ctrl w/ "
         "Smartphone off). Nikon, Canon: just plug in, Wi-Fi off."},
        {CameraStatus::connecting, std::nullopt, std::nullopt, "Connecting…", "Please wait, do not unplug the camera."},
        {CameraStatus::ready, "X-T5", std::nullopt, "X-T5 connected", "Take a photo — it appears in the filmstrip."},
        {CameraStatus::ready, std::nullopt, std::nullopt, "Camera connected",
         "Take a photo — it appears in the filmstrip."},
        {CameraStatus::failed, std::nullopt, "LIBUSB_ERROR_ACCESS", "Connection failed", "LIBUSB_ERROR_ACCESS"},
        {CameraStatus::failed, std::nullopt, std::nullopt, "Connection failed", ""},
    };
    for (const CardCase& c : cases) {
        const CameraStatusCard card = cameraStatusCard(c.status, c.name, c.error);
        EXPECT_EQ(card.title, c.title) << c.title.toStdString();
        EXPECT_EQ(card.text, c.text) << c.title.toStdString();
    }
    // The function picks its words at the moment of the call, so cards asked for after this line
    // come out in Vietnamese.
    l10n::setVietnamese(true);
    EXPECT_EQ(cameraStatusCard(CameraStatus::ready, std::nullopt, std::nullopt).title, "Đã kết nối Máy ảnh")
        << "the word for an unnamed camera is translated too";
    EXPECT_EQ(cameraStatusCard(CameraStatus::failed, std::nullopt, "LIBUSB_ERROR_IO").text, "LIBUSB_ERROR_IO")
        << "the camera's failure text stays as it came";
    l10n::setVietnamese(false);
}

// Puts the panel alone in a bare window, 340 wide like a side column, with the light theme
// installed on that window.
class TetherPanelTest : public StudioTest {
protected:
    // The panel works on a reference to the inherited controller, so the window goes first, while
    // that controller still exists.
    ~TetherPanelTest() override { screen.reset(); }

    void showPanel(int height = 900) {
        screen = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(screen.get());
        // Without this the layout's default margins would narrow the panel and change the
        // pictures.
        column->setContentsMargins(0, 0, 0, 0);
        panel = new TetherPanel(*controller, screen.get());
        column->addWidget(panel);
        StudioTheme::install(screen.get(), buildTheme(Brightness::light, false));
        screen->resize(340, height);
        screen->show();
        // Runs the pending show and layout events, so sizes and visibility are settled when the
        // caller starts to look.
        QApplication::processEvents();
    }

    template <typename T>
    T* child(const char* key) const {
        // A wrong name or a wrong type both give null, and the callers use the result directly, so
        // these keys must stay in step with the object names in the panel.
        return panel->findChild<T*>(key);
    }

    // The index counts the drop-downs within one section: in "tether-effects", 0 is the effect for
    // the next shots and 1 is the automatic frame.
    QComboBox* dropDownOf(const char* section, int index = 0) const {
        return child<ToolSection>(section)->findChildren<QComboBox*>().at(index);
    }

    static void choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        // Qt emits activated for a user's choice but not for setCurrentIndex, so it is emitted by
        // hand to make the choice count as the operator's.
        emit box->activated(index);
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> screen;
    // Owned by the window through Qt's parent link, and null until showPanel has run.
    TetherPanel* panel = nullptr;
};

TEST_F(TetherPanelTest, TheCardFollowsTheCamera) {
    showPanel();
    EXPECT_EQ(child<QLabel>("tether-status-title")->text(), "Detecting camera…");
    // The camera starts after the panel is on screen, so the card has to change in place from its
    // waiting state.
    start();
    ASSERT_TRUE(eventually([&] { return controller->camera().status() == CameraStatus::ready; }));
    // The name is dereferenced on the next line, so a missing one must end the test here.
    ASSERT_TRUE(controller->camera().cameraName().has_value());
    EXPECT_EQ(child<QLabel>("tether-status-title")->text(), *controller->camera().cameraName() + " connected");
    EXPECT_EQ(child<QLabel>("tether-status-text")->text(), "Take a photo — it appears in the filmstrip.");
    EXPECT_NE(panel->findChild<WifiTetherSection*>(), nullptr) << "the Wi-Fi section sits under the card";
}

TEST_F(TetherPanelTest, TheDropDownsStoreTheirChoicesAndShowTheStoredOnes) {
    testsupport::waitForTask(controller->init());
    showPanel();
    choose(dropDownOf("tether-import"), 1);
    EXPECT_EQ(tether().format(), TetherFormat::rawAndJpeg);
    choose(dropDownOf("tether-preview"), 1);
    EXPECT_EQ(tether().preview(), TetherPreview::stay);
    // Entry 0 is "no effect", and the hint below the box has to change along with the stored
    // value.
    choose(dropDownOf("tether-effects", 0), 0);
    EXPECT_EQ(tether().nextEffect(), TetherNextEffect::none);
    EXPECT_EQ(child<Hint>("tether-effect-hint")->text(), "New shots arrive unedited.");

    choose(dropDownOf("tether-effects", 1), 2);
    EXPECT_EQ(tether().autoFrame(), FrameStyle::id4x6);
    choose(dropDownOf("tether-effects", 1), 0);
    EXPECT_EQ(tether().autoFrame(), std::nullopt);
    EXPECT_EQ(SettingsStore::instance().getString("tether.autoFrame"), "") << "Off stores no framing preset";

    QTest::mouseClick(child<QCheckBox>("tether-mirror"), Qt::LeftButton);
    EXPECT_TRUE(tether().mirror());

    // A change made elsewhere shows at once.
    tether().update({.preview = TetherPreview::locateLatest});
    EXPECT_EQ(dropDownOf("tether-preview")->currentText(), "Locate latest");
    // No events are run between this call and the check, so the box must follow the setting within
    // the call itself.
    tether().setMirror(false);
    EXPECT_FALSE(child<QCheckBox>("tether-mirror")->isChecked());
}

TEST_F(TetherPanelTest, ACustomNamingShowsTheCustomNameAtOnce) {
    showPanel();
    QWidget* field = child<QLineEdit>("tether-custom-name");
    // isVisibleTo asks whether the field would show if the panel does, so the answer depends on
    // the field's own hiding and not on the state of the window.
    EXPECT_FALSE(field->isVisibleTo(panel));
    choose(dropDownOf("tether-naming"), 2);
    EXPECT_EQ(tether().naming(), TetherNaming::customSequence);
    ASSERT_TRUE(field->isVisibleTo(panel));
    EXPECT_EQ(child<QLineEdit>("tether-custom-name")->text(), "Session");

    auto* edit = child<QLineEdit>("tether-custom-name");
    edit->setFocus();
    // Selecting the old name makes the typed text replace it; typing at the end would give
    // "SessionGala".
    edit->selectAll();
    QTest::keyClicks(edit, "Gala");
    // Neither Enter nor a loss of focus comes first, so the name is stored while it is typed. The
    // next check shows that storing it does not disturb the text in the field.
    EXPECT_EQ(tether().customName(), "Gala");
    EXPECT_EQ(edit->text(), "Gala");
    choose(dropDownOf("tether-naming"), 0);
    EXPECT_FALSE(field->isVisibleTo(panel));
}

TEST_F(TetherPanelTest, TheAutoLookHintNamesTheLookOnceOneIsSwitchedOn) {
    testsupport::waitForTask(controller->init());
    showPanel();
    choose(dropDownOf("tether-effects", 0), 2);
    EXPECT_EQ(child<Hint>("tether-effect-hint")->text(),
              "Choose a look in Presets and turn on \"Apply to new shots\".");
    // A copy, so its name and id stay usable while setAuto changes the presets.
    const Preset look = controller->presets().all().front();
    controller->presets().setAuto(true, std::nullopt, look.id());
    EXPECT_EQ(child<Hint>("tether-effect-hint")->text(), "New shots get “" + look.name() + "”.");
    controller->presets().setAuto(false);
    EXPECT_EQ(child<Hint>("tether-effect-hint")->text(),
              "Choose a look in Presets and turn on \"Apply to new shots\".")
        << "a look that is not applied to new shots is not named";
}

TEST_F(TetherPanelTest, SaveToOpensTheChosenFolderAndACancelChangesNothing) {
    openFolder();
    showPanel();
    auto* button = child<QPushButton>("tether-folder");
    EXPECT_EQ(button->toolTip(), QString::fromStdString(folder.string()));

    // Empty stands for a cancelled chooser. The lambda reads it by reference, so setting it later
    // changes what the second press gets.
    std::optional<std::filesystem::path> chosen;
    QString confirm;
    const ScopedFileChoosers chooser([&](const QString& label) {
        confirm = label;
        return chosen;
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(confirm, "Save shots here");
    EXPECT_EQ(library().folder(), folder);

    const std::filesystem::path other = testsupport::makeTempDir("other");
    chosen = other;
    QTest::mouseClick(button, Qt::LeftButton);
    // Opening a folder takes effect some time after the press, so the test waits before it reads
    // the tooltip and the stored path.
    ASSERT_TRUE(eventually([&] { return library().folder() == other; }));
    EXPECT_EQ(button->toolTip(), QString::fromStdString(other.string()));
    EXPECT_EQ(SettingsStore::instance().getString("workingFolder"), QString::fromStdString(other.string()));
}

TEST_F(TetherPanelTest, TheCameraLogOpensOnItsNewestLine) {
    start();
    showPanel();
    auto* log = child<QPlainTextEdit>("tether-log-lines");
    EXPECT_FALSE(log->isVisibleTo(panel)) << "the camera log starts closed";
    QTest::mouseClick(child<ToolSection>("tether-log")->findChild<QWidget*>("tool-section-header"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(log->isVisibleTo(panel));
    EXPECT_EQ(log->height(), TetherPanel::kLogHeight);
    // Shots make the log longer than the box.
    for (int i = 0; i < 8; ++i) shoot("DSCF" + std::to_string(100 + i) + ".JPG");
    ASSERT_TRUE(awaitShots(8));
    // Waits for two things: the text is longer than the box, so there is something to scroll, and
    // it has caught up with the controller's log.
    ASSERT_TRUE(eventually([&] {
        QApplication::processEvents();
        return log->verticalScrollBar()->maximum() > 0 && log->toPlainText() == controller->camera().log().join('\n');
    }));
    EXPECT_EQ(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
    // The rectangle is in viewport coordinates, so a bottom edge within the viewport's height
    // means that the last line is really visible, which the scroll bar's value alone does not
    // show.
    const QRect last = log->cursorRect(QTextCursor(log->document()->lastBlock()));
    EXPECT_LE(last.bottom(), log->viewport()->height()) << "the newest line is in view";
}

TEST_F(TetherPanelTest, ThePanelAsTheOperatorFirstSeesIt) {
    testsupport::pinScreenshotFonts();
    // The camera is not started, so the picture holds the "Detecting camera…" card.
    showPanel(1200);
    EXPECT_TRUE(testsupport::matchesScreenshot(*screen, "app/ui/studio/screenshots/tether_panel.png"));
}

TEST_F(TetherPanelTest, ThePanelInVietnameseShowsEveryTextWhole) {
    testsupport::pinScreenshotFonts();
    l10n::setVietnamese(true);
    showPanel(1200);
    EXPECT_TRUE(testsupport::matchesScreenshot(*screen, "app/ui/studio/screenshots/tether_panel_vi.png"));
    // The picture is compared with EXPECT, which goes on after a mismatch, so this line still runs
    // and later tests get English.
    l10n::setVietnamese(false);
}

}  // namespace
