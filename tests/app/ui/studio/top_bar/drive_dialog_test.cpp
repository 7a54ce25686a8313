// The Drive button's dialog: the build without a desktop sign-in, the sign-in and sign-out
// against the fake Google on 127.0.0.1 in a browser the test plays, and the automatic
// upload's settings as the settings file keeps them.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <fstream>
#include <gtest/gtest.h>

#include "app/ui/studio/top_bar/drive_dialog.h"
#include "fake_drive.h"
#include "screenshot.h"
#include "tests/app/mobile/photo_drive/browser_player.h"
#include "tests/app/support/memory_secrets.h"
#include "top_bar_controls_fixture.h"

namespace {

using testsupport::MemorySecrets;

// A keyring that keeps nothing, as where none runs.
class NoKeyring final : public SecretStore {
public:
    QCoro::Task<Read> read(QString) override { co_return Read{std::nullopt, false}; }
    // The refused write is what makes a sign-in last for this run only, and so brings up the
    // dialog's "not remembered" line.
    QCoro::Task<bool> write(QString, QString) override { co_return false; }
    QCoro::Task<> remove(QString) override { co_return; }
};

class DriveDialogTest : public TopBarControlsTest {
protected:
    // The controller talks to the fake and calls back into the browser, both members of this
    // class, so it is released before they are destroyed.
    ~DriveDialogTest() override { releaseController(); }

    // The controller with Drive on the fake, its desktop client given or not.
    void startWith(bool client, SecretStore& secrets) {
        DriveUploader::Options drive;
        const QString base = QString::fromStdString(fake.base());
        // All six addresses lie under the fake's base, so the sign-in, token, revoke and account
        // requests stay on this machine.
        drive.endpoints = DriveEndpoints{QUrl(base), QUrl(base + "/web"), QUrl(base + "/o/oauth2/auth"),
                                         QUrl(base + "/token"), QUrl(base + "/revoke"), QUrl(base + "/userinfo")};
        // Without a client the id and secret keep their defaults, and the dialog then shows its
        // "no sign-in" body.
        if (client) {
            drive.clientId = QString::fromStdString(fake.client().id);
            drive.clientSecret = QString::fromStdString(fake.client().secret);
        }
        // Handed over by address, so the controller and the test share one store.
        drive.secrets = &secrets;
        // The sign-in page goes to the played browser instead of the desktop's own.
        drive.openBrowser = [this](const QUrl& address) { browser->open(address); };
        // The options are taken when a controller is made, so it is made anew here, before its
        // Drive state is loaded and the bar is shown.
        remake({.drive = drive});
        testsupport::waitForTask(controller->drive().load());
        showControls();
    }

    // Presses the Drive button and waits for the dialog to be visible. If it does not come, the
    // failure is recorded and the result may be null, so callers that go on to use the pointer
    // check it first.
    DriveDialog* openDialog() {
        QTest::mouseClick(drive, Qt::LeftButton);
        EXPECT_TRUE(eventually([&] {
            auto* shown = bar->findChild<DriveDialog*>();
            return shown && shown->isVisible();
        }));
        return bar->findChild<DriveDialog*>();
    }

    template <typename T>
    T* in(const char* key) const {
        // Looked up again at each call, so a dialog that was closed and opened again is found.
        // Null means either no dialog or no such widget in it.
        auto* dialog = bar->findChild<DriveDialog*>();
        return dialog ? dialog->findChild<T*>(key) : nullptr;
    }
    // False for a hidden widget and also for one that was not built; tests that need the
    // difference ask in() for null.
    bool shows(const char* key) const { return in<QWidget>(key) && in<QWidget>(key)->isVisible(); }
    QString textOf(const char* key) const { return in<QLabel>(key)->text(); }

