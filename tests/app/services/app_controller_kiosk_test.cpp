// The controller's start as the booth needs it: the studio's Drive lent to the uploader, the
// kiosk account and the upload report, with the real plug-in on a simulated camera, the
// fake studio and the fake Drive over real sockets.
#include <QTest>
#include <gtest/gtest.h>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/services/settings/settings_store.h"
#include "fake_drive.h"
#include "fake_studio.h"
#include "qt_task.h"
#include "test_environment.h"
#include "test_keyring.h"
#include "app/support/secret_store.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/support/log_capture.h"
#include "tests/app/support/manual_time.h"
#include "tests/app/support/print_qstring.h"
#include "tests/app/support/simulated_plugin.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;
using testsupport::waitForTask;

QString qtext(const std::string& text) { return QString::fromStdString(text); }

// Every file under the test's home and XDG folders that holds `secret`.
std::vector<fs::path> filesHolding(const std::string& secret) {
    std::vector<fs::path> holding;
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const fs::path root = qEnvironmentVariable(variable).toStdString();
        if (root.empty() || !fs::is_directory(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && testsupport::readBytes(entry.path()).find(secret) != std::string::npos)
                holding.push_back(entry.path());
    }
    return holding;
}

class ControllerKioskTest : public SimulatedPluginTest {
protected:
    // The kiosk key lives in the test keyring; an older settings file hands it over.
    void SetUp() override {
        testsupport::expectKeyring();
        testsupport::forgetKioskSecrets();
        l10n::setVietnamese(false);
        // Each test starts on a home folder without settings.
        fs::remove(SettingsStore::defaultFile());
        SettingsStore& settings = SettingsStore::instance();
        settings.reload();
        settings.setString("workingFolder", qtext(folder.string()));
        const Json kiosk{{"apiBase", studio.apiBase()}, {"kioskKey", studio.kioskKey()}};
        settings.setString("kiosk.settings", qtext(kiosk.dump()));
        studio.setDriveToken(drive.issueAccessToken(), anHourOn(), "drive@studio.example");
        studio.moveOrderFolders("ord-1", folders(orderFolder, originals));
    }
    ~ControllerKioskTest() override { controller.reset(); }

    Json anHourOn() const { return time.now().addSecs(3600).toMSecsSinceEpoch(); }

    static Json folders(const std::string& folder, const std::string& originalsFolder) {
        return {{"folderId", folder}, {"originalsId", originalsFolder}, {"account", "drive@studio.example"}};
    }

    AppController::Options options() {
        AppController::Options made;
        made.makeTimer = [this] { return time.makeScheduler(); };
        const QString base = qtext(drive.base());
        made.drive.endpoints = DriveEndpoints{QUrl(base), QUrl(base + "/web"), QUrl(base + "/o/oauth2/auth"),
                                              QUrl(base + "/token"), QUrl(base + "/revoke"), QUrl(base + "/userinfo")};
        made.drive.clientId.clear();
        made.drive.clock = &time;
        made.drive.makeTimer = [this] { return time.makeScheduler(); };
        made.online.clock = &time;
        made.account.clock = &time;
        made.account.sleep = [this](std::chrono::milliseconds wait) -> QCoro::Task<> {
            time.advance(wait);
            co_return;
        };
        made.account.openBrowser = [](const QUrl&) {};
        return made;
    }

    // A new controller, as at a new start of the program on the same home folder.
    void start() {
        if (controller) {
            waitForTask(controller->kiosk().secretsWritten());
            controller.reset();
            SettingsStore::instance().flush();
            SettingsStore::instance().reload();
        }
        controller = std::make_unique<AppController>(hub.appEnd(), options());
        waitForTask(controller->init());
        session = testsupport::makeTempDir("session");
        controller->drive().setRoute(session, target());
    }

    DriveTarget target() const {
        return DriveTarget({.id = qtext(orderFolder), .name = "HX-1024", .account = "kiosk",
                            .originals = qtext(originals), .route = "ord-1", .owner = "drive@studio.example"});
    }

    // Queues a new photo of the session and waits until it is on Drive.
    bool uploaded(const std::string& name) {
        const fs::path photo = session / name;
        testsupport::writeBytes(photo, "jpeg bytes of " + name);
        waitForTask(controller->drive().enqueue(photo));
        return eventually([&] { return controller->drive().stateOf(photo) == UploadState::done; });
    }

