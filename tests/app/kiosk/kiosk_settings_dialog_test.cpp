// The kiosk settings dialog over the real controller and kiosk settings, the staff PIN in the
// test keyring (or in no keyring), the real navigator and the kiosk page it opens.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

#include "app/kiosk/kiosk_page.h"
#include "app/kiosk/kiosk_settings_dialog.h"
#include "app/services/booth/kiosk_settings.h"
#include "app/services/settings/language.h"
#include "app/ui/navigator.h"
#include "app/ui/theme/themed_label.h"
#include "channels/method_channel.h"
#include "qt_task.h"
#include "screenshot.h"
#include "test_keyring.h"
#include "tests/app/services/controller_fixture.h"

namespace {

// Joins the real controller with a Navigator that each test creates when it needs one. The task of
// the opened dialog is a member, so it outlives the helper that started it and the test can act
// while the dialog is open.
class KioskSettingsDialogTest : public ControllerTest {
protected:
    KioskSettingsDialogTest() {
        testsupport::pinScreenshotFonts();
        // Every call on the window channel is answered with an empty success, so code that waits
        // for the window's reply can go on without a real host window.
        host.setMethodCallHandler([](const channels::MethodCall&, std::unique_ptr<channels::MethodResult> result) {
            result->success(channels::EncodableValue());
        });
    }

    // The navigator goes first, while the controller of the base class still exists for its pages.
    // Queued work runs next, and then the objects left to deleteLater(), which would otherwise
    // wait for an event loop after the test.
    ~KioskSettingsDialogTest() override {
        navigator.reset();
        testsupport::drainUiQueue();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The settings as the program loads them, the PIN from the test keyring (none kept there).
    void loadWithKeyring() {
        testsupport::expectKeyring();
        Keyring keyring;
        testsupport::waitForTask(keyring.remove("kiosk.staffPin"));
        testsupport::waitForTask(keyring.remove("kiosk.kioskKey"));
        load();
        ASSERT_TRUE(controller->kiosk().remembered());
    }
    // English is set after the language has loaded, since loading would put the stored choice over
    // it. The expected notes are English texts.
    void load() {
        testsupport::waitForTask(controller->kiosk().load(SettingsStore::instance()));
        testsupport::waitForTask(Language::instance().load(SettingsStore::instance()));
        Language::instance().set(AppLanguage::en);
    }

    // The dialog opened from the studio's root screen, 1440 x 900.
    KioskSettingsDialog* openDialog() {
        navigator = std::make_unique<Navigator>(QStringLiteral("/"), new QWidget);
        navigator->resize(1440, 900);
        navigator->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(navigator.get()));
        // The task is kept and not waited for, so the test carries on with the dialog open.
        // Opening again replaces the task of the previous dialog.
        opening.emplace(showKioskSettingsDialog(navigator->currentWidget(), *controller));
        QApplication::processEvents();
        return shown();
    }
    // Looks through the top-level windows for a visible dialog. One that is closed but not yet
    // deleted is passed over, so a loop does not pick up the dialog of its last round.
    static KioskSettingsDialog* shown() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<KioskSettingsDialog*>(top); dialog && dialog->isVisible()) return dialog;
        return nullptr;
    }

    static QLineEdit* field(QWidget* dialog, const QString& key) { return dialog->findChild<QLineEdit*>(key); }
    // The field's note, empty while hidden.
    static QString note(QWidget* dialog, const QString& key) {
        // The label is found by the field's name with "-note" added, as in "kiosk-staff-pin-note".
        // isHidden() asks about the label itself, whereas isVisible() would also depend on the
        // windows around it.
        auto* label = dialog->findChild<ThemedLabel*>(key + QStringLiteral("-note"));
        return label && !label->isHidden() ? label->text() : QString();
    }

    // The test plays the native side of the channel, at the other end of the hub from the program.
    channels::MethodChannel host{hub.nativeEnd(), "orvela/window"};
    std::unique_ptr<Navigator> navigator;
    std::optional<QCoro::Task<>> opening;
};

