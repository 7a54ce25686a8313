// The kiosk account panel and the "Studio account" dialog on the real controller, the kiosk
// key in the test keyring, the fake studio over real sockets.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/kiosk/account_panel.h"
#include "app/services/app_controller.h"
#include "app/services/settings/language.h"
#include "app/support/secret_store.h"
#include "app/ui/navigator.h"
#include "app/ui/spinner.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"
#include "fake_studio.h"
#include "qt_task.h"
#include "screenshot.h"
#include "test_keyring.h"
#include "tests/app/support/print_qstring.h"
#include "tests/app/support/simulated_plugin.h"
#include "tests/app/support/ui_queue.h"

namespace {

using Json = nlohmann::json;
using testsupport::waitForTask;

// The tests compare these texts whole with what the panel shows, so a change of wording there has
// to be made here too.
const QString kNotConnected = QStringLiteral(
    "The studio’s Google Drive is not connected. Online sessions cannot start until a manager connects it.");
const QString kStopped =
    QStringLiteral("The studio’s Google Drive stopped working. A manager needs to connect it again.");
const QString kChecking = QStringLiteral("Checking the studio’s Google Drive…");
QString readyText(const QString& email) {
    return QStringLiteral("Google Drive: %1. Every shot uploads to the order’s folder as it is taken.").arg(email);
}

// An account answer with each part filled in and a Drive that is ready. Tests copy it and replace
// single members, so the rest still matches the texts they expect.
Json driveReady() {
    return {{"account", {{"email", "manager@studio.example"}, {"name", "Lan"}}},
            {"kiosk", {{"name", "Booth 1"}}},
            {"studio", {{"name", "Studio Hoa"}}},
            {"drive", {{"connected", true}, {"email", "drive@studio.example"}, {"ready", true}}}};
}

// Runs the panel against a fake studio server and a real AppController. A test calls start()
// first, because panel() and openDialog() hand the controller on by reference. panel() shows the
// panel in a plain window, openDialog() shows the dialog over a Navigator, and part() and text()
// then look widgets up by object name.
class AccountPanelTest : public SimulatedPluginTest {
protected:
    // Prepares the studio and the process-wide state only. The controller waits for start(), since
    // its settings differ from test to test.
    void SetUp() override {
        testsupport::expectKeyring();
        testsupport::pinScreenshotFonts();
        l10n::setVietnamese(false);
        studio.setAccount(driveReady());
        // Polls a second apart, on the real clock.
        studio.setLinkCode(1, Json());
    }
    void TearDown() override {
        // The navigator goes while the controller still exists, because the dialog shown over it
        // was given a reference to that controller.
        navigator.reset();
        testsupport::drainUiQueue();
        // Objects passed to deleteLater() go when their DeferredDelete event is delivered. It is
        // sent by hand here, as no event loop is left running to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The controller is null if a test ended before start(). Otherwise the pending writes of
        // its secrets finish before it is destroyed.
        if (controller) waitForTask(controller->kiosk().secretsWritten());
        controller.reset();
    }

    // The program started on the fake studio, signed in with its key or not; `stored` is the
    // account a run before kept.
    void start(bool signedIn, const std::optional<Json>& stored = std::nullopt) {
        // Not the key of a run before, which the keyring keeps.
        Keyring keyring;
        waitForTask(keyring.remove("kiosk.staffPin"));
        waitForTask(keyring.remove("kiosk.kioskKey"));
        SettingsStore& settings = SettingsStore::instance();
        Json kiosk{{"apiBase", studio.apiBase()}};
        // With the keyring emptied above, the settings are where a signed-in start gets its key
        // from.
        if (signedIn) kiosk["kioskKey"] = studio.kioskKey();
        settings.setString("kiosk.settings", QString::fromStdString(kiosk.dump()));
        if (stored) settings.setString("kiosk.account", QString::fromStdString(stored->dump()));
        AppController::Options options;
        // Pages go into a list instead of a browser, so a test can count and compare them.
        options.account.openBrowser = [this](const QUrl& page) { opened.push_back(page.toString()); };
        controller = std::make_unique<AppController>(hub.appEnd(), options);
        waitForTask(controller->kiosk().load(settings));
        waitForTask(controller->account().load());
        waitForTask(Language::instance().load(settings));
        // Set after the load, which may bring back a language stored earlier.
        Language::instance().set(AppLanguage::en);
    }