    std::vector<std::string> parentsOf(const std::string& name) const {
        for (const auto& file : drive.uploads())
            if (file.name == name) return file.parents;
        return {};
    }

    ManualTime time;
    fakestudio::FakeStudio studio;
    fake_drive::FakeDrive drive;
    const std::string orderFolder = drive.addFolder("HX-1024");
    const std::string originals = drive.addFolder("Originals", orderFolder);
    const fs::path folder = testsupport::makeTempDir("shots");
    fs::path session;
    std::unique_ptr<AppController> controller;
};

TEST_F(ControllerKioskTest, AnOrdersPhotoGoesUpWithTheStudiosToken) {
    start();
    ASSERT_TRUE(uploaded("a.jpg"));
    EXPECT_EQ(parentsOf("a.jpg"), std::vector<std::string>{originals});
    EXPECT_EQ(studio.driveTokens().size(), 1u);
    EXPECT_EQ(&controller->account(), &controller->account());
    EXPECT_TRUE(controller->account().signedIn());
}

// "Upload now" on an order's session folder: its route and the lent token take it.
TEST_F(ControllerKioskTest, UploadNowSendsAnOrdersPhotosThroughTheLentToken) {
    start();
    waitForTask(controller->library().openFolder(session));
    testsupport::writeBytes(session / "a.jpg", "jpeg bytes of a.jpg");
    const PhotoPtr photo = controller->library().add(session / "a.jpg");
    waitForTask(controller->uploadAllNow());
    ASSERT_TRUE(eventually([&] { return controller->drive().stateOf(photo->path()) == UploadState::done; }));
    EXPECT_EQ(parentsOf("a.jpg"), std::vector<std::string>{originals});
    EXPECT_EQ(studio.driveTokens().size(), 1u);
}

TEST_F(ControllerKioskTest, WhileTheStudioServerIsDownAnOrdersPhotosWaitQueued) {
    studio.setFault("GET /kiosk/drive-token", {.status = 503});
    start();
    waitForTask(controller->library().openFolder(session));
    testsupport::writeBytes(session / "a.jpg", "jpeg bytes of a.jpg");
    const PhotoPtr photo = controller->library().add(session / "a.jpg");
    waitForTask(controller->uploadAllNow());
    const auto askedForToken = [&] {
        int asked = 0;
        for (const auto& request : studio.requests()) asked += request.target == "/api/kiosk/drive-token";
        return asked;
    };
    ASSERT_TRUE(eventually([&] { return askedForToken() > 0; }));
    // Past the uploader's first retry.
    time.advance(10s);
    ASSERT_TRUE(eventually([&] { return askedForToken() > 1; }));
    EXPECT_NE(controller->drive().stateOf(photo->path()), UploadState::done);
    EXPECT_NE(controller->drive().stateOf(photo->path()), UploadState::none) << "still queued";
    EXPECT_TRUE(drive.uploads().empty());
}

TEST_F(ControllerKioskTest, ADeletedFolderIsAskedOfTheStudioAndThePhotoLandsInTheMovedOne) {
    start();
    const std::string moved = drive.addFolder("HX-1024 (2)");
    const std::string movedOriginals = drive.addFolder("Originals", moved);
    studio.moveOrderFolders("ord-1", folders(moved, movedOriginals));
    drive.erase(originals);
    ASSERT_TRUE(uploaded("b.jpg"));
    EXPECT_EQ(parentsOf("b.jpg"), std::vector<std::string>{movedOriginals});
    bool asked = false;
    for (const auto& request : studio.requests())
        asked |= request.target == "/api/kiosk/orders/ord-1/folders" && request.body == R"({"check":true})";
    EXPECT_TRUE(asked);
}

TEST_F(ControllerKioskTest, ARefusedTokenIsForgottenAndANewOneFetched) {
    start();
    ASSERT_TRUE(uploaded("a.jpg"));
    drive.expireAccessTokens();
    studio.setDriveToken(drive.issueAccessToken(), anHourOn(), "drive@studio.example");
    // Within the minute the old token would still be used; Drive's refusal drops it.
    ASSERT_TRUE(uploaded("b.jpg"));
    EXPECT_EQ(studio.driveTokens().size(), 2u);
    EXPECT_EQ(parentsOf("b.jpg"), std::vector<std::string>{originals});
}

