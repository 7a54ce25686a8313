// The kiosk's sign-in by device link, its account and its sign-out, on the fake studio over
// real sockets; the waits between polls pass on the test's clock.
#include <QSysInfo>
#include <QTest>

#include "app/services/booth/kiosk_account.h"
#include "online_fixture.h"
#include "tests/app/support/log_capture.h"
#include "tests/app/support/manual_time.h"

namespace {

using namespace std::chrono_literals;
using testsupport::startTask;
using testsupport::waitForTask;
using fakestudio::Fault;

// Compared whole with what problem() returns, so a change of wording in the account has to be made
// here too.
constexpr const char* kNotSignedIn =
    "This kiosk is not signed in. Staff: sign in with a manager account in the kiosk settings.";
// The apostrophe is a typographic one, so the comparison with the UTF-8 text of problem() needs
// this file kept in UTF-8.
constexpr const char* kDriveNotReady =
    "The studio’s Google Drive is not connected, so photos cannot upload. Staff: connect it in the kiosk settings.";

// Drives one KioskAccount at a time. A test calls configure() first, may save an account or
// arrange the fake studio, and then works through account(), which builds the object on first use.
// Waits, opened pages and state changes land in slept, opened and seen, where the test reads them
// afterwards.
class KioskAccountTest : public OnlineTest {
protected:
    // The client's options and the account share this one clock, so a wait that advances it moves
    // time for both.
    KioskAccountTest() { options.clock = &time; }

    // Builds the account on the first call and returns the same one until made is reset. It takes
    // online() at that moment, so configure() has to come before the first call, and a test that
    // configures again needs made.reset() to get an account on the new client.
    KioskAccount& account() {
        if (!made) {
            made = std::make_unique<KioskAccount>(
                kiosk, online(),
                KioskAccount::Options{
                    .settings = store.get(),
                    .clock = &time,
                    .sleep = [this](std::chrono::milliseconds wait) -> QCoro::Task<> {
                        // The wait is recorded and the clock moved before the hook runs, so a hook
                        // sees this wait counted and its time passed. Nothing here suspends, so a
                        // wait takes no real time, and whatever the hook does happens before the
                        // sign-in goes on to its next poll.
                        slept.push_back(wait);
                        time.advance(wait);
                        if (onSleep) onSleep(slept.size());
                        co_return;
                    },
                    .openBrowser = [this](const QUrl& page) { opened.push_back(page.toString().toStdString()); },
                });
            // Connected after made is assigned, because state() reads through made. Each signal
            // adds one snapshot, so seen holds the order in which a panel would have shown the
            // states.
            QObject::connect(made.get(), &KioskAccount::changed, [this] { seen.push_back(state()); });
        }
        return *made;
    }

    // What the account panel would show now.
    std::string state() const {
        // Each part but the error ends in a space, and tests compare the text exactly. An account
        // whose studio name is still empty reads "account Booth 1/ ".
        std::string text;
        if (made->connecting()) text += "connecting ";
        if (made->linkCode()) text += "code " + made->linkCode()->userCode.toStdString() + " ";
        if (made->account())
            text += "account " + made->account()->kioskName.toStdString() + "/" +
                    made->account()->studioName.toStdString() + " ";
        if (made->error()) text += "error " + made->error()->toStdString();
        return text;
    }

    // Matches the whole target, so "/api/device/link" does not count "/api/device/link/poll". It
    // asks the fixture's studio only; a test that makes its own fake has to count there.
    std::size_t requestsTo(const std::string& target) const {
        std::size_t count = 0;
        for (const auto& request : studio.requests()) count += request.target == target;
        return count;
    }

    // Milliseconds since the epoch on the test's clock, not the real one, taken at the time of the
    // call.
    Json inSeconds(int seconds) const { return time.now().addSecs(seconds).toMSecsSinceEpoch(); }