// One keystroke (a digit, a letter, a sign) or, when empty, the field cleared.
struct Keystroke {
    QString typed;
    QString text;         // what the field holds after it
    QString storedPin;    // what the settings hold after it
    int storedIdle;
    QString noteOfField;  // empty: no note
};

struct TypingCase {
    const char* name;
    const char* field;
    std::vector<Keystroke> strokes;
};

// Taken from the settings class, so the cases follow if the default changes.
const QString kDefaultPin = QString::fromLatin1(KioskSettings::defaultStaffPin);
const QString kPinRule = QStringLiteral("4 to 8 digits. The PIN in force stays as it was.");
// The note gives the value in use beside the allowed range: inForce(90) is "In force: 90 s (30 to
// 600)".
QString inForce(int seconds) { return QStringLiteral("In force: %1 s (30 to 600)").arg(seconds); }

TEST_F(KioskSettingsDialogTest, EachKeystrokeStoresWhatTheRulesTakeAndTheFieldSaysWhenItDiffers) {
    loadWithKeyring();
    const QString pin = QStringLiteral("kiosk-staff-pin");
    const QString idle = QStringLiteral("kiosk-idle-seconds");
    // The two fields treat bad input differently. A PIN outside the rule stores nothing, so "123"
    // leaves the default in force and "1234" replaces it; a ninth digit does not enter the field.
    // An idle time out of range is stored at the nearest limit: "4" gives 30 with a note, "45" is
    // taken as typed, "1200" gives 600. An empty field keeps the last stored value.
    const std::vector<TypingCase> cases = {
        {"a PIN typed digit by digit up to a ninth", "kiosk-staff-pin",
         {{"", "", kDefaultPin, 90, kPinRule},
          {"1", "1", kDefaultPin, 90, kPinRule},
          {"2", "12", kDefaultPin, 90, kPinRule},
          {"3", "123", kDefaultPin, 90, kPinRule},
          {"4", "1234", "1234", 90, ""},
          {"5", "12345", "12345", 90, ""},
          {"6", "123456", "123456", 90, ""},
          {"7", "1234567", "1234567", 90, ""},
          {"8", "12345678", "12345678", 90, ""},
          {"9", "12345678", "12345678", 90, ""}}},
        {"a PIN cleared", "kiosk-staff-pin",
         {{"", "", kDefaultPin, 90, kPinRule}, {"6", "6", kDefaultPin, 90, kPinRule}}},
        {"idle 45", "kiosk-idle-seconds",
         {{"", "", kDefaultPin, 90, inForce(90)},
          {"4", "4", kDefaultPin, 30, inForce(30)},
          {"5", "45", kDefaultPin, 45, ""}}},
        {"idle 1200", "kiosk-idle-seconds",
         {{"", "", kDefaultPin, 90, inForce(90)},
          {"1", "1", kDefaultPin, 30, inForce(30)},
          {"2", "12", kDefaultPin, 30, inForce(30)},
          {"0", "120", kDefaultPin, 120, ""},
          {"0", "1200", kDefaultPin, 600, inForce(600)}}},
        {"idle cleared", "kiosk-idle-seconds", {{"", "", kDefaultPin, 90, inForce(90)}}},
        {"letters, signs and spaces in the PIN", "kiosk-staff-pin",
         {{"a", kDefaultPin, kDefaultPin, 90, ""}, {"- +", kDefaultPin, kDefaultPin, 90, ""}}},
        {"letters, signs and spaces in the idle time", "kiosk-idle-seconds",
         {{"x", "90", kDefaultPin, 90, ""}, {" -.", "90", kDefaultPin, 90, ""}}},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case from the defaults, in a dialog opened afresh.
        controller->kiosk().update({.staffPin = kDefaultPin, .idleSeconds = 90});
        KioskSettingsDialog* dialog = openDialog();
        ASSERT_TRUE(dialog);
        QLineEdit* edit = field(dialog, QString::fromLatin1(c.field));
        ASSERT_TRUE(edit);
        edit->setFocus();
        // With the cursor at the end, typed characters are appended to what the field holds.
        edit->end(false);
        for (const Keystroke& stroke : c.strokes) {
            SCOPED_TRACE(stroke.typed.isEmpty() ? QStringLiteral("cleared").toStdString() : stroke.typed.toStdString());
            if (stroke.typed.isEmpty()) {
                // Clearing goes through a key press like the typing, so it passes the same path as
                // a user's edit.
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Backspace);
            } else {
                QTest::keyClicks(edit, stroke.typed);
            }
            EXPECT_EQ(edit->text(), stroke.text);
            // Both settings are compared after each stroke, so a field that wrote into the other's
            // setting would show here as well.
            EXPECT_EQ(controller->kiosk().staffPin(), stroke.storedPin);
            EXPECT_EQ(controller->kiosk().idleSeconds(), stroke.storedIdle);
            EXPECT_EQ(note(dialog, QString::fromLatin1(c.field)), stroke.noteOfField);
            // The other field has nothing to say.
            EXPECT_EQ(note(dialog, c.field == pin ? idle : pin), QString());
        }
        // The old dialog is closed and its deferred deletion carried out before the navigator
        // goes, so the next case starts with no window of this one.
        dialog->reject();
        testsupport::drainUiQueue();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        navigator.reset();
    }
}

