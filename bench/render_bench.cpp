// The render pipeline on whole photos of 24 and 2 megapixels, on one thread, beside the
// OpenCV passes it should be compared with. Figures are in ms per megapixel (ms_per_MP).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>

#include "app/engine/editor_engine.h"
#include "app/engine/lut3d.h"
#include "app/models/adjustments.h"
#include "tests/app/engine/lut3d_reference.h"
#include "bench_pictures.h"

namespace {

cv::Mat randomPhoto(int rows, int cols) {
    cv::Mat image(rows, cols, CV_8UC3);
    cv::randu(image, 0, 256);
    return image;
}

// Random pixels (the worst case for the look's choice of tetrahedron) of about `megapixels`:
// 24 or 2.
const cv::Mat& photo(std::int64_t megapixels) {
    static const cv::Mat large = randomPhoto(4000, 6000), small = randomPhoto(1155, 1732);
    return megapixels == 24 ? large : small;
}

// A baked 33-point look, written once as a look file.
const std::string& lookPath() {
    static const std::string path =
        writeBenchLook(std::filesystem::temp_directory_path() / "orvela_render_bench.ovlut");
    return path;
}

using Clock = std::chrono::steady_clock;

void reportPerMegapixel(benchmark::State& state, const cv::Mat& image, Clock::duration timed) {
    const double ms = std::chrono::duration<double, std::milli>(timed).count();
    state.counters["ms_per_MP"] = ms / double(state.iterations()) / (double(image.total()) / 1e6);
}

// Times one operation on a fresh copy of the photo per iteration; copying and releasing the
// result are not timed.
template <typename Operation>
void timeOnCopies(benchmark::State& state, Operation operation) {
    const cv::Mat& source = photo(state.range(0));
    Clock::duration timed{};
    for (auto _ : state) {
        state.PauseTiming();
        cv::Mat work = source.clone();
        state.ResumeTiming();
        const auto start = Clock::now();
        cv::Mat result = operation(std::move(work));
        benchmark::DoNotOptimize(result.data);
        timed += Clock::now() - start;
        state.PauseTiming();
        result.release();
        state.ResumeTiming();
    }
    reportPerMegapixel(state, source, timed);
}

void timeApply(benchmark::State& state, const Adjustments& adjustments) {
    timeOnCopies(state,
                 [&](cv::Mat image) { return EditorEngine::apply(std::move(image), adjustments); });
}

// The default edit leaves the pixels alone, so it runs on the photo itself: copying 24 MP
// for each of its many short iterations would take far longer than the benchmark.
void DefaultEdit(benchmark::State& state) {
    const cv::Mat& source = photo(state.range(0));
    const Adjustments identity;
    const auto start = Clock::now();
    for (auto _ : state) {
        cv::Mat result = EditorEngine::apply(source, identity);
        benchmark::DoNotOptimize(result.data);
    }
    reportPerMegapixel(state, source, Clock::now() - start);
}

void ToneOnly(benchmark::State& state) {
    timeApply(state,
              Adjustments({.exposure = 0.3, .contrast = 0.2, .shadows = 0.15, .temperature = 0.1}));
}

void ToneHslCurve(benchmark::State& state) {
    HslMap hsl;
    hsl[HslBand::orange] = HslAdjust(5, -0.2, 0.1);
    hsl[HslBand::blue] = HslAdjust(0, 0.3, 0);
    timeApply(state, Adjustments({.exposure = 0.3,
                                  .contrast = 0.2,
                                  .highlights = -0.2,
                                  .shadows = 0.2,
                                  .temperature = 0.1,
                                  .tint = 0.05,
                                  .saturation = 0.1,
                                  .vibrance = 0.2,
                                  .hsl = hsl,
                                  .curveRgb = {0, 0.2, 0.5, 0.8, 1}}));
}

void Look33(benchmark::State& state) {
    timeApply(state, Adjustments({.lut = lookPath(), .lutAmount = 1.0}));
}

void ColourMatch(benchmark::State& state) {
    timeApply(state, Adjustments({.matchStats = {60, 22, 6, 10, 14, 16}, .matchStrength = 0.8}));
}

void AllFinishEffects(benchmark::State& state) {
    timeApply(state, Adjustments({.grain = 0.5, .vignette = 0.5, .clarity = 0.5}));
}

cv::Mat threeChannelTable() {
    cv::Mat table(1, 256, CV_8UC3);
    for (int i = 0; i < 256; ++i)
        table.at<cv::Vec3b>(i) = cv::Vec3b(uchar(255 - i), uchar(i), uchar(i / 2));
    return table;
}

// Baseline: one OpenCV table pass with a three-channel table, into a new image (what the tone
// stage is at least).
void BaselineCvLut(benchmark::State& state) {
    const cv::Mat table = threeChannelTable();
    timeOnCopies(state, [&](cv::Mat image) {
        cv::Mat out;
        cv::LUT(image, table, out);
        return out;
    });
}

// Baseline: the same table pass writing back into the image it reads.
void BaselineCvLutInPlace(benchmark::State& state) {
    const cv::Mat table = threeChannelTable();
    timeOnCopies(state, [&](cv::Mat image) {
        cv::LUT(image, table, image);
        return image;
    });
}

// Baseline: the same look applied by the plain per-pixel formula.
void BaselinePlainLook33(benchmark::State& state) {
    const auto look = Lut3d::load(lookPath());
    timeOnCopies(state, [&](cv::Mat image) {
        lut3d_reference::apply(*look, image, 1.0);
        return image;
    });
}

void bothSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("MP")->Arg(24)->Arg(2)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(DefaultEdit)->Apply(bothSizes);
BENCHMARK(ToneOnly)->Apply(bothSizes);
BENCHMARK(BaselineCvLut)->Apply(bothSizes);
BENCHMARK(BaselineCvLutInPlace)->Apply(bothSizes);
BENCHMARK(ToneHslCurve)->Apply(bothSizes);
BENCHMARK(Look33)->Apply(bothSizes);
BENCHMARK(BaselinePlainLook33)->Apply(bothSizes);
BENCHMARK(ColourMatch)->Apply(bothSizes);
BENCHMARK(AllFinishEffects)->Apply(bothSizes);

int main(int argc, char** argv) {
    // Ours and the baselines alike on one thread.
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
