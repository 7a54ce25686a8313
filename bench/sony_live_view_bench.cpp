// The picture of a Sony live-view object: 1024 x 680 JPEG behind its offset, as the camera
// sends it up to twelve times a second. The reader copies the picture out, so a memcpy of
// the same bytes, timed in the same run, is the floor it is measured against.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ptp/jpeg_finder.h"

namespace {

using namespace tethra;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 200;

// A viewfinder-like picture, encoded as a camera would: detail, then a soft blur.
std::vector<std::uint8_t> liveViewObject() {
    cv::Mat picture(680, 1024, CV_8UC3);
    cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::GaussianBlur(picture, picture, cv::Size(0, 0), 1.5);
    std::vector<std::uint8_t> jpeg;
    cv::imencode(".jpg", picture, jpeg, {cv::IMWRITE_JPEG_QUALITY, 85});
    std::vector<std::uint8_t> object;
    for (const std::uint32_t value : {8u, static_cast<std::uint32_t>(jpeg.size())})
        for (int shift = 0; shift < 32; shift += 8) object.push_back(static_cast<std::uint8_t>(value >> shift));
    object.insert(object.end(), jpeg.begin(), jpeg.end());
    return object;
}

// The fastest of several rounds, per call, in seconds.
template <typename Work>
double fastest(Work work) {
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        for (int i = 0; i < kRounds; ++i) work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / kRounds);
    }
    return best;
}

void BM_SonyLiveViewJpeg(benchmark::State& state) {
    const std::vector<std::uint8_t> object = liveViewObject();
    std::vector<std::uint8_t> target(object.size());
    double reader = 0;
    double memcpyTime = 0;
    for (auto _ : state) {
        reader = fastest([&] {
            auto jpeg = SonyLiveViewJpeg(object);
            benchmark::DoNotOptimize(jpeg);
        });
        memcpyTime = fastest([&] {
            std::memcpy(target.data(), object.data(), object.size());
            benchmark::DoNotOptimize(target.data());
        });
        if (!SonyLiveViewJpeg(object)) state.SkipWithError("no picture found");
    }
    state.counters["frame_us"] = reader * 1e6;
    state.counters["memcpy_us"] = memcpyTime * 1e6;
    state.counters["vs_memcpy"] = reader / memcpyTime;
    state.counters["object_bytes"] = static_cast<double>(object.size());
}
BENCHMARK(BM_SonyLiveViewJpeg)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
