#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fake_video_devices.h"
#include "plugin_devices.h"
#include "sim_bus.h"
#include "sim_camera.h"
#include "thread_starts.h"

namespace tethra::testing {

// The plug-in's machine with simulated cameras on a simulated USB bus, found by the real
// camera search and served by the real sessions, on the clock the test gives.
class SimCameraRig {
public:
    explicit SimCameraRig(Clock& clock) : clock_(clock) {}

    PluginDevices make();

    std::shared_ptr<simcam::SimCamera> makeCamera(simcam::SimPersonality personality = simcam::SimPersonality::Fujifilm());
    // Plugs the camera in on the port; answers its device id.
    std::string plug(const std::shared_ptr<simcam::SimCamera>& camera, std::uint8_t port = 1);
    void unplug(const std::string& id) { bus_->unplug(id); }
    simcam::SimBus& bus() { return *bus_; }

    ThreadStarts threads;

private:
    Clock& clock_;
    std::shared_ptr<simcam::SimBus> bus_ = std::make_shared<simcam::SimBus>();
    std::vector<std::shared_ptr<FakeCard>> cards_;
};

}  // namespace tethra::testing
