#pragma once

#include <memory>
#include <vector>

#include "fake_camera_finder.h"
#include "fake_video_devices.h"
#include "manual_clock.h"
#include "plugin_devices.h"
#include "thread_starts.h"

namespace tethra::testing {

// The fakes a plug-in under test reaches the machine through.
struct TestDevices {
    PluginDevices make() {
        return {clock, finder.factory(), std::make_unique<FakeVideoDevices>(cards), threads.starter()};
    }

    ManualClock clock;
    FinderRecord finder;
    ThreadStarts threads;
    std::vector<std::shared_ptr<FakeCard>> cards{
        std::make_shared<FakeCard>("/dev/v4l/by-id/usb-HDMI_Capture-video-index0", "HDMI Capture"),
        std::make_shared<FakeCard>("/dev/video2", "USB Video")};
};

}  // namespace tethra::testing
