#pragma once

#include <QString>
#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "tests/app/support/print_qstring.h"
#include "app/engine/engine_worker_pool.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/services/settings/settings_store.h"
#include "ptp/ptp_codes.h"
#include "test_environment.h"
#include "tests/app/support/manual_time.h"
#include "tests/app/support/simulated_plugin.h"
#include "tests/app/support/ui_queue.h"


// The application controller on the application's end of the hub and the real plug-in with
// a simulated Fujifilm camera on the native end. The controller's timers run on `time`.
class ControllerTest : public SimulatedPluginTest {
protected:
    ControllerTest() {
        l10n::setVietnamese(false);
        QObject::connect(&controller->camera(), &CameraService::shots, [this] { ++shotsArrived; });
    }
    ~ControllerTest() override { releaseController(); }

    // Ends the controller; a fixture whose peers the controller talks to calls it before they go.
    void releaseController() {
        // A job still out with the engine resumes its operation only on the UI loop: waiting
        // for it keeps a test's last shot from leaving its intake suspended for good.
        if (EngineWorkerPool* pool = EngineWorkerPool::current()) {
            const auto idle = [pool] {
                const std::array<int, EngineWorkerPool::kWorkers> pending = pool->pending();
                return std::all_of(pending.begin(), pending.end(), [](int count) { return count == 0; });
            };
            while (!idle() && eventually(idle)) testsupport::drainUiQueue();
        }
        controller.reset();
        testsupport::drainUiQueue();
    }

    // Starts the controller on `folder` and connects the camera, ready for its first shot.
    void start() {
        SettingsStore::instance().setString("workingFolder", QString::fromStdString(folder.string()));
        testsupport::waitForTask(controller->init());
        fujifilm = plugFujifilm();
        ASSERT_TRUE(passTimeUntil([&] { return logHas("Camera lists "); })) << "the camera never listed its photos";
    }

    // A photo saved on the camera and announced, as after a shot on the body.
    std::uint32_t shoot(const std::string& name, std::vector<std::uint8_t> bytes = smallJpeg()) {
        tethra::simcam::SimObject object;
        object.filename.assign(name.begin(), name.end());
        object.bytes = std::make_shared<const tethra::simcam::Bytes>(std::move(bytes));
        const std::uint32_t handle = fujifilm->addObject(object);
        fujifilm->injectEvent(ptp::kEventObjectAdded, {handle});
        return handle;
    }

    // Until the camera service has passed on `count` shots in all; the intake has then
    // taken them (it listens from the start, before this test).
    bool awaitShots(int count) {
        return passTimeUntil([&] { return shotsArrived >= count; });
    }

    bool awaitPhotos(std::size_t count) {
        return passTimeUntil([&] { return library().photos().size() == count; });
    }

    // Whether a line of the camera log, from line `from` on, begins with `start`.
    bool logHas(const QString& start, qsizetype from = 0) const {
        const QStringList& log = controller->camera().log();
        for (qsizetype i = from; i < log.size(); ++i)
            if (log[i].startsWith(start)) return true;
        return false;
    }

    std::vector<std::string> listedNames() const {
        std::vector<std::string> names;
        for (const PhotoPtr& photo : controller->library().photos()) names.push_back(photo->path().filename().string());
        return names;
    }

    Library& library() { return controller->library(); }
    TetherSettings& tether() { return controller->tetherSettings(); }

    static std::vector<std::uint8_t> smallJpeg() {
        cv::Mat picture(48, 64, CV_8UC3);
        for (int y = 0; y < picture.rows; ++y)
            for (int x = 0; x < picture.cols; ++x) picture.at<cv::Vec3b>(y, x) = cv::Vec3b(x * 4, y * 5, 128);
        std::vector<std::uint8_t> jpeg;
        cv::imencode(".jpg", picture, jpeg);
        return jpeg;
    }

    ManualTime time;
    std::unique_ptr<AppController> controller =
        std::make_unique<AppController>(hub.appEnd(), [this] { return time.makeScheduler(); });
    const std::filesystem::path folder = testsupport::makeTempDir("shots");
    std::shared_ptr<tethra::simcam::SimCamera> fujifilm;
    int shotsArrived = 0;
};
