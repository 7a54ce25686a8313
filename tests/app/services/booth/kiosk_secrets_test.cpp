// The staff PIN and the kiosk key in the keyring, through the application controller, and
// what is left of them in files and logs.
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/channels/qt_task_poster.h"
#include "app/services/app_controller.h"
#include "app/support/secret_store.h"
#include "channels/binary_messenger.h"
#include "channels/method_channel.h"
#include "fake_studio.h"
#include "qt_task.h"
#include "test_keyring.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/support/log_capture.h"
#include "tests/app/support/print_qstring.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testsupport::waitForTask;

namespace {

// What the fake host answers as the machine identifier, expected back in a header of the studio's
// calls.
constexpr const char* kMachine = "machine-4711";

// Every file under the test's home and XDG folders that holds `secret`.
std::vector<fs::path> filesHolding(const std::string& secret) {
    // Searches the raw bytes of each regular file, so it finds a secret written as plain text,
    // whatever the file's format or name.
    std::vector<fs::path> holding;
    for (const char* variable : {"HOME", "XDG_RUNTIME_DIR"}) {
        const fs::path root = qEnvironmentVariable(variable).toStdString();
        // An unset variable gives an empty path, which is no directory and is passed over.
        if (!fs::is_directory(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && testsupport::readBytes(entry.path()).find(secret) != std::string::npos)
                holding.push_back(entry.path());
    }
    return holding;
}

// The controller as the program makes it, on a host that answers the machine identifier;
// made afresh as at a new start.
class KioskSecrets : public testing::Test {
protected:
    // The host has to answer before the first controller is made. The handler gives the identifier
    // for any method called on this channel.
    KioskSecrets() {
        channels::MethodChannel(hub.nativeEnd(), "orvela/window")
            .setMethodCallHandler([](const channels::MethodCall&, std::unique_ptr<channels::MethodResult> result) {
                result->success(std::string(kMachine));
            });
    }
    // Ends the capture before the controller and the store go; the order of the members alone
    // would take it down after them.
    ~KioskSecrets() override { log.reset(); }

    void writeKiosk(const Json& kiosk) {
        // The run before ends first: its last changes land before, not over, this file.
        store.reset();
        const fs::path file = SettingsStore::defaultFile();
        fs::create_directories(file.parent_path());
        // The settings are JSON text inside a JSON string, hence the two dumps. The file is
        // replaced whole, so settings from an earlier run do not remain in it.
        testsupport::writeBytes(file, Json{{"kiosk.settings", kiosk.dump()}}.dump());
    }

    AppController& start() {
        // The controller's settings were loaded from the store, so the controller goes before it.
        controller.reset();
        // The run before ends first, its last changes on disk.
        store.reset();
        store = std::make_unique<SettingsStore>(SettingsStore::defaultFile());
        controller = std::make_unique<AppController>(hub.appEnd());
        // Waited for, so that what load() reads is in place before a test looks at it. References
        // taken from the controller are valid until the next start().
        waitForTask(controller->kiosk().load(*store));
        return *controller;
    }

    // Looks for each secret in the files and in the whole log of the test, which runs on across
    // all its starts.
    void expectNowhere(const std::vector<std::string>& secrets) {
        // A write on its way has landed.
        if (store) EXPECT_TRUE(store->flush());
        for (const std::string& secret : secrets) {
            EXPECT_EQ(filesHolding(secret), std::vector<fs::path>{}) << secret;
            for (const QString& line : log->lines()) EXPECT_FALSE(line.contains(QString::fromStdString(secret))) << line.toStdString();
        }
    }

    fakestudio::FakeStudio studio;
    channels::MessageHub hub{qtTaskPoster()};
    std::unique_ptr<testsupport::LogCapture> log = std::make_unique<testsupport::LogCapture>();
    std::unique_ptr<SettingsStore> store;
    // Declared last and so destroyed first, while the store and the hub it was given still stand.
    std::unique_ptr<AppController> controller;
};

class KioskSecretsWithKeyringTest : public KioskSecrets {
protected:
    // The keyring outlives a single test, so secrets left by an earlier one are removed before the
    // first start.
    void SetUp() override {
        testsupport::expectKeyring();
        testsupport::forgetKioskSecrets();
    }
};

// Checks the keyring by ending the controller and the store and making both anew, so that nothing
// in memory can stand in for a saved value.
TEST_F(KioskSecretsWithKeyringTest, ThePinAndKeySurviveANewStartAndSignTheStudiosCalls) {
    writeKiosk({{"apiBase", studio.apiBase()}});
    start().kiosk().update({.staffPin = "97531", .kioskKey = QString::fromStdString(studio.kioskKey())});
    // Secrets are written in the background. Without this wait the next start could read the
    // keyring before they are there.
    waitForTask(controller->kiosk().secretsWritten());
    EXPECT_TRUE(controller->kiosk().remembered());

    KioskSettings& kiosk = start().kiosk();
    EXPECT_EQ(kiosk.staffPin(), "97531");
    EXPECT_EQ(kiosk.kioskKey(), QString::fromStdString(studio.kioskKey()));
    EXPECT_TRUE(kiosk.remembered());

    OnlineOrders& online = controller->online();
    // Asking twice has to give the same object, as the reference above is used on.
    EXPECT_EQ(&controller->online(), &online);
    EXPECT_EQ(waitForTask(online.me()).studioName, "Studio Hoa");
    ASSERT_EQ(studio.requests().size(), 1u);
    EXPECT_EQ(studio.requests().front().header("X-Orvela-Machine"), kMachine);

    // The last update wins, however quickly they follow one another.
    for (const char* pin : {"1111", "2222", "3333"}) kiosk.update({.staffPin = pin});
    waitForTask(kiosk.secretsWritten());
    EXPECT_EQ(start().kiosk().staffPin(), "3333");
    expectNowhere({"97531", "3333", studio.kioskKey()});
}

// The old PIN works at once, before the move has finished. Once the secrets are written, both have
// left the file, while a plain setting such as idleSeconds stays and is read again.
TEST_F(KioskSecretsWithKeyringTest, AnOlderFilesSecretsMoveToTheKeyringAndLeaveTheFile) {
    writeKiosk({{"staffPin", "86420"}, {"kioskKey", "kiosk-3.older"}, {"idleSeconds", 45}});
    KioskSettings& first = start().kiosk();
    EXPECT_EQ(first.staffPin(), "86420");
    waitForTask(first.secretsWritten());
    EXPECT_TRUE(first.remembered());

    KioskSettings& next = start().kiosk();
    EXPECT_EQ(next.staffPin(), "86420");
    EXPECT_EQ(next.kioskKey(), "kiosk-3.older");
    EXPECT_EQ(next.idleSeconds(), 45);
    expectNowhere({"86420", "kiosk-3.older"});
}

TEST_F(KioskSecretsWithKeyringTest, TheKeyringsSecretsWinOverAnOlderFiles) {
    writeKiosk({{"apiBase", studio.apiBase()}});
    start().kiosk().update({.staffPin = "1357", .kioskKey = "kiosk-1.kept"});
    waitForTask(controller->kiosk().secretsWritten());

    // Puts a file with other secrets beside a filled keyring, as when an old settings file is
    // copied back.
    writeKiosk({{"staffPin", "2468"}, {"kioskKey", "kiosk-2.stale"}});
    KioskSettings& kiosk = start().kiosk();
    EXPECT_EQ(kiosk.staffPin(), "1357");
    EXPECT_EQ(kiosk.kioskKey(), "kiosk-1.kept");
    // The losing secrets are cleared from the file as well, so the search below can ask for the
    // stale ones too.
    waitForTask(kiosk.secretsWritten());
    EXPECT_EQ(start().kiosk().kioskKey(), "kiosk-1.kept");
    expectNowhere({"2468", "kiosk-2.stale", "kiosk-1.kept"});
}

// Built on the plain fixture, since the other one's SetUp expects a keyring. The key in the file
// serves this run but is removed from the file even though there is nowhere else to keep it.
TEST_F(KioskSecrets, WithoutAKeyringThePinAndKeyLastTheRunOnly) {
    testsupport::leaveKeyring();
    writeKiosk({{"apiBase", studio.apiBase()}, {"kioskKey", studio.kioskKey()}});
    KioskSettings& kiosk = start().kiosk();
    EXPECT_FALSE(kiosk.remembered());
    kiosk.update({.staffPin = "97531"});
    waitForTask(kiosk.secretsWritten());
    EXPECT_FALSE(kiosk.remembered());
    EXPECT_EQ(kiosk.staffPin(), "97531");
    // The call succeeds only if the key taken from the file is still held in memory.
    EXPECT_EQ(waitForTask(controller->online().me()).kioskName, "Booth 1");
    expectNowhere({"97531", studio.kioskKey()});

    // Nothing was kept, so the new start falls back to the PIN that applies when none is stored,
    // and to no key at all.
    KioskSettings& next = start().kiosk();
    EXPECT_EQ(next.staffPin(), "5827");
    EXPECT_EQ(next.kioskKey(), "");
    EXPECT_FALSE(next.remembered());
}

}  // namespace