    ManualTime time;
    std::unique_ptr<KioskAccount> made;
    std::vector<std::chrono::milliseconds> slept;
    // Called inside each wait with the number of waits so far, counting from 1. It lets a test act
    // in the middle of a sign-in.
    std::function<void(std::size_t sleeps)> onSleep;
    std::vector<std::string> opened;
    std::vector<std::string> seen;
};

// One run of the sign-in and what it must leave. waits is the exact list of sleeps, including the
// one before the first poll, and an empty error means that none is shown.
struct SignInCase {
    const char* name;
    std::function<void(fakestudio::FakeStudio&)> arrange;
    bool result;
    std::string error;
    std::vector<std::chrono::milliseconds> waits;
    std::size_t polls;
};

// Each case runs a whole sign-in against its own fake. Since a wait comes before each poll, waits
// and polls have the same length in all cases, and a refused code leaves both at zero.
TEST_F(KioskAccountTest, SignInByDeviceLink) {
    const auto pending = [](int polls) { return [polls](fakestudio::FakeStudio& fake) { fake.setPendingPolls(polls); }; };
    const std::vector<SignInCase> cases{
        {"approved after two pending polls", pending(2), true, "", {2s, 2s, 2s}, 3},
        {"the code runs out", [this](fakestudio::FakeStudio& fake) {
             // With an interval of 2 s and an expiry after 5 s, the waits end at 2, 4 and 6 s. The
             // third poll is still sent at 6 s, and only then does the sign-in report that the
             // code ran out.
             fake.setPendingPolls(1000);
             fake.setLinkCode(2, inSeconds(5));
         }, false, "The sign-in code ran out. Try again.", {2s, 2s, 2s}, 3},
        {"a dropped poll", [](fakestudio::FakeStudio& fake) {
             // A connection lost in the middle of an answer does not end the sign-in: the next
             // poll, 2 s later, is approved. Faults are named without the /api that the recorded
             // targets carry.
             fake.setPendingPolls(0);
             fake.setFault("POST /device/link/poll", {.drop = Fault::Drop::midBody, .times = 1});
         }, true, "", {2s, 2s}, 2},
        {"a refused poll", [](fakestudio::FakeStudio& fake) {
             // An error the server does answer ends the sign-in at the first poll, unlike a
             // dropped connection, and the server's own text is shown.
             fake.setFault("POST /device/link/poll", {.status = 403, .body = R"({"error": "The manager said no."})"});
         }, false, "The manager said no.", {2s}, 1},
        {"a refused code", [](fakestudio::FakeStudio& fake) {
             fake.setFault("POST /device/link", {.status = 503, .body = R"({"error": "Linking is paused."})"});
         }, false, "Linking is paused.", {}, 0},
        {"an interval below a second", [](fakestudio::FakeStudio& fake) {
             // Half a second is raised to one second, so a server cannot make the kiosk poll
             // faster than that. The null expiry sets no deadline here.
             fake.setPendingPolls(1);
             fake.setLinkCode(0.5, Json());
         }, true, "", {1s, 1s}, 2},
        {"no interval", [](fakestudio::FakeStudio& fake) {
             // Without an interval from the server the kiosk waits 3 s between polls.
             fake.setPendingPolls(0);
             fake.setLinkCode(Json(), Json());
         }, true, "", {3s}, 1},
    };
    for (const SignInCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fake for each case keeps its requests and faults from reaching the next one. The empty
        // key below starts the case signed out.
        fakestudio::FakeStudio fake;
        configure(fake.apiBase(), "");
        c.arrange(fake);
        // Only the records are cleared. The clock runs on from case to case, which is why an
        // expiry is worked out when the case is arranged.
        slept.clear();
        seen.clear();

        EXPECT_EQ(waitForTask(account().signIn()), c.result);
        EXPECT_EQ(slept, c.waits);
        // Counted on the local fake, because requestsTo() looks at the fixture's studio, which
        // gets none of these calls.
        std::size_t polls = 0;
        for (const auto& request : fake.requests()) polls += request.target == "/api/device/link/poll";
        EXPECT_EQ(polls, c.polls);
        EXPECT_EQ(account().error().value_or("").toStdString(), c.error);
        EXPECT_FALSE(account().linkCode());
        EXPECT_FALSE(account().connecting());
        EXPECT_EQ(account().signedIn(), c.result);
        if (c.result) {
            // The key from the approval has to end up in the kiosk's settings, from where later
            // calls are signed.
            EXPECT_EQ(kiosk.kioskKey(), fakestudio::FakeStudio::linkedKioskKey);
            // The approval's account shows until the server's full one replaces it.
            EXPECT_NE(std::find(seen.begin(), seen.end(), "account Booth 1/ "), seen.end());
            // The last snapshot is the account alone, so the code and the connecting mark are gone
            // by the final signal, not just when asked afterwards.
            EXPECT_EQ(seen.back(), "account Booth 1/Studio Hoa ");
            EXPECT_EQ(account().problem(), std::nullopt);
        }
        // The account was built on the client, so it goes first. The client then closes its
        // connections before the fake goes at the end of the loop body.
        made.reset();
        client.reset();
    }
}

// Checks the first request of a sign-in and the first two states it shows.
TEST_F(KioskAccountTest, TheLinkNamesThisComputerAndOpensTheApprovalPage) {
    configure(studio.apiBase(), "");
    studio.setPendingPolls(0);
    ASSERT_TRUE(waitForTask(account().signIn()));
    const fakestudio::Request link = studio.requests().front();
    ASSERT_EQ(link.target, "/api/device/link");
    QString host = QSysInfo::machineHostName();
    // A host name may carry the local network's ".local" suffix, six characters long, which the
    // kiosk leaves out of its name: "booth.local" is sent as "booth".
    if (host.endsWith(".local")) host.chop(6);
    EXPECT_EQ(Json::parse(link.body).value("name", ""), host.toStdString());
    // With no key yet, the header is left out altogether and not sent empty.
    EXPECT_EQ(link.header("X-Kiosk-Key"), std::nullopt);
    EXPECT_EQ(opened, std::vector<std::string>{"https://studio.example/link"});
    // The connecting mark covers only the wait for the code. Once the code is there, the snapshot
    // shows the code without the mark.
    EXPECT_EQ(seen.front(), "connecting ");
    EXPECT_EQ(seen[1], "code WXYZ-1234 ");
}

// A cancelled sign-in returns false but leaves no error, so staff who stop it themselves see no
// message.
TEST_F(KioskAccountTest, ACancelledSignInStopsQuietly) {
    configure(studio.apiBase(), "");
    studio.setPendingPolls(1000);
    // The first wait is followed by a poll, the second is cancelled before its own, hence exactly
    // one poll below.
    onSleep = [this](std::size_t sleeps) {
        if (sleeps == 2) account().cancelSignIn();
    };
    EXPECT_FALSE(waitForTask(account().signIn()));
    EXPECT_EQ(requestsTo("/api/device/link/poll"), 1u);
    EXPECT_EQ(account().error(), std::nullopt);
    EXPECT_FALSE(account().linkCode());
    EXPECT_FALSE(account().signedIn());
}

// The first sign-in has to give way without an error and without spoiling the second one's result,
// although both use the same account object.
TEST_F(KioskAccountTest, ASecondSignInSupersedesTheFirst) {
    configure(studio.apiBase(), "");
    studio.setPendingPolls(1);
    std::shared_ptr<testsupport::TaskOutcome<bool>> second;
    // Starts the second sign-in while the first is inside its first wait. The second's own waits
    // raise the count past 1, so the hook does not start a third.
    onSleep = [&](std::size_t sleeps) {
        if (sleeps == 1) second = startTask(account().signIn());
    };
    EXPECT_FALSE(waitForTask(account().signIn()));
    // The first sign-in may return before the second is done, so the second is waited for on its
    // own. The check for null also shows that the hook ran at all.
    ASSERT_TRUE(second && second->waitUntilDone());
    EXPECT_EQ(second->value, true);
    EXPECT_EQ(requestsTo("/api/device/link"), 2u);
    EXPECT_EQ(account().error(), std::nullopt);
    EXPECT_EQ(account().account()->studioName, "Studio Hoa");
}

// The page opens once by the sign-in and once more by the call during the first wait. The call
// after the cancel adds nothing, as there is no code any more, so two entries remain.
TEST_F(KioskAccountTest, TheReopenedPageIsTheCodes) {
    configure(studio.apiBase(), "");
    studio.setPendingPolls(1000);
    onSleep = [this](std::size_t sleeps) {
        if (sleeps == 1) account().reopenSignInPage();
        if (sleeps == 2) account().cancelSignIn();
    };
    waitForTask(account().signIn());
    account().reopenSignInPage();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://studio.example/link", "https://studio.example/link"}));
}

// A 401 means the studio no longer knows this kiosk, so the key, the account in memory and the
// saved account all go, while the server's text stays as the error.
TEST_F(KioskAccountTest, ARefreshAnswered401SignsTheKioskOut) {
    configure();
    // Saved before account() is first called, so load() finds it, as after a restart of the kiosk.
    store->setString("kiosk.account", R"({"kiosk": {"name": "Booth 1"}})");
    waitForTask(account().load());
    ASSERT_EQ(account().account()->kioskName, "Booth 1");
    studio.setFault("GET /kiosk/me", {.status = 401, .body = R"({"error": "This kiosk was removed."})"});
    waitForTask(account().refresh());
    EXPECT_EQ(kiosk.kioskKey(), "");
    EXPECT_EQ(account().account(), std::nullopt);
    EXPECT_FALSE(store->contains("kiosk.account"));
    EXPECT_EQ(account().error(), "This kiosk was removed.");
    EXPECT_EQ(account().problem(), kNotSignedIn);
    EXPECT_FALSE(account().refreshing());
}

// Takes three refreshes in turn: one that works, one answered with 500 and one that works again.
// Only the error changes with the failure; the account and the sign-in stay.
TEST_F(KioskAccountTest, ARefreshKeepsTheAccountOnOtherFailuresAndSavesTheNewOne) {
    configure();
    waitForTask(account().refresh());
    EXPECT_EQ(account().account()->studioName, "Studio Hoa");
    // Reads the saved text back through the same parser, so a field lost in saving would show as a
    // difference.
    EXPECT_EQ(BoothAccount::fromJson(StudioJson::parse(store->getString("kiosk.account")->toStdString())),
              *account().account());
    // Lasts for one request only, so the refresh after it succeeds and has to clear the error.
    studio.setFault("GET /kiosk/me", {.status = 500, .body = R"({"error": "Busy."})", .times = 1});
    waitForTask(account().refresh());
    EXPECT_EQ(account().error(), "Busy.");
    EXPECT_EQ(account().account()->studioName, "Studio Hoa");
    EXPECT_TRUE(account().signedIn());
    waitForTask(account().refresh());
    EXPECT_EQ(account().error(), std::nullopt);
}

// A second refresh neither waits in line nor sends a request of its own.
TEST_F(KioskAccountTest, ARefreshAskedForWhileOneRunsIsDropped) {
    configure();
    // The answer is held back for 200 ms of real time, not on the test's clock, so that the first
    // refresh is still running when the second is asked for.
    studio.setFault("GET /kiosk/me", {.beforeHeaders = 200ms, .times = 1});
    auto first = startTask(account().refresh());
    EXPECT_TRUE(account().refreshing());
    waitForTask(account().refresh());
    ASSERT_TRUE(first->waitUntilDone());
    EXPECT_EQ(requestsTo("/api/kiosk/me"), 1u);
}

// Signing out locally does not depend on the server: its failure is only logged, and the key and
// the saved account are gone all the same.
TEST_F(KioskAccountTest, SignOutForgetsTheKeyAlsoWhenTheServerFails) {
    const testsupport::LogCapture log;
    configure();
    waitForTask(account().refresh());
    studio.setFault("POST /kiosk/signout", {.status = 500, .body = R"({"error": "Try later."})"});
    waitForTask(account().signOut());
    EXPECT_EQ(requestsTo("/api/kiosk/signout"), 1u);
    EXPECT_EQ(kiosk.kioskKey(), "");
    EXPECT_EQ(account().account(), std::nullopt);
    EXPECT_FALSE(store->contains("kiosk.account"));
    EXPECT_TRUE(log.contains("[account] sign out: Try later."));
    // The failed call was signed with the key, and the log of that failure must not give it away.
    for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(QString::fromStdString(studio.kioskKey())));