    fake_drive::FakeDrive fake;
    std::unique_ptr<BrowserPlayer> browser = std::make_unique<BrowserPlayer>();
};

TEST_F(DriveDialogTest, WithoutTheDesktopClientTheDialogSaysWhy) {
    MemorySecrets secrets;
    startWith(false, secrets);
    EXPECT_EQ(drive->toolTip(), "Back up to Google Drive");
    // Becomes null by itself when the dialog is deleted, which is how the end of the test sees it
    // close.
    QPointer<DriveDialog> dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(textOf("drive-dialog-title"), "Google Drive");
    EXPECT_EQ(textOf("drive-dialog-no-client"),
              "This build has no Google sign-in for desktop. Build it with the desktop OAuth client (see README › "
              "Google Drive on desktop).");
    // These parts must be absent, not just hidden, so the check is for null.
    for (const char* key : {"drive-dialog-account", "drive-dialog-sign-in", "drive-dialog-auto", "drive-dialog-what"})
        EXPECT_EQ(in<QWidget>(key), nullptr) << key;
    EXPECT_LE(dialog->width(), DriveDialog::kMaxWidth);
    EXPECT_LE(dialog->height(), DriveDialog::kMaxHeight);

    // A tap outside it closes it (through the window system, as a real tap comes).
    QTest::mouseClick(bar->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(eventually([&] { return dialog.isNull(); }));
}

struct SignInCase {
    const char* name;
    bool keyring;
    // Whether the "not remembered" line is expected after a successful sign-in.
    bool lineShown;
};

TEST_F(DriveDialogTest, SignInAndOutOnTheDialog) {
    const SignInCase cases[] = {
        {"the keyring keeps the sign-in", true, false},
        {"no keyring: for this run only", false, true},
    };
    for (const SignInCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySecrets memory;
        NoKeyring none;
        // The two stores are unrelated types with a common base, so both sides of the choice are
        // cast to that base to give it one type.
        startWith(true, c.keyring ? static_cast<SecretStore&>(memory) : static_cast<SecretStore&>(none));
        openDialog();
        EXPECT_EQ(textOf("drive-dialog-account"), "Not signed in");
        EXPECT_TRUE(shows("drive-dialog-sign-in"));
        EXPECT_FALSE(shows("drive-dialog-sign-out"));
        // Hidden at this point in both cases: the line speaks of a sign-in, and there is none yet.
        EXPECT_FALSE(shows("drive-dialog-not-remembered"));

        fake.denyAuthorization(true);
        in<QPushButton>("drive-dialog-sign-in")->click();
        // Read straight after the click, before the refusal can arrive, so the button must be
        // disabled within the click itself.
        EXPECT_FALSE(in<QPushButton>("drive-dialog-sign-in")->isEnabled()) << "one sign-in at a time";
        ASSERT_TRUE(eventually([&] { return !snackBarText().isEmpty(); }));
        EXPECT_EQ(snackBarText(), "Could not sign in: Sign-in was canceled");
        EXPECT_EQ(textOf("drive-dialog-account"), "Not signed in");
        // A refused sign-in has to leave the button usable, since the next step presses it again.
        EXPECT_TRUE(in<QPushButton>("drive-dialog-sign-in")->isEnabled());

        fake.denyAuthorization(false);
        in<QPushButton>("drive-dialog-sign-in")->click();
        ASSERT_TRUE(eventually([&] { return textOf("drive-dialog-account") == "studio@example.com"; }));
        EXPECT_FALSE(shows("drive-dialog-sign-in"));
        EXPECT_TRUE(shows("drive-dialog-sign-out"));
        EXPECT_EQ(shows("drive-dialog-not-remembered"), c.lineShown);

        in<QPushButton>("drive-dialog-sign-out")->click();
        ASSERT_TRUE(eventually([&] { return textOf("drive-dialog-account") == "Not signed in"; }));
        EXPECT_TRUE(shows("drive-dialog-sign-in"));
        EXPECT_FALSE(shows("drive-dialog-not-remembered"));
        EXPECT_FALSE(controller->drive().email().has_value());
        // Closed before the next round makes a new controller and bar.
        bar->findChild<DriveDialog*>()->close();
    }
}

TEST_F(DriveDialogTest, TheSwitchAndTheChoiceLandInTheSettingsFile) {
    MemorySecrets secrets;
    startWith(true, secrets);
    openDialog();
    EXPECT_FALSE(in<QCheckBox>("drive-dialog-auto")->isChecked());
    auto* what = in<QComboBox>("drive-dialog-what");
    ASSERT_EQ(what->count(), 3);
    EXPECT_EQ(what->itemText(0), "Original shots");
    EXPECT_EQ(what->itemText(1), "Edited copies");
    EXPECT_EQ(what->itemText(2), "Both");
    EXPECT_EQ(what->currentIndex(), 0);

    in<QCheckBox>("drive-dialog-auto")->click();
    what->setCurrentIndex(2);
    // Setting the index from code does not count as the operator's choice, so the signal that
    // reports one is sent by hand.
    emit what->activated(2);
    EXPECT_TRUE(controller->drive().autoUpload());
    EXPECT_EQ(controller->drive().what(), DriveUploadWhat::both);

    SettingsStore& settings = SettingsStore::instance();
    // Writes pending settings to disk; without it the file read next could lack the two choices.
    ASSERT_TRUE(settings.flush());
    std::ifstream file(settings.file());
    const nlohmann::json stored = nlohmann::json::parse(file);
    // The dot is part of a flat key, not a path into a nested object.
    EXPECT_EQ(stored.at("drive.auto"), true);
    EXPECT_EQ(stored.at("drive.what"), "both");

    // The next start reads them back as they were chosen.
    DriveUploader next(DriveUploader::Options{.secrets = &secrets});
    testsupport::waitForTask(next.load());
    EXPECT_TRUE(next.autoUpload());
    EXPECT_EQ(next.what(), DriveUploadWhat::both);
}

struct ScreenshotCase {
    // Used as the end of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    bool client;
    bool vietnamese;
    const char* reference;
};

class DriveDialogScreenshotTest : public DriveDialogTest, public testing::WithParamInterface<ScreenshotCase> {};

TEST_P(DriveDialogScreenshotTest, TheDialogAsItFirstOpens) {
    const ScreenshotCase& c = GetParam();
    testsupport::pinScreenshotFonts();
    // Set before the bar and dialog are built, so their texts are made in this language.
    l10n::setVietnamese(c.vietnamese);
    MemorySecrets secrets;
    startWith(c.client, secrets);
    DriveDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(testsupport::matchesScreenshot(*dialog, QString("app/ui/studio/top_bar/screenshots/") + c.reference));
    l10n::setVietnamese(false);
}

// Four pictures: the dialog with and without the desktop client, each in English and Vietnamese.
INSTANTIATE_TEST_SUITE_P(
    Bodies, DriveDialogScreenshotTest,
    testing::Values(ScreenshotCase{"no_client", false, false, "drive_dialog_no_client.png"},
                    ScreenshotCase{"no_client_vi", false, true, "drive_dialog_no_client_vi.png"},
                    ScreenshotCase{"sign_in", true, false, "drive_dialog.png"},
                    ScreenshotCase{"sign_in_vi", true, true, "drive_dialog_vi.png"}),
    [](const testing::TestParamInfo<ScreenshotCase>& info) { return std::string(info.param.name); });

}  // namespace
