// The JPEG of one live-view answer as the tether finds it: a Nikon GetLiveViewImg answer
// (a header, then the picture) and a Canon view-finder block (the picture in its image
// record, then a record of other data), each holding a 1024 x 680 JPEG. The finders copy
// the picture once, so the time beyond a memcpy of the same bytes is their search.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ptp/canon_events.h"
#include "ptp/jpeg_finder.h"
#include "ptp/ptp_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes viewFinderJpeg() {
    cv::Mat picture(680, 1024, CV_8UC3);
    cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::GaussianBlur(picture, picture, cv::Size(0, 0), 1.5);
    Bytes jpeg;
    cv::imencode(".jpg", picture, jpeg, {cv::IMWRITE_JPEG_QUALITY, 80});
    return jpeg;
}

Bytes nikonAnswer(const Bytes& jpeg) {
    Bytes answer(384, 0);  // the live-view header
    answer.insert(answer.end(), jpeg.begin(), jpeg.end());
    return answer;
}

Bytes canonBlock(const Bytes& jpeg) {
    Bytes block;
    ptp::AppendU32(block, static_cast<std::uint32_t>(8 + jpeg.size()));
    ptp::AppendU32(block, 1);
    block.insert(block.end(), jpeg.begin(), jpeg.end());
    ptp::AppendU32(block, 24);
    ptp::AppendU32(block, 4);
    block.resize(block.size() + 16, 0);
    return block;
}

// Each turn times the finder and a memcpy of the picture's bytes where the answer holds
// them (from `offset`); the fastest of each counts.
template <typename Find>
void Measure(benchmark::State& state, const Bytes& jpeg, const Bytes& answer, std::size_t offset, Find find) {
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); };
    Bytes copy(jpeg.size());
    double best = 1e9;
    double bestCopy = 1e9;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto found = find(answer);
        best = std::min(best, seconds(start));
        if (!found || found->size() != jpeg.size()) state.SkipWithError("picture not found");
        benchmark::DoNotOptimize(found);
        const auto copyStart = Clock::now();
        std::memcpy(copy.data(), answer.data() + offset, jpeg.size());
        benchmark::DoNotOptimize(copy.data());
        bestCopy = std::min(bestCopy, seconds(copyStart));
    }
    state.counters["bytes"] = static_cast<double>(jpeg.size());
    state.counters["us_per_frame"] = best * 1e6;
    state.counters["vs_memcpy"] = best / bestCopy;
}

void BM_FindJpegInNikonLiveView(benchmark::State& state) {
    const Bytes jpeg = viewFinderJpeg();
    const Bytes answer = nikonAnswer(jpeg);
    Measure(state, jpeg, answer, answer.size() - jpeg.size(),
            [](const Bytes& data) { return tethra::FindJpeg(data, 0, data.size()); });
}
BENCHMARK(BM_FindJpegInNikonLiveView)->Unit(benchmark::kMicrosecond);

void BM_CanonViewFinderJpeg(benchmark::State& state) {
    const Bytes jpeg = viewFinderJpeg();
    const Bytes block = canonBlock(jpeg);
    Measure(state, jpeg, block, 8, [](const Bytes& data) { return tethra::CanonViewFinderJpeg(data); });
}
BENCHMARK(BM_CanonViewFinderJpeg)->Unit(benchmark::kMicrosecond);

}  // namespace