    // Signed out already: nothing is sent.
    waitForTask(account().signOut());
    EXPECT_EQ(requestsTo("/api/kiosk/signout"), 1u);
}

// problem() looks at the key first and then at the saved account. A key without a dot counts as
// none, a missing or unreadable account is no obstacle, and an account whose Drive is not ready is
// one.
TEST_F(KioskAccountTest, WhatKeepsTheGuestScreensFromStarting) {
    struct Case {
        const char* name;
        std::string key;
        std::optional<std::string> saved;
        std::optional<std::string> problem;
    };
    const std::vector<Case> cases{
        {"no key", "", std::nullopt, kNotSignedIn},
        {"a key without a dot", "nodot", std::nullopt, kNotSignedIn},
        {"a key, no account yet", "kiosk-7.3f9c2a", std::nullopt, std::nullopt},
        {"Drive not ready", "kiosk-7.3f9c2a", R"({"kiosk": {"name": "Booth 1"}, "drive": {"ready": false}})", kDriveNotReady},
        {"Drive ready", "kiosk-7.3f9c2a", R"({"kiosk": {"name": "Booth 1"}, "drive": {"connected": true, "ready": true}})",
         std::nullopt},
        {"a damaged saved account", "kiosk-7.3f9c2a", "{not json", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure(studio.apiBase(), c.key);
        if (c.saved) store->setString("kiosk.account", QString::fromStdString(*c.saved));
        // Made afresh so that load() starts with nothing in memory and takes this case's key and
        // saved text.
        made.reset();
        waitForTask(account().load());
        const std::optional<QString> problem = account().problem();
        EXPECT_EQ(problem ? std::optional(problem->toStdString()) : std::nullopt, c.problem);
    }
}

// The account's own page wins. Otherwise the page is built from the API base: a trailing "/api" is
// cut off and "/admin/settings" is added, so "…/v2/api" gives "…/v2/admin/settings", while a base
// ending in "/kiosk" is kept whole.
TEST_F(KioskAccountTest, TheDriveSetupPage) {
    struct Case {
        const char* name;
        std::string apiBase;
        std::optional<std::string> saved;
        std::string page;
    };
    const std::vector<Case> cases{
        {"the account's page", "https://studio.example/api",
         R"({"kiosk": {"name": "B"}, "driveSetupUrl": "https://studio.example/drive/connect"})",
         "https://studio.example/drive/connect"},
        {"no account, an API base in /api", "https://studio.example/api", std::nullopt,
         "https://studio.example/admin/settings"},
        {"an account without a page", "https://studio.example/v2/api", R"({"kiosk": {"name": "B"}})",
         "https://studio.example/v2/admin/settings"},
        {"an API base elsewhere", "https://studio.example/kiosk", std::nullopt,
         "https://studio.example/kiosk/admin/settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.apiBase, "kiosk-7.3f9c2a");
        // Cases without saved text need a store in which the case before has left no account, or
        // its page would be opened instead.
        if (c.saved) store->setString("kiosk.account", QString::fromStdString(*c.saved));
        made.reset();
        opened.clear();
        waitForTask(account().load());
        account().openDriveSetup();
        EXPECT_EQ(opened, std::vector<std::string>{c.page});
    }
}

TEST_F(KioskAccountTest, APageThatCannotOpenIsLogged) {
    const testsupport::LogCapture log;
    configure(studio.apiBase(), "kiosk-7.3f9c2a");
    store->setString("kiosk.account", R"({"kiosk": {"name": "B"}, "driveSetupUrl": "file:///etc/passwd"})");
    // A local account that hides the fixture's account(). With openBrowser null it opens pages its
    // own way, which turns down the file: address as not a web address and logs that.
    KioskAccount account(kiosk, online(), {.settings = store.get(), .clock = &time, .sleep = nullptr, .openBrowser = nullptr});
    waitForTask(account.load());
    account.openDriveSetup();
    EXPECT_TRUE(log.contains("[account] browser: Could not open the browser (not a web address)"))
        << log.lines().join('\n').toStdString();
}

}  // namespace
