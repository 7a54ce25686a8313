#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin_harness.h"
#include "sim_camera_rig.h"
#include "sim_clock.h"

namespace tethra::testing {

using Map = channels::EncodableMap;

// The plug-in serving simulated cameras through its real camera search, sessions and
// tethers, seen from the application's end of its channels. Time passes whenever the
// camera thread waits, so polls and limits of seconds take no real time.
class SessionTest : public ::testing::Test {
protected:
    // Listens, then starts the search saving into `folder`.
    PluginHarness& camera();
    // The events until `ready` holds for them; a wait given up shows the log so far.
    Events awaitEvents(const std::function<bool(const Events&)>& ready);
    // Until the n-th "status" event with this status; all events then.
    Events awaitStatus(const std::string& status, std::size_t n = 1);
    Events awaitLog(const std::string& line);
    // Until the camera is ready and has listed its objects once (starting the harness).
    void plugAndAwaitReady(const std::shared_ptr<simcam::SimCamera>& camera);
public:
    // Until `done` holds, looked at again and again; throws when it never does.
    static void eventually(const std::function<bool()>& done, const char* what);

protected:
    std::uint32_t addShot(const std::string& name, std::size_t size);
    static simcam::Bytes shotBytes(std::size_t size);
    std::vector<std::string> filesIn(const std::string& folder) const;
    static std::string readFile(const std::string& path);

    simcam::SimClock clock;
    SimCameraRig rig{clock};
    std::shared_ptr<simcam::SimCamera> fuji = rig.makeCamera();
    std::string fujiId;
    std::string folder;

private:
    std::unique_ptr<PluginHarness> harness_;
};

std::vector<std::string> statusesOf(const Events& events);

}  // namespace tethra::testing
