// Token refresh and storage of the desktop sign-in, against the fake token endpoint.
#include "app/mobile/photo_drive/desktop_google_auth.h"

#include "drive_fixture.h"

namespace drive_test {
namespace {

class DesktopGoogleAuthTest : public DriveFixture {
protected:
    std::unique_ptr<DesktopGoogleAuth> makeAuth(std::chrono::milliseconds tokenLimit = 60s) {
        const DriveUploader::Options drive = options();
        DesktopGoogleAuth::Options auth{drive.endpoints, drive.limits, drive.clientId, drive.clientSecret,
                                        settings.get(), secrets, &time, {}};
        auth.limits.token = tokenLimit;
        return std::make_unique<DesktopGoogleAuth>(auth, &owner);
    }

    std::optional<QString> token(DesktopGoogleAuth& auth) { return testsupport::waitForTask(auth.accessToken()); }

    QObject owner;
};

TEST_F(DesktopGoogleAuthTest, ATokenLastsItsLifetimeLessAMinute) {
    struct Row {
        std::optional<int> expiresIn;
        std::chrono::milliseconds stillValid;  // a later call within this needs no refresh
    };
    for (const Row& row : {Row{std::nullopt, 59min - 1ms}, Row{3599, 58min + 59s - 1ms}, Row{30, 0ms}}) {
        signedIn();
        fake.setExpiresIn(row.expiresIn);
        auto auth = makeAuth();
        ASSERT_TRUE(testsupport::waitForTask(auth->restore()));
        const int before = fake.refreshRequests();
        ASSERT_TRUE(token(*auth));
        EXPECT_EQ(fake.refreshRequests(), before + 1);
        if (row.stillValid > 0ms) {
            time.advance(row.stillValid);
            ASSERT_TRUE(token(*auth));
            EXPECT_EQ(fake.refreshRequests(), before + 1);
            time.advance(1ms);
        }
        ASSERT_TRUE(token(*auth));
        EXPECT_EQ(fake.refreshRequests(), before + 2);
    }
}

TEST_F(DesktopGoogleAuthTest, ARevokedRefreshTokenSignsOutAndAsksNoMore) {
    memorySecrets.secrets["drive.desktop.refreshToken"] = "1//revoked";
    settings->setString("drive.desktop.email", "studio@example.com");
    auto auth = makeAuth();
    ASSERT_TRUE(testsupport::waitForTask(auth->restore()));
    EXPECT_EQ(token(*auth), std::nullopt);
    EXPECT_TRUE(memorySecrets.secrets.empty());
    EXPECT_FALSE(settings->contains("drive.desktop.email"));
    const int requests = fake.tokenRequests();
    EXPECT_EQ(token(*auth), std::nullopt);
    EXPECT_EQ(fake.tokenRequests(), requests);
}

TEST_F(DesktopGoogleAuthTest, AnotherTokenErrorReachesTheCallerWithGooglesText) {
    signedIn();
    auto auth = makeAuth();
    ASSERT_TRUE(testsupport::waitForTask(auth->restore()));
    fake.inject({.method = "POST", .pathPrefix = "/token", .status = 400,
                 .body = R"({"error":"invalid_request","error_description":"Missing client"})"});
    const auto outcome = testsupport::outcomeOf(auth->accessToken());
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->thrown<std::runtime_error>()->what(), std::string("Google token 400: Missing client"));
    EXPECT_EQ(memorySecrets.secrets.size(), 1u);  // still signed in
}

TEST_F(DesktopGoogleAuthTest, ThreeCallersShareOneRefresh) {
    signedIn();
    auto auth = makeAuth();
    ASSERT_TRUE(testsupport::waitForTask(auth->restore()));
    auto first = testsupport::startTask(auth->accessToken());
    auto second = testsupport::startTask(auth->accessToken());
    auto third = testsupport::startTask(auth->accessToken());
    for (auto* outcome : {first.get(), second.get(), third.get()}) ASSERT_TRUE(outcome->waitUntilDone());
    EXPECT_EQ(fake.refreshRequests(), 1);
    ASSERT_TRUE(first->value && *first->value);
    EXPECT_EQ(second->value, first->value);
    EXPECT_EQ(third->value, first->value);
}

TEST_F(DesktopGoogleAuthTest, TheDriveScopeIsAssumedUntilScopesAreKnown) {
    signedIn();
    auto auth = makeAuth();
    ASSERT_TRUE(testsupport::waitForTask(auth->restore()));
    EXPECT_TRUE(auth->hasDriveScope());
    settings->setString("drive.desktop.scopes", "openid  email");
    ASSERT_TRUE(testsupport::waitForTask(auth->restore()));
    EXPECT_FALSE(auth->hasDriveScope());
    settings->setString("drive.desktop.scopes", "openid https://www.googleapis.com/auth/drive.file");
    ASSERT_TRUE(testsupport::waitForTask(auth->restore()));
    EXPECT_TRUE(auth->hasDriveScope());
}

TEST_F(DesktopGoogleAuthTest, ATokenInTheSettingsFileMovesToTheKeyring) {
    const std::string refresh = fake.issueRefreshToken();
    settings->setString("drive.desktop.refreshToken", qtext(refresh));
    auto auth = makeAuth();
    ASSERT_TRUE(testsupport::waitForTask(auth->restore()));
    EXPECT_EQ(memorySecrets.secrets.at("drive.desktop.refreshToken"), qtext(refresh));
    EXPECT_FALSE(settings->contains("drive.desktop.refreshToken"));
    EXPECT_EQ(testsupport::readBytes(settingsFile).find(refresh), std::string::npos);
    EXPECT_TRUE(auth->remembered());
}

TEST_F(DesktopGoogleAuthTest, ATokenRequestThatHangsTimesOut) {
    signedIn();
    auto auth = makeAuth(200ms);
    ASSERT_TRUE(testsupport::waitForTask(auth->restore()));
    fake.inject({.method = "POST", .pathPrefix = "/token", .delay = 1s});
    const auto outcome = testsupport::outcomeOf(auth->accessToken());
    ASSERT_TRUE(outcome->error);
    EXPECT_TRUE(QString::fromUtf8(outcome->thrown<std::runtime_error>()->what()).startsWith("Google did not answer in time"));
}

TEST_F(DesktopGoogleAuthTest, OnlyWebAddressesAreOpened) {
    try {
        DesktopGoogleAuth::openInBrowser(QUrl("file:///etc/passwd"));
        FAIL() << "opened";
    } catch (const DesktopAuthException& refused) {
        EXPECT_EQ(refused.text(), "Could not open the browser (not a web address)");
    }
}

}  // namespace
}  // namespace drive_test
