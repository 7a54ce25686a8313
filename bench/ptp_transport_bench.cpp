// A photo read through the PTP transport from the simulated camera. The camera's side
// costs one memcpy per chunk, so the time beyond a plain memcpy of the same bytes is the
// transport's own: a USB 2 camera delivers about 40 MB/s, and the overhead must stay a
// small fraction of that.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "ptp/ptp_codes.h"
#include "ptp/ptp_session.h"
#include "sim_camera.h"
#include "sim_clock.h"

namespace {

using namespace tethra;

constexpr std::size_t kPhotoSize = 24 * 1024 * 1024;

double secondsOfMemcpy(const simcam::Bytes& source) {
    simcam::Bytes target(source.size());
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_ReadPhotoThroughTransport(benchmark::State& state) {
    simcam::SimClock clock;
    auto camera = std::make_shared<simcam::SimCamera>(simcam::SimPersonality::Fujifilm(), clock);
    auto photo = std::make_shared<simcam::Bytes>(kPhotoSize);
    for (std::size_t i = 0; i < photo->size(); ++i) (*photo)[i] = static_cast<std::uint8_t>(i * 7);
    simcam::SimObject object;
    object.bytes = photo;
    const std::uint32_t handle = camera->addObject(object);
    auto endpoints = camera->endpoints();
    PtpTransport transport(*endpoints, clock);
    transport.openSession(CameraVendor::Fujifilm);
    PtpSession session(&transport, [](const std::string&) {});

    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PtpResult result = session.ExecuteRead(ptp::kGetObject, {handle});
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result.data.size() != kPhotoSize) state.SkipWithError("short read");
        benchmark::DoNotOptimize(result.data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPhotoSize));
    state.counters["vs_memcpy"] = seconds / static_cast<double>(state.iterations()) / secondsOfMemcpy(*photo);
}
BENCHMARK(BM_ReadPhotoThroughTransport)->Unit(benchmark::kMillisecond);

}  // namespace