    // The "Studio account" dialog over the studio's root screen, 1440 x 900.
    QDialog* openDialog() {
        navigator = std::make_unique<Navigator>(QStringLiteral("/"), new QWidget);
        navigator->resize(1440, 900);
        navigator->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(navigator.get()));
        // The task is kept in a member so that it outlives this call while the dialog is still
        // open. A later call replaces it.
        opening.emplace(showAccountDialog(navigator->currentWidget(), *controller));
        // The call gives back a task and not the dialog, so the dialog is found by name among the
        // top-level windows. The visibility test passes over one that was closed but is not
        // deleted yet.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "kiosk-account-dialog" && top->isVisible()) return qobject_cast<QDialog*>(top);
        return nullptr;
    }
    // Rejects the dialog, then runs the queued work and the deferred deletes before the navigator
    // beneath it goes. A test that starts several controllers calls this before it resets the
    // current one.
    void closeDialog(QDialog* dialog) {
        dialog->reject();
        testsupport::drainUiQueue();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        navigator.reset();
    }

    // A panel of its own in a shown window.
    KioskAccountPanel* panel() {
        // The window and its panel are made on the first call; later calls in the same test get
        // the same panel.
        if (!window) {
            window = std::make_unique<QWidget>();
            StudioTheme::install(window.get(), buildTheme(Brightness::light, false));
            auto* layout = new QVBoxLayout(window.get());
            made = new KioskAccountPanel(*controller, window.get());
            layout->addWidget(made);
            window->resize(560, 400);
            window->show();
        }
        return made;
    }

    // Finds a child by type and object name and returns it only if it would be seen with `in`
    // shown. A missing, hidden or differently typed widget gives null, which the tests read as not
    // on screen. isVisibleTo() keeps the answer independent of whether `in` itself is shown.
    template <typename Widget = QWidget>
    static Widget* part(QWidget* in, const char* key) {
        auto* found = in->findChild<Widget*>(QString::fromLatin1(key));
        return found && found->isVisibleTo(in) ? found : nullptr;
    }
    // Tries a label first, then a button. The "(absent)" result keeps a widget that is not shown
    // apart from a shown one with empty text.
    static QString text(QWidget* in, const char* key) {
        if (auto* label = part<QLabel>(in, key)) return label->text();
        if (auto* button = part<QAbstractButton>(in, key)) return button->text();
        return QStringLiteral("(absent)");
    }
    // Waits for the server's answer and then for the queued interface work, so the panel shows the
    // new account when this returns.
    void refresh() {
        waitForTask(controller->account().refresh());
        testsupport::drainUiQueue();
    }

    // Declared before the controller, so the server is destroyed after the program that talks to
    // it.
    fakestudio::FakeStudio studio;
    std::unique_ptr<AppController> controller;
    std::vector<QString> opened;
    std::unique_ptr<Navigator> navigator;
    std::optional<QCoro::Task<>> opening;
    std::unique_ptr<QWidget> window;
    // Owned by `window`, which becomes its parent; this is a plain pointer to it.
    KioskAccountPanel* made = nullptr;
};

