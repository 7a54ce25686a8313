// Where the refresh token lives: in the keyring across restarts, for the run only without
// one, and never in a file, a log line or a message.
#include "drive_fixture.h"

#include <cstdlib>

#include "browser_player.h"
#include "test_keyring.h"
#include "tests/app/support/log_capture.h"

namespace drive_test {
namespace {

class DriveKeyringTest : public DriveFixture {
protected:
    void SetUp() override { secrets = nullptr; }

    void startPlayed() {
        auto played = options();
        played.openBrowser = [this](const QUrl& address) { browser.open(address); };
        uploader = std::make_unique<DriveUploader>(played);
        testsupport::waitForTask(uploader->load());
    }

    void restartPlayed() {
        uploader.reset();
        // The run before ends first, its last changes on disk.
        settings.reset();
        settings = std::make_unique<SettingsStore>(settingsFile);
        startPlayed();
    }

    // No token the fake issued appears in any file of this test process's folders, in the
    // log or in the uploader's message.
    void expectNoTokenShown(const testsupport::LogCapture& log) {
        const fs::path root = fs::path(std::getenv("HOME")).parent_path();
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            const std::string bytes = testsupport::readBytes(entry.path());
            for (const std::string& token : fake.issuedTokens())
                EXPECT_EQ(bytes.find(token), std::string::npos) << entry.path();
        }
        for (const std::string& token : fake.issuedTokens()) {
            EXPECT_FALSE(log.contains(qtext(token)));
            EXPECT_FALSE(uploader->lastError().value_or(QString()).contains(qtext(token)));
        }
    }

    BrowserPlayer browser;
};

class WithKeyring : public DriveKeyringTest {
protected:
    void SetUp() override {
        DriveKeyringTest::SetUp();
        testsupport::expectKeyring();
        testsupport::waitForTask(Keyring().remove("drive.desktop.refreshToken"));
    }
    void TearDown() override { testsupport::waitForTask(Keyring().remove("drive.desktop.refreshToken")); }
};

TEST_F(WithKeyring, TheSignInSurvivesARestartAndNoTokenIsInAFile) {
    testsupport::LogCapture log;
    startPlayed();
    testsupport::waitForTask(uploader->signIn());
    EXPECT_TRUE(uploader->remembered());
    restartPlayed();
    EXPECT_EQ(uploader->email(), "studio@example.com");
    EXPECT_TRUE(uploader->remembered());
    queue(shot("a.jpg"));
    ASSERT_TRUE(drained());
    EXPECT_EQ(fake.uploads().size(), 1u);
    expectNoTokenShown(log);
}

TEST_F(WithKeyring, ATokenLeftInTheSettingsFileMovesIntoTheKeyring) {
    testsupport::LogCapture log;
    settings->setString("drive.desktop.refreshToken", qtext(fake.issueRefreshToken()));
    settings->setString("drive.desktop.email", "studio@example.com");
    startPlayed();
    EXPECT_TRUE(uploader->remembered());
    EXPECT_FALSE(settings->contains("drive.desktop.refreshToken"));
    restartPlayed();
    EXPECT_EQ(uploader->email(), "studio@example.com");
    expectNoTokenShown(log);
}

TEST_F(DriveKeyringTest, WithoutAKeyringTheSignInLastsTheRun) {
    testsupport::leaveKeyring();
    testsupport::LogCapture log;
    startPlayed();
    testsupport::waitForTask(uploader->signIn());
    EXPECT_EQ(uploader->email(), "studio@example.com");
    EXPECT_FALSE(uploader->remembered());
    queue(shot("a.jpg"));
    ASSERT_TRUE(drained());
    EXPECT_EQ(fake.uploads().size(), 1u);
    expectNoTokenShown(log);
    restartPlayed();
    EXPECT_EQ(uploader->email(), std::nullopt);
}

}  // namespace
}  // namespace drive_test