TEST_F(KioskSettingsDialogTest, TheFieldsStartFromTheRecordAndThePinShowsAsDots) {
    loadWithKeyring();
    controller->kiosk().update({.staffPin = QStringLiteral("246813"), .idleSeconds = 240});
    KioskSettingsDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    QLineEdit* pin = field(dialog, QStringLiteral("kiosk-staff-pin"));
    EXPECT_EQ(pin->text(), "246813");
    EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field(dialog, QStringLiteral("kiosk-idle-seconds"))->text(), "240");
    // The keyring is available here, so there is no warning that the PIN will be forgotten.
    EXPECT_TRUE(dialog->findChild<ThemedLabel*>("kiosk-pin-forgotten")->isHidden());
}

TEST_F(KioskSettingsDialogTest, InTheDialogTheRowIsOpenKioskAloneAndItOpensTheKioskAbove) {
    loadWithKeyring();
    testsupport::waitForTask(controller->init());
    controller->tetherSettings().setHdmiInput(QStringLiteral("off"));
    KioskSettingsDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(navigator->currentName(), "kiosk-settings");
    EXPECT_TRUE(dialog->findChild<QAbstractButton*>("kiosk-open"));
    // The button that leads to this dialog is left out of the row inside it; what remains is the
    // one that opens the kiosk.
    EXPECT_FALSE(dialog->findChild<QAbstractButton*>("kiosk-settings"));

    // A QPointer turns null when its object is deleted. That lets the test tell a dialog that is
    // hidden and waiting from one that has been destroyed.
    const QPointer<KioskSettingsDialog> held = dialog;
    dialog->findChild<QAbstractButton*>("kiosk-open")->click();
    // The page arrives some time after the click, so its name is polled for and not read straight
    // away.
    ASSERT_TRUE(eventually([&] { return navigator->currentName() == "kiosk"; })) << "no kiosk page";
    auto* page = qobject_cast<KioskPage*>(navigator->currentWidget());
    ASSERT_TRUE(page);
    // The dialog waits under the kiosk, out of sight, and comes back when the kiosk goes.
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->isVisible());
    // Removing the page stands for leaving the kiosk, after which the navigator names the dialog
    // as current again.
    navigator->remove(page);
    ASSERT_TRUE(eventually([&] { return held && held->isVisible(); })) << "the dialog did not come back";
    EXPECT_EQ(navigator->currentName(), "kiosk-settings");
}