TEST_F(AccountPanelTest, ASignInGoesFromConnectingToTheCodeAndBackOutOnCancel) {
    start(false);
    // At one poll a second, 1000 pending answers keep the code unapproved for over 16 minutes, so
    // only the cancel can end this sign-in.
    studio.setPendingPolls(1000);
    KioskAccountPanel* shown = panel();
    EXPECT_TRUE(part(shown, "kiosk-signin"));
    EXPECT_FALSE(part(shown, "kiosk-account-error"));
    part<QPushButton>(shown, "kiosk-signin")->click();
    // At once, before the server answers.
    EXPECT_EQ(text(shown, "kiosk-signin"), "Connecting to the studio server…");
    // No event loop has run since the click, so no answer can have been handled yet. The disabled
    // button keeps a second click from starting another sign-in.
    EXPECT_FALSE(part<QPushButton>(shown, "kiosk-signin")->isEnabled());

    ASSERT_TRUE(eventually([&] { return part(shown, "kiosk-signin-code"); })) << "no code";
    EXPECT_EQ(text(shown, "kiosk-signin-code"), "WXYZ-1234");
    EXPECT_FALSE(part(shown, "kiosk-signin"));
    EXPECT_EQ(opened, std::vector<QString>{"https://studio.example/link"});
    part<QPushButton>(shown, "kiosk-signin-reopen")->click();
    // One page from the arrival of the code and one from the reopen button.
    EXPECT_EQ(opened.size(), 2u);

    part<QPushButton>(shown, "kiosk-signin-cancel")->click();
    testsupport::drainUiQueue();
    EXPECT_FALSE(part(shown, "kiosk-signin-code"));
    EXPECT_EQ(text(shown, "kiosk-signin"), "Sign in with a manager account");
    EXPECT_TRUE(part<QPushButton>(shown, "kiosk-signin")->isEnabled());
    // A cancel is the user's own choice and leaves no error behind.
    EXPECT_FALSE(part(shown, "kiosk-account-error"));
}

TEST_F(AccountPanelTest, AnApprovedCodeSignsInWithDriveOffUntilTheReloadAnswers) {
    start(false);
    // With no pending answers the first poll already finds the code approved.
    studio.setPendingPolls(0);
    KioskAccountPanel* shown = panel();
    std::vector<QString> driveTexts;
    // Collects the Drive text at each change of the account, leaving out repeats and moments when
    // the box is absent. A look at the end alone would miss the state between the sign-in and the
    // reload.
    QObject::connect(&controller->account(), &KioskAccount::changed, [&] {
        const QString now = text(shown, "kiosk-drive-text");
        if (now != "(absent)" && (driveTexts.empty() || driveTexts.back() != now)) driveTexts.push_back(now);
    });
    part<QPushButton>(shown, "kiosk-signin")->click();
    // signedIn() turns true before the reload has answered. Waiting for it alone could stop after
    // the first of the two texts.
    ASSERT_TRUE(eventually([&] { return controller->account().signedIn() && !controller->account().refreshing(); }));
    testsupport::drainUiQueue();
    // The sign-in itself does not show the Drive as ready; that text comes with the reload.
    EXPECT_EQ(driveTexts, (std::vector<QString>{kNotConnected, readyText("drive@studio.example")}));
    EXPECT_EQ(text(shown, "kiosk-account-name"), "Lan");
    EXPECT_EQ(text(shown, "kiosk-account-detail"), "manager@studio.example · Kiosk “Booth 1” · Studio Hoa");
    EXPECT_FALSE(part(shown, "kiosk-drive-setup"));

    part<QPushButton>(shown, "kiosk-signout")->click();
    ASSERT_TRUE(eventually([&] { return part(shown, "kiosk-signin"); }));
    EXPECT_FALSE(part(shown, "kiosk-account-name"));
}

TEST_F(AccountPanelTest, ACodeThatRunsOutLeavesItsMessageUnderTheButton) {
    start(false);
    studio.setPendingPolls(1000);
    // The code ends half a second from now, while the poll interval is one second and the answers
    // stay pending. So it is the end of the code that closes this sign-in.
    studio.setLinkCode(1, QDateTime::currentDateTimeUtc().addMSecs(500).toMSecsSinceEpoch());
    KioskAccountPanel* shown = panel();
    part<QPushButton>(shown, "kiosk-signin")->click();
    ASSERT_TRUE(eventually([&] { return part(shown, "kiosk-account-error"); })) << "no error";
    EXPECT_EQ(text(shown, "kiosk-account-error"), "The sign-in code ran out. Try again.");
    EXPECT_EQ(text(shown, "kiosk-signin"), "Sign in with a manager account");
    EXPECT_FALSE(part(shown, "kiosk-signin-code"));
}

