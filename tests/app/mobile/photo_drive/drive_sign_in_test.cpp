// The desktop sign-in in a browser a test plays, and the tokens it leaves, against the fake.
#include "drive_fixture.h"

#include <QNetworkInterface>
#include <QTcpSocket>

#include "app/mobile/photo_drive/desktop_google_auth.h"
#include "browser_player.h"

namespace drive_test {
namespace {

class DriveSignInTest : public DriveFixture {
protected:
    void SetUp() override {
        uploader = std::make_unique<DriveUploader>(playedOptions());
        testsupport::waitForTask(uploader->load());
    }

    DriveUploader::Options playedOptions() {
        auto played = options();
        played.limits.signIn = 1500ms;
        played.openBrowser = [this](const QUrl& address) { browser->open(address); };
        return played;
    }

    // How the sign-in ended: empty when it succeeded, else its text.
    QString signIn() {
        const auto outcome = testsupport::outcomeOf(uploader->signIn());
        if (!outcome->error) return {};
        if (const auto failure = outcome->thrown<DesktopAuthException>()) return failure->text();
        return QStringLiteral("unexpected failure");
    }

    std::unique_ptr<BrowserPlayer> browser = std::make_unique<BrowserPlayer>();
};

TEST_F(DriveSignInTest, ASignInInTheBrowserKeepsTheAccountAndItsToken) {
    EXPECT_EQ(signIn(), "");
    ASSERT_TRUE(waitUntil([this] { return browser->page.has_value(); }));
    ASSERT_TRUE(browser->opened && browser->redirect);
    const QUrlQuery asked(*browser->opened);
    EXPECT_EQ(asked.queryItemValue("code_challenge_method"), "S256");
    EXPECT_EQ(asked.queryItemValue("state").size(), 43);  // 32 random bytes
    EXPECT_TRUE(asked.queryItemValue("redirect_uri").startsWith("http://127.0.0.1:"));
    EXPECT_EQ(browser->page->status, 200);
    EXPECT_TRUE(browser->page->text.contains("You can close this tab and return to Orvela."));
    EXPECT_EQ(uploader->email(), "studio@example.com");
    EXPECT_FALSE(uploader->needsAccess());
    EXPECT_TRUE(uploader->remembered());
    EXPECT_EQ(memorySecrets.secrets.count("drive.desktop.refreshToken"), 1u);
    EXPECT_EQ(settings->getString("drive.desktop.email"), "studio@example.com");

    // The listener is gone: a late second reply reaches nobody.
    browser->page.reset();
    browser->get(*browser->redirect);
    ASSERT_TRUE(waitUntil([this] { return browser->page.has_value(); }));
    EXPECT_EQ(browser->lastError, QNetworkReply::ConnectionRefusedError);

    // And uploads go with it.
    queue(shot("a.jpg"));
    ASSERT_TRUE(drained());
    EXPECT_EQ(fake.uploads().size(), 1u);
}

TEST_F(DriveSignInTest, EachWayASignInFailsHasItsText) {
    struct Row {
        const char* name;
        std::function<void(fake_drive::FakeDrive&, BrowserPlayer&)> arrange;
        const char* text;
        const char* page;
    };
    const Row rows[] = {
        {"denied", [](fake_drive::FakeDrive& fake, BrowserPlayer&) { fake.denyAuthorization(true); }, "Sign-in was canceled",
         "Return to Orvela and try again."},
        {"closed tab", [](fake_drive::FakeDrive&, BrowserPlayer& browser) { browser.idle = true; }, "Sign-in timed out; try again", nullptr},
        {"no e-mail", [](fake_drive::FakeDrive& fake, BrowserPlayer&) { fake.setEmail(std::nullopt); },
         "Google did not say which account signed in", "You can close this tab"},
        {"other state",
         [](fake_drive::FakeDrive&, BrowserPlayer& browser) {
             browser.tamper = [](QUrl url) {
                 QUrlQuery query(url);
                 query.removeQueryItem("state");
                 query.addQueryItem("state", "forged");
                 url.setQuery(query);
                 return url;
             };
         },
         "Sign-in reply did not match (state)", "The reply did not match this sign-in. Try again from Orvela."},
        {"Google's error",
         [](fake_drive::FakeDrive&, BrowserPlayer& browser) {
             browser.tamper = [](QUrl url) {
                 QUrlQuery query(url);
                 query.removeQueryItem("code");
                 query.addQueryItem("error", "server_error");
                 url.setQuery(query);
                 return url;
             };
         },
         "Google said: server_error", "Return to Orvela and try again."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fake.denyAuthorization(false);
        fake.setEmail("studio@example.com");
        browser = std::make_unique<BrowserPlayer>();
        row.arrange(fake, *browser);
        EXPECT_EQ(signIn(), row.text);
        if (row.page) {
            ASSERT_TRUE(waitUntil([this] { return browser->page.has_value(); }));
            EXPECT_TRUE(browser->page->text.contains(row.page)) << browser->page->text.toStdString();
        }
        EXPECT_EQ(uploader->email(), std::nullopt);
        EXPECT_TRUE(memorySecrets.secrets.empty());
    }
}

TEST_F(DriveSignInTest, TheListenerAnswersOnlyOnLoopbackAndOnlyItsOwnPath) {
    browser->idle = true;
    auto signingIn = testsupport::startTask(uploader->signIn());
    ASSERT_TRUE(waitUntil([this] { return browser->opened.has_value(); }));
    const QUrl redirect(QUrlQuery(*browser->opened).queryItemValue("redirect_uri", QUrl::FullyDecoded));

    browser->get(redirect.resolved(QUrl("/favicon.ico")));
    ASSERT_TRUE(waitUntil([this] { return browser->page.has_value(); }));
    EXPECT_EQ(browser->page->status, 404);

    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol) continue;
        QTcpSocket socket;
        socket.connectToHost(address, quint16(redirect.port()));
        EXPECT_FALSE(socket.waitForConnected(1000)) << address.toString().toStdString();
    }
    ASSERT_TRUE(signingIn->waitUntilDone());
    EXPECT_TRUE(signingIn->error);
}

TEST_F(DriveSignInTest, SignOutRevokesAndForgets) {
    ASSERT_EQ(signIn(), "");
    const QString token = memorySecrets.secrets.at("drive.desktop.refreshToken");
    testsupport::waitForTask(uploader->signOut());
    EXPECT_EQ(fake.revoked(), std::vector<std::string>{token.toStdString()});
    EXPECT_EQ(uploader->email(), std::nullopt);
    EXPECT_TRUE(memorySecrets.secrets.empty());
    EXPECT_FALSE(settings->contains("drive.desktop.email"));
    EXPECT_FALSE(settings->contains("drive.desktop.scopes"));
}

}  // namespace
}  // namespace drive_test
