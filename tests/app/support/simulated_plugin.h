#pragma once

#include <QTest>
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/channels/qt_task_poster.h"
#include "channels/plugin_registrar.h"
#include "fake_video_devices.h"
#include "manual_clock.h"
#include "patience.h"
#include "qt_task.h"
#include "sim_camera_rig.h"
#include "tests/app/support/ui_queue.h"
#include "tethra_plugin.h"

// The real camera plug-in on the native end of a channel hub whose UI thread is Qt's, for
// tests of what the application makes on the other end. The plug-in's machine is
// simulated: a USB bus where a test plugs simulated cameras in, found by the real camera
// search, and fake capture cards (by default "HDMI Capture" and "USB Video"). The plug-in's
// waits run on `pluginClock`.
class SimulatedPluginTest : public ::testing::Test {
protected:
    using Cards = std::vector<std::shared_ptr<tethra::testing::FakeCard>>;

    // The size every card streams at; small, so that the plug-in encodes it quickly.
    static constexpr std::uint32_t kPictureWidth = 180;
    static constexpr std::uint32_t kPictureHeight = 120;

    SimulatedPluginTest()
        : SimulatedPluginTest({std::make_shared<tethra::testing::FakeCard>(
                                   "/dev/v4l/by-id/usb-HDMI_Capture-video-index0", "HDMI Capture"),
                               std::make_shared<tethra::testing::FakeCard>("/dev/video2", "USB Video")}) {}

    explicit SimulatedPluginTest(Cards capture) : cards(std::move(capture)) {
        for (const auto& card : cards) card->setFormats({{V4L2_PIX_FMT_BGR24, kPictureWidth, kPictureHeight, 30}});
        tethra::PluginDevices machine = rig.make();
        auto devices = std::make_unique<tethra::testing::FakeVideoDevices>(cards);
        videoDevices = devices.get();
        machine.videoDevices = std::move(devices);
        plugin = &tethra::TethraPlugin::RegisterWithRegistrar(registrar, std::move(machine));
    }

    // Runs the Qt loop until `ready` holds; a failed wait means a fault, not slowness.
    static bool eventually(const std::function<bool()>& ready) {
        return QTest::qWaitFor(ready, static_cast<int>(std::chrono::milliseconds(testsupport::kTaskTimeout).count()));
    }

    // Moves the plug-in's time on in small steps, with the Qt loop run in between, until
    // `ready` holds; false when `limit` of the plug-in's time passed first. Each step waits
    // until the camera thread has done all it could at the time before and waits on the
    // clock again, so that a busy or slow thread never sees time run out under it.
    bool passTimeUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        constexpr std::chrono::milliseconds kStep(20);
        for (std::chrono::milliseconds passed(0); passed <= limit; passed += kStep) {
            if (!untilPluginWaits(ready)) return false;
            if (ready()) return true;
            pluginClock.advance(kStep);
        }
        return false;
    }

    // Runs the Qt loop until the camera thread waits on the clock, having seen its time, or
    // `ready` holds (the thread may be held by the test); false when neither comes.
    bool untilPluginWaits(const std::function<bool()>& ready) {
        const auto giveUp = std::chrono::steady_clock::now() + tethra::testing::kPatience;
        for (;;) {
            testsupport::drainUiQueue();
            if (pluginClock.waiting(1) || ready()) return true;
            if (std::chrono::steady_clock::now() > giveUp) return false;
            std::this_thread::yield();
        }
    }

    // A simulated Fujifilm X-T4 on the bus; its device id is `cameraId`.
    std::shared_ptr<tethra::simcam::SimCamera> plugFujifilm() {
        auto fujifilm = rig.makeCamera(tethra::simcam::SimPersonality::Fujifilm());
        cameraId = rig.plug(fujifilm);
        return fujifilm;
    }

    tethra::testing::ManualClock pluginClock;
    tethra::testing::SimCameraRig rig{pluginClock};
    Cards cards;
    // Owned by the plug-in: a test plugs more cards in here.
    tethra::testing::FakeVideoDevices* videoDevices = nullptr;
    std::string cameraId;
    channels::MessageHub hub{qtTaskPoster()};
    channels::PluginRegistrar registrar{hub.nativeEnd(), qtTaskPoster()};
    tethra::TethraPlugin* plugin = nullptr;
};
