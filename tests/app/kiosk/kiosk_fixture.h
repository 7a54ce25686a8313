#pragma once

// The kiosk controller on the real services: the application controller on the real plug-in
// with a simulated Fujifilm camera, the fake studio and the fake Drive over real sockets, and
// every clock, pause, timer and tick of the booth driven by the test.
#include <QNetworkReply>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <set>

#include "app/engine/engine_worker_pool.h"
#include "app/kiosk/kiosk_controller.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/services/booth/booth.h"
#include "app/services/settings/language.h"
#include "app/services/settings/settings_store.h"
#include "fake_drive.h"
#include "fake_studio.h"
#include "ptp/ptp_codes.h"
#include "qt_task.h"
#include "test_environment.h"
#include "test_keyring.h"
#include "app/support/secret_store.h"
#include "tests/app/support/manual_time.h"
#include "tests/app/support/print_qstring.h"
#include "tests/app/support/simulated_plugin.h"
#include "tests/app/support/ui_queue.h"

namespace kiosktest {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

inline QString qtext(const std::string& text) { return QString::fromStdString(text); }

class KioskTest : public SimulatedPluginTest {
protected:
    static constexpr const char* kPin = "135790";
    static constexpr const char* kOrderId = "ord-7";
    static constexpr const char* kCode = "KX-77";

    KioskTest() {
        // The kiosk key of the settings below, not one another test left in the keyring.
        testsupport::expectKeyring();
        testsupport::forgetKioskSecrets();
        l10n::setVietnamese(false);
        // The studio's account names no skin in use: the kiosk setting chooses it.
        studio.setFault("GET /kiosk/me",
                        {.status = 200,
                         .body = Json{{"kiosk", {{"name", "Booth 1"}}}, {"studio", {{"name", "Studio Hoa"}}},
                                      {"drive", {{"connected", true}, {"email", "drive@studio.example"}, {"ready", true}}}}
                                     .dump()});
        fs::remove(SettingsStore::defaultFile());
        SettingsStore& settings = SettingsStore::instance();
        settings.reload();
        settings.setString("workingFolder", qtext(studioFolder.string()));
        settings.setString("language", "en");
        kioskSettings();
        QObject::connect(&app->camera(), &CameraService::shots, [this] { ++shotsArrived; });
    }

