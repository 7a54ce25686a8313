#pragma once

#include <QString>
#include <memory>
#include <ostream>

#include "tests/app/support/print_qstring.h"
#include "app/services/camera/camera_service.h"
#include "tests/app/support/manual_time.h"
#include "tests/app/support/simulated_plugin.h"
#include "tests/app/support/ui_queue.h"


// The camera service on the application's end of the hub, the real plug-in on the native
// end; the service's first-picture wait runs on `time`.
class CameraFixture : public SimulatedPluginTest {
protected:
    CameraFixture() { camera = std::make_unique<CameraService>(hub.appEnd(), time.makeScheduler()); }
    explicit CameraFixture(Cards capture) : SimulatedPluginTest(std::move(capture)) {
        camera = std::make_unique<CameraService>(hub.appEnd(), time.makeScheduler());
    }

    // The service goes first, and the answer to its farewell "cancel" is let through, so no
    // call is left waiting when the hub goes.
    ~CameraFixture() override {
        camera.reset();
        testsupport::drainUiQueue();
    }

    tethra::testing::FakeCard& card() { return *cards[0]; }

    bool logHas(const QString& line) const { return camera->log().contains(line); }

    // Runs the Qt loop until the service has seen `line` among the plug-in's log events.
    void awaitLog(const QString& line) {
        ASSERT_TRUE(eventually([&] { return logHas(line); })) << line.toStdString();
    }

    // A capture-card start waits for its first picture: the card streams and the wait runs.
    void awaitFirstFrameWait() {
        ASSERT_TRUE(eventually([&] { return time.hasPendingTask(); }));
    }

    ManualTime time;
    std::unique_ptr<CameraService> camera;
};