TEST_F(ControllerKioskTest, TheStartReportsTheSavedOpenOrdersOnce) {
    studio.addOrder({.pin = "2", .preview = Json::object(), .order = {{"id", "ord-2"}}});
    SettingsStore::instance().setString("kiosk.account", R"({"kiosk": {"name": "Saved booth"}})");
    SettingsStore::instance().setString("kiosk.uploads", R"({"ord-1": ["/gone/a.jpg"], "ord-2": ["/gone/b.jpg"]})");
    studio.setFault("GET /kiosk/me", {.beforeHeaders = 300ms, .times = 1});
    start();
    // The saved account shows until the refresh the start began replaces it.
    EXPECT_EQ(controller->account().account()->kioskName, "Saved booth");
    ASSERT_TRUE(eventually([&] { return controller->account().account()->kioskName == "Booth 1"; }));
    time.advance(UploadReport::passDelay);
    const auto posts = [&] {
        std::vector<std::string> targets;
        for (const auto& request : studio.requests())
            if (request.target.ends_with("/uploads")) targets.push_back(request.target);
        return targets;
    };
    ASSERT_TRUE(eventually([&] { return posts().size() == 2; }));
    time.advance(UploadReport::retryDelay * 2);
    QTest::qWait(300);
    EXPECT_EQ(posts(), (std::vector<std::string>{"/api/kiosk/orders/ord-1/uploads", "/api/kiosk/orders/ord-2/uploads"}));
}

TEST_F(ControllerKioskTest, ASignedInBoothStartsAgainSignedInAndReportsItsOpenOrders) {
    const testsupport::LogCapture log;
    const Json unsignedKiosk{{"apiBase", studio.apiBase()}};
    SettingsStore::instance().setString("kiosk.settings", qtext(unsignedKiosk.dump()));
    studio.addOrder({.pin = "2", .preview = Json::object(), .order = {{"id", "ord-2"}}});
    studio.setPendingPolls(1);
    start();
    ASSERT_FALSE(controller->account().signedIn());
    ASSERT_TRUE(waitForTask(controller->account().signIn()));
    controller->kiosk().update({.staffPin = "97531"});
    ASSERT_TRUE(uploaded("a.jpg"));
    controller->uploads().track("ord-1", session / "a.jpg");
    controller->uploads().track("ord-1", session / "waiting.jpg");
    controller->uploads().track("ord-2", session / "c.jpg");

    start();
    studio.clearRequests();
    EXPECT_TRUE(controller->account().signedIn());
    EXPECT_EQ(controller->kiosk().kioskKey(), fakestudio::FakeStudio::linkedKioskKey);
    ASSERT_TRUE(controller->account().account());
    EXPECT_EQ(controller->account().account()->studioName, "Studio Hoa");
    time.advance(UploadReport::passDelay);
    const auto posts = [&] {
        std::vector<std::string> sent;
        for (const auto& request : studio.requests())
            if (request.target.ends_with("/uploads")) sent.push_back(request.target + " " + request.body);
        return sent;
    };
    ASSERT_TRUE(eventually([&] { return posts().size() == 2; }));
    time.advance(UploadReport::retryDelay * 2);
    QTest::qWait(300);
    EXPECT_EQ(posts(), (std::vector<std::string>{
                           R"(/api/kiosk/orders/ord-1/uploads {"shots":2,"uploaded":1,"uploading":1,"failed":0})",
                           R"(/api/kiosk/orders/ord-2/uploads {"shots":1,"uploaded":0,"uploading":1,"failed":0})"}));

    // The server no longer takes the key: it leaves the keyring too.
    studio.setFault("GET /kiosk/me", {.status = 401, .body = R"({"error": "This kiosk was removed."})"});
    waitForTask(controller->account().refresh());
    waitForTask(controller->kiosk().secretsWritten());
    EXPECT_FALSE(controller->account().signedIn());
    EXPECT_EQ(waitForTask(Keyring().read("kiosk.kioskKey")).secret.value_or(""), "");
    EXPECT_FALSE(SettingsStore::instance().contains("kiosk.account"));

    SettingsStore::instance().flush();
    std::vector<std::string> secrets{"97531", fakestudio::FakeStudio::linkedKioskKey, studio.kioskKey(), "dev-1"};
    for (const std::string& token : studio.driveTokens()) secrets.push_back(token);
    for (const std::string& secret : secrets) {
        EXPECT_EQ(filesHolding(secret), std::vector<fs::path>{}) << secret;
        for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(qtext(secret))) << line.toStdString();
    }
}

}  // namespace
