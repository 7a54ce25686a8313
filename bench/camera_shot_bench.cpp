// A 12 MP JPEG from the simulated Fujifilm camera: the span from its ObjectAdded event to
// the application's `shot` event (listing, object info, the ".part" download, the move
// into place, the event through the channels), against the bare read of the same object
// into a file of the same folder, with the same flush policy: neither flushes before the
// event (the tether's fsync before deleting the camera copy follows it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "plugin_harness.h"
#include "ptp/ptp_codes.h"
#include "shot_floor.h"
#include "sim_camera_rig.h"

namespace {

using namespace tethra;
using namespace tethra::testing;

double seconds(std::chrono::steady_clock::duration time) { return std::chrono::duration<double>(time).count(); }

void BM_ShotFromObjectAddedToTheShotEvent(benchmark::State& state) {
    const auto jpeg = std::make_shared<const simcam::Bytes>(shotfloor::twelveMegapixelJpeg());
    const std::string folder = (std::filesystem::temp_directory_path() / "orvela-shot-bench").string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The camera log goes beside the shots, not into the user's own.
    ::setenv("LOCALAPPDATA", folder.c_str(), 1);

    SimCameraRig rig(SteadyClock());
    auto fuji = rig.makeCamera();
    rig.plug(fuji);
    PluginHarness camera(rig.make());
    camera.listen();
    camera.call("start", channels::EncodableMap{{"destination", folder}});
    camera.awaitEvents([](const Events& events) {
        for (const std::string& line : logLines(events))
            if (line.starts_with("Camera lists ")) return true;
        return false;
    });

    double shotSeconds = 0;
    double bareSeconds = 0;
    int shot = 0;
    for (auto _ : state) {
        char name[24];
        std::snprintf(name, sizeof name, "DSCF%04d.JPG", ++shot);
        simcam::SimObject object;
        object.filename.assign(name, name + std::strlen(name));
        object.bytes = jpeg;
        const std::uint32_t handle = fuji->addObject(object);
        camera.clearEvents();

        const auto start = std::chrono::steady_clock::now();
        fuji->injectEvent(ptp::kEventObjectAdded, {handle});
        camera.awaitEvents([](const Events& events) { return !ofType(events, "shot").empty(); });
        const double elapsed = seconds(std::chrono::steady_clock::now() - start);
        state.SetIterationTime(elapsed);
        shotSeconds += elapsed;

        // The camera copy goes once the file is on the disk; then the next shot.
        while (fuji->hasObject(handle)) std::this_thread::yield();
        std::filesystem::remove(folder + "/" + name);
        bareSeconds += shotfloor::secondsOfBareRead(jpeg, folder + "/bare.jpg");
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["jpeg_MB"] = static_cast<double>(jpeg->size()) / 1e6;
    state.counters["vs_bare_read"] = shotSeconds / bareSeconds;
    state.counters["overhead_ms"] = (shotSeconds - bareSeconds) / iterations * 1000;
    camera.destroyPlugin();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ShotFromObjectAddedToTheShotEvent)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