TEST_F(AccountPanelTest, AKeyTheServerRejectsOnAReloadSignsOutWithItsMessage) {
    start(true);
    KioskAccountPanel* shown = panel();
    // A reload that succeeds comes first, so the 401 below meets an account already on screen.
    refresh();
    ASSERT_TRUE(part(shown, "kiosk-account-name"));
    // The panel shows the message from this body as it stands, not a text of its own for the
    // status.
    studio.setFault("GET /kiosk/me", {.status = 401, .body = R"({"error": "This kiosk was removed."})"});
    part<QAbstractButton>(shown, "kiosk-drive-refresh")->click();
    // The check spins until the answer.
    EXPECT_FALSE(part(shown, "kiosk-drive-refresh"));
    ASSERT_TRUE(eventually([&] { return part(shown, "kiosk-signin"); })) << "still signed in";
    EXPECT_EQ(text(shown, "kiosk-account-error"), "This kiosk was removed.");
}

TEST_F(AccountPanelTest, TheShownNameAndTheSecondLine) {
    struct Case {
        const char* name;
        Json account;
        QString shownName;
        QString secondLine;  // "(absent)" when empty
    };
    // The name falls back to the e-mail, and an empty name counts as none. An e-mail used as the
    // name leaves the second line, where it would only repeat. With neither, the account is
    // described as a key entered by hand.
    const std::vector<Case> cases = {
        {"a name and an e-mail", {{"email", "lan@studio.example"}, {"name", "Lan"}}, "Lan",
         "lan@studio.example · Kiosk “Booth 1” · Studio Hoa"},
        {"an e-mail only", {{"email", "lan@studio.example"}}, "lan@studio.example", "Kiosk “Booth 1” · Studio Hoa"},
        {"an empty name", {{"email", "lan@studio.example"}, {"name", ""}}, "lan@studio.example",
         "Kiosk “Booth 1” · Studio Hoa"},
        {"neither", Json::object(), "Key entered by hand", "Kiosk “Booth 1” · Studio Hoa"},
    };
    start(true);
    KioskAccountPanel* shown = panel();
    // One panel serves all cases, so each also shows that a reload replaces what the case before
    // it left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json account = driveReady();
        account["account"] = c.account;
        studio.setAccount(account);
        refresh();
        EXPECT_EQ(text(shown, "kiosk-account-name"), c.shownName);
        EXPECT_EQ(text(shown, "kiosk-account-detail"), c.secondLine);
    }
    // No kiosk or studio name adds nothing, so the line may be empty.
    Json bare = driveReady();
    // The e-mail moves up to be the shown name and the two empty names drop their parts. Nothing
    // remains for the second line, so its label is hidden rather than left blank.
    bare["account"] = {{"email", "lan@studio.example"}};
    bare["kiosk"] = {{"name", ""}};
    bare["studio"] = {{"name", ""}};
    studio.setAccount(bare);
    refresh();
    EXPECT_EQ(text(shown, "kiosk-account-detail"), "(absent)");
}

TEST_F(AccountPanelTest, TheDriveBoxFollowsTheAccountsDrive) {
    struct Case {
        const char* name;
        Json drive;
        QString text;
        bool setup;
    };
    // `ready` decides between the ready text and a problem, and it does so without an e-mail too.
    // Among the problems, `connected` tells a Drive that stopped working from one that is not
    // connected. Only the problems offer the setup button.
    const std::vector<Case> cases = {
        {"ready", {{"connected", true}, {"email", "drive@studio.example"}, {"ready", true}},
         readyText("drive@studio.example"), false},
        {"ready without an e-mail", {{"connected", true}, {"ready", true}}, readyText(""), false},
        {"connected, not ready", {{"connected", true}, {"ready", false}}, kStopped, true},
        {"not connected", {{"connected", false}, {"ready", false}}, kNotConnected, true},
    };
    start(true);
    KioskAccountPanel* shown = panel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json account = driveReady();
        account["drive"] = c.drive;
        studio.setAccount(account);
        refresh();
        EXPECT_EQ(text(shown, "kiosk-drive-text"), c.text);
        EXPECT_EQ(part(shown, "kiosk-drive-setup") != nullptr, c.setup);
        // The refresh button returns after the reload in each state, so a manager can check again
        // once the Drive is connected.
        EXPECT_TRUE(part(shown, "kiosk-drive-refresh"));
        EXPECT_EQ(part<QAbstractButton>(shown, "kiosk-drive-refresh")->toolTip(), "Check again");
    }
}