TEST_F(KioskSettingsDialogTest, OpenedFromAnotherDialogBothWaitUnderTheKiosk) {
    loadWithKeyring();
    testsupport::waitForTask(controller->init());
    controller->tetherSettings().setHdmiInput(QStringLiteral("off"));
    // openDialog() is not used, since it opens from the navigator's current screen and this case
    // needs a widget inside another dialog.
    navigator = std::make_unique<Navigator>(QStringLiteral("/"), new QWidget);
    navigator->resize(1440, 900);
    navigator->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(navigator.get()));
    // As from the studio's settings dialog, a window of its own over the navigator's.
    const QPointer<QDialog> outer = new QDialog(navigator.get());
    outer->show();
    // The dialog is opened from this child, so the outer window has to be found from a widget
    // within it.
    auto* inOuter = new QWidget(outer);
    opening.emplace(showKioskSettingsDialog(inOuter, *controller));
    QApplication::processEvents();
    const QPointer<KioskSettingsDialog> dialog = shown();
    ASSERT_TRUE(dialog);

    dialog->findChild<QAbstractButton*>("kiosk-open")->click();
    ASSERT_TRUE(eventually([&] { return navigator->currentName() == "kiosk"; })) << "no kiosk page";
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(outer->isVisible());
    // Both windows have to return. The pointers are tested before use because either dialog could
    // be deleted during the wait.
    navigator->remove(navigator->currentWidget());
    ASSERT_TRUE(eventually([&] { return dialog && dialog->isVisible() && outer && outer->isVisible(); }))
        << "the dialogs did not come back";
}

TEST_F(KioskSettingsDialogTest, WithoutAKeyringThePinLastsTheRun) {
    // The keyring is left before loading, since loading settles whether the PIN counts as
    // remembered.
    testsupport::leaveKeyring();
    load();
    // The precondition of the warning: with remembered() true, as after loadWithKeyring(), the
    // label stays hidden.
    ASSERT_FALSE(controller->kiosk().remembered());
    KioskSettingsDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    auto* forgotten = dialog->findChild<ThemedLabel*>("kiosk-pin-forgotten");
    ASSERT_TRUE(forgotten);
    EXPECT_FALSE(forgotten->isHidden());
    EXPECT_EQ(forgotten->text(), "The PIN lasts until Orvela closes.");
}

// The name is also the picture's file name: "kiosk_settings_en" is compared with
// app/kiosk/screenshots/kiosk_settings_en.png.
struct ScreenCase {
    const char* name;
    bool vietnamese;
};

TEST_F(KioskSettingsDialogTest, Screenshots) {
    loadWithKeyring();
    for (const ScreenCase& c : {ScreenCase{"kiosk_settings_en", false}, ScreenCase{"kiosk_settings_vi", true}}) {
        SCOPED_TRACE(c.name);
        // Set before the dialog is opened, so its texts are in this language from the start.
        Language::instance().set(c.vietnamese ? AppLanguage::vi : AppLanguage::en);
        KioskSettingsDialog* dialog = openDialog();
        ASSERT_TRUE(dialog);
        // A PIN being typed: its rule shows under it.
        QLineEdit* pin = field(dialog, QStringLiteral("kiosk-staff-pin"));
        // The selection makes the typed digits replace the PIN. Two digits are too few to be
        // stored, so the second round opens with the same PIN as the first.
        pin->selectAll();
        QTest::keyClicks(pin, QStringLiteral("12"));
        testsupport::drainUiQueue();
        EXPECT_TRUE(testsupport::matchesScreenshot(*dialog, QStringLiteral("app/kiosk/screenshots/%1.png").arg(c.name)));
        dialog->reject();
        testsupport::drainUiQueue();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        navigator.reset();
    }
}

}  // namespace