    ~KioskTest() override {
        if (kiosk) {
            kiosk->dispose();
            gone();
        }
        // A delivery and the phone's held shutter request outlive their controller; the services
        // they await must not go first (their coroutines would never resume). A delivery ends by
        // taking its route away, a closed shutter answers the held request.
        for (const std::string& id : bookedOrders) studio.closeShutter(id);
        (void)tickUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return app->drive().routes().empty() && app->online().findChildren<QNetworkReply*>().isEmpty();
            },
            120s);
        if (EngineWorkerPool* pool = EngineWorkerPool::current()) {
            const auto idle = [pool] {
                const auto pending = pool->pending();
                return std::all_of(pending.begin(), pending.end(), [](int count) { return count == 0; });
            };
            while (!idle() && eventually(idle)) testsupport::drainUiQueue();
        }
        app.reset();
        testsupport::drainUiQueue();
    }

    // The kiosk settings as stored before the start: the fake studio and its key, and `more`.
    void kioskSettings(const Json& more = Json::object()) {
        Json kiosk{{"apiBase", studio.apiBase()}, {"kioskKey", studio.kioskKey()}, {"recordVideo", false}};
        kiosk.update(more);
        SettingsStore::instance().setString("kiosk.settings", qtext(kiosk.dump()));
    }

    AppController::Options options() {
        AppController::Options made;
        seams().handTo(made);
        const QString base = qtext(drive.base());
        made.drive.endpoints = DriveEndpoints{QUrl(base), QUrl(base + "/web"), QUrl(base + "/o/oauth2/auth"),
                                              QUrl(base + "/token"), QUrl(base + "/revoke"), QUrl(base + "/userinfo")};
        made.drive.clientId.clear();
        made.account.openBrowser = [](const QUrl&) {};
        return made;
    }

    KioskSeams seams() {
        return KioskSeams{.steady = &time.steady(),
                          .wall = &time,
                          .sleep = time.sleeper(),
                          .makeTimer = [this] { return time.makeScheduler(); },
                          .tickTimer = false};
    }

    // The order `id` as redeemed, ending `minutes` after the test's now, with Drive folders of its own.
    Json orderJson(std::chrono::minutes minutes = 30min, const std::string& id = kOrderId,
                   const std::string& code = kCode) {
        if (!orderFolders.contains(id)) {
            const std::string folder = drive.addFolder(code);
            orderFolders[id] = {folder, drive.addFolder("Originals", folder), drive.addFolder("Edited", folder),
                                drive.addFolder("Videos", folder)};
        }
        const auto& folders = orderFolders[id];
        return {{"id", id}, {"code", code}, {"customerName", "Thu Hà"}, {"endsAt", endsIn(minutes)},
                {"orderUrl", "https://studio.example/o/" + code},
                {"drive",
                 {{"folderId", folders[0]}, {"originalsId", folders[1]}, {"editedId", folders[2]},
                  {"videosId", folders[3]}, {"account", "drive@studio.example"}}}};
    }

    std::string endsIn(std::chrono::minutes minutes) const {
        return time.now().addSecs(minutes.count() * 60).toUTC().toString(Qt::ISODate).toStdString();
    }

    // The booked order, found by `pin`.
    void book(std::chrono::minutes minutes = 30min, const std::string& pin = kPin, const std::string& id = kOrderId,
              const std::string& code = kCode) {
        bookedOrders.insert(id);
        studio.addOrder({.pin = pin,
                         .preview = {{"id", id}, {"code", code}, {"status", "paid"}, {"customerName", "Thu Hà"},
                                     {"minutes", minutes.count()}, {"endsAt", endsIn(minutes)}},
                         .order = orderJson(minutes, id, code)});
    }

    // The order booked, and the studio lending its Drive for an hour.
    void bookWithDrive() {
        book();
        studio.setDriveToken(drive.issueAccessToken(), time.now().addSecs(3600).toMSecsSinceEpoch(),
                             "drive@studio.example");
    }

    // The camera fires on InitiateCapture, after `countdown` seconds, and its shots are small.
    void readyCamera(int countdown = 0) {
        app->tetherSettings().setHdmiInput(QStringLiteral("off"));
        app->tetherSettings().setCountdown(countdown);
        fujifilm->setShotBytes(cameraJpeg());
    }

    // The next redeem answers the order with these thresholds.
    void redeemWith(const Json& order, int warnMinutes, int qrSeconds = 60) {
        studio.setFault("POST /kiosk/redeem",
                        {.status = 200,
                         .body = Json{{"order", order}, {"warnMinutes", warnMinutes}, {"qrSeconds", qrSeconds}}.dump(),
                         .times = 1});
    }

    // The program's start with the camera plugged in, and the kiosk page opened.
    void start(bool camera = true) {
        testsupport::waitForTask(app->init());
        // Live view over USB only: the fake capture cards stay out of the guest's session.
        app->tetherSettings().setHdmiInput(QStringLiteral("off"));
        if (camera) {
            fujifilm = plugFujifilm();
            ASSERT_TRUE(passTimeUntil([&] { return logHas("Camera lists "); })) << "the camera never listed its photos";
            ASSERT_TRUE(passTimeUntil([&] { return app->camera().status() == CameraStatus::ready; }));
        }
        open();
    }

    void open() {
        kiosk = new KioskController(*app, seams());
        QObject::connect(kiosk, &KioskController::changed, [this] { ++notified; });
    }

    // The page closed: the controller ends its life once its tasks have ended.
    void gone() {
        const QPointer<KioskController> watched = kiosk;
        kiosk = nullptr;
        ASSERT_TRUE(tickUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return watched.isNull();
        })) << "the controller was never deleted";
    }

    // `passing` of the booth's time in ticks of 250 ms, with the loop run in between.
    void pass(std::chrono::milliseconds passing) {
        for (std::chrono::milliseconds passed{0}; passed < passing; passed += 250ms) {
            time.advance(250ms);
            if (kiosk) kiosk->tick();
            testsupport::drainUiQueue();
        }
    }

    // Ticks (and the plug-in's time) until `ready` holds; false after `limit` of booth time.
    bool tickUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit = 30s) {
        for (std::chrono::milliseconds passed{0}; passed <= limit; passed += 250ms) {
            if (ready()) return true;
            (void)passTimeUntil(ready, 250ms);
            if (ready()) return true;
            pass(250ms);
        }
        return ready();
    }

    // The PIN looked up and, on the classic skin, the booking's "Start shooting".
    void enter(const std::string& pin = kPin) {
        const std::optional<QString> refused = testsupport::waitForTask(kiosk->enterPin(qtext(pin)));
        ASSERT_EQ(refused, std::nullopt);
        if (kiosk->step() == KioskStep::order) testsupport::waitForTask(kiosk->startOnlineSession());
        ASSERT_TRUE(kiosk->order()) << (kiosk->error() ? kiosk->error()->toStdString() : "no order");
    }

    // One press of the guest's button, through the countdown, until its file is a shot.
    void press() {
        const std::size_t before = kiosk->shots().size();
        kiosk->shoot();
        ASSERT_TRUE(tickUntil([&] { return kiosk->shots().size() == before + 1; }, 20s)) << "the shot never came";
    }

    bool logHas(const QString& start, qsizetype from = 0) const {
        const QStringList& log = app->camera().log();
        for (qsizetype i = from; i < log.size(); ++i)
            if (log[i].startsWith(start)) return true;
        return false;
    }

    // The names of the files Drive holds in `folder`.
    std::vector<std::string> namesIn(const std::string& folder) const {
        std::vector<std::string> names;
        for (const fake_drive::File& file : drive.uploads())
            if (std::find(file.parents.begin(), file.parents.end(), folder) != file.parents.end())
                names.push_back(file.name);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<fakestudio::Request> requestsTo(const std::string& target) const {
        std::vector<fakestudio::Request> found;
        for (const fakestudio::Request& request : studio.requests())
            if (request.target.find(target) != std::string::npos) found.push_back(request);
        return found;
    }

    static std::vector<std::uint8_t> cameraJpeg(int width = 640, int height = 480) {
        cv::Mat picture(height, width, CV_8UC3);
        for (int y = 0; y < picture.rows; ++y)
            for (int x = 0; x < picture.cols; ++x)
                picture.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x % 256), uchar(y % 256), 128);
        std::vector<std::uint8_t> jpeg;
        cv::imencode(".jpg", picture, jpeg);
        return jpeg;
    }

    ManualTime time;
    fakestudio::FakeStudio studio;
    std::set<std::string> bookedOrders;
    fake_drive::FakeDrive drive;
    // Per order: its folder, originals, edited copies, videos.
    std::map<std::string, std::array<std::string, 4>> orderFolders;
    const fs::path studioFolder = testsupport::makeTempDir("studio");
    std::unique_ptr<AppController> app = std::make_unique<AppController>(hub.appEnd(), options());
    std::shared_ptr<tethra::simcam::SimCamera> fujifilm;
    KioskController* kiosk = nullptr;
    int notified = 0;
    int shotsArrived = 0;
};

}  // namespace kiosktest
