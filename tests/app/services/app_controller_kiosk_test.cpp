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
#include "tests/app/support/file_helpers.h"
#include "tests/app/support/manual_time.h"
#include "tests/app/support/print_qstring.h"
#include "tests/app/support/simulated_plugin.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;
using testsupport::waitForTask;

QString qtext(const std::string& text) { return QString::fromStdString(text); }

class ControllerKioskTest : public SimulatedPluginTest {
protected:
    ControllerKioskTest() {
        testsupport::leaveKeyring();
        l10n::setVietnamese(false);
        SettingsStore& settings = SettingsStore::instance();
        settings.setString("workingFolder", qtext(folder.string()));
        const Json kiosk{{"apiBase", studio.apiBase()}, {"kioskKey", studio.kioskKey()}};
        settings.setString("kiosk.settings", qtext(kiosk.dump()));
        studio.setDriveToken(drive.issueAccessToken(), Json(), "drive@studio.example");
        studio.moveOrderFolders("ord-1", folders(orderFolder, originals));
    }
    ~ControllerKioskTest() override { controller.reset(); }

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
        return made;
    }

    void start() {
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
    studio.setDriveToken(drive.issueAccessToken(), Json(), "drive@studio.example");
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

}  // namespace