TEST_F(AccountPanelTest, OpeningTheDialogReloadsAndOnlyANewKioskShowsChecking) {
    // The answer held back, so that the first reload is seen while it runs.
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "an account stored" : "none stored");
        // `.times = 1` spends the delay of 800 ms on one request, here the reload seen in the
        // dialog.
        studio.setFault("GET /kiosk/me", {.beforeHeaders = std::chrono::milliseconds(800), .times = 1});
        // The stored account has its Drive off while the server answers that it is ready, so the
        // text shown tells which of the two the dialog is using.
        start(true, stored ? std::optional(Json{{"kiosk", {{"name", "Saved booth"}}},
                                                {"drive", {{"connected", false}, {"ready", false}}}})
                           : std::nullopt);
        QDialog* dialog = openDialog();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(controller->account().refreshing());
        // A stored account shows its last known Drive state during the reload. Without one there
        // is no state to show, so the box says that it is checking.
        EXPECT_EQ(text(dialog, "kiosk-drive-text"), stored ? kNotConnected : kChecking);
        EXPECT_EQ(part(dialog, "kiosk-drive-setup") != nullptr, stored);
        EXPECT_FALSE(part(dialog, "kiosk-drive-refresh"));
        ASSERT_TRUE(eventually([&] { return !controller->account().refreshing(); }));
        testsupport::drainUiQueue();
        EXPECT_EQ(text(dialog, "kiosk-drive-text"), readyText("drive@studio.example"));
        closeDialog(dialog);
        waitForTask(controller->kiosk().secretsWritten());
        controller.reset();
        // start() writes this key only when it is given an account, so what this round left has to
        // be removed here.
        SettingsStore::instance().remove("kiosk.account");
    }
}

TEST_F(AccountPanelTest, Screenshots) {
    struct Shot {
        const char* name;
        bool signedIn;
        int pendingPolls;  // -1: no sign-in started
    };
    for (const bool vietnamese : {false, true}) {
        // Three states in two languages make six pictures. Each gets a controller and a dialog of
        // its own, so no state carries over from the picture before.
        for (const Shot& shot : {Shot{"signed_out", false, -1}, Shot{"linking", false, 1000}, Shot{"signed_in", true, -1}}) {
            const QString name = QStringLiteral("account_%1_%2").arg(shot.name, vietnamese ? "vi" : "en");
            SCOPED_TRACE(name.toStdString());
            start(shot.signedIn);
            // start() ends by choosing English, so the picture's language has to be set after it.
            Language::instance().set(vietnamese ? AppLanguage::vi : AppLanguage::en);
            QDialog* dialog = openDialog();
            ASSERT_TRUE(dialog);
            // The dialog reloads the account as it opens; a picture taken earlier could catch the
            // check still running.
            ASSERT_TRUE(eventually([&] { return !controller->account().refreshing(); }));
            if (shot.pendingPolls >= 0) {
                studio.setPendingPolls(shot.pendingPolls);
                auto* signIn = part<QPushButton>(dialog, "kiosk-signin");
                ASSERT_TRUE(signIn);
                signIn->click();
                ASSERT_TRUE(eventually([&] { return part(dialog, "kiosk-signin-code"); }));
            }
            testsupport::drainUiQueue();
            // The spinner's turn is not part of the picture.
            for (Spinner* spinner : dialog->findChildren<Spinner*>()) spinner->setValue(0.25);
            EXPECT_TRUE(testsupport::matchesScreenshot(*dialog, QStringLiteral("app/kiosk/screenshots/%1.png").arg(name)));
            // Ends the sign-in of the "linking" picture before its dialog and controller go, as
            // its 1000 pending polls would otherwise keep it waiting.
            controller->account().cancelSignIn();
            closeDialog(dialog);
            waitForTask(controller->kiosk().secretsWritten());
            controller.reset();
        }
    }
}

}  // namespace
