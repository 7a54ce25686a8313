#pragma once

#include <memory>

#include "camera_finder.h"
#include "capture/video_devices.h"
#include "clock.h"
#include "thread_starter.h"

namespace tethra {

// What the plug-in reaches the machine through. Tests give fakes in their place.
struct PluginDevices {
    Clock& clock;
    CameraFinderFactory makeCameraFinder;
    std::unique_ptr<VideoDevices> videoDevices;
    StartThread startThread;
};

// The machine's own.
PluginDevices SystemDevices();

}  // namespace tethra
