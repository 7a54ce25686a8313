// Previews and exports of a 24-megapixel JPEG: through the worker pool against the direct
// calls, and against their floor (what any preview or export must do: decode, resize, encode,
// write). Ratios are printed at the end; the bounds named there are met in a full run, not
// asserted. Each benchmark runs five times and the ratios use its fastest run: on a shared
// machine that is the least disturbed one.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <map>
#include <string>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "app/engine/cv_io.h"
#include "bench_ratios.h"
#include "app/engine/editor_engine.h"
#include "app/engine/engine_worker_pool.h"
#include "app/engine/lut3d.h"
#include "app/models/adjustments.h"
#include "qt_task.h"
#include "bench_pictures.h"

namespace {

namespace fs = std::filesystem;
using benchratios::printRatio;
using benchratios::printShare;
using benchratios::timed;
using benchratios::Recorder;

const fs::path& folder() {
    static const fs::path path = [] {
        const fs::path made = fs::temp_directory_path() / "orvela_export_bench";
        fs::create_directories(made);
        return made;
    }();
    return path;
}

// A camera-like 6000 x 4000 JPEG of quality 95.
const std::string& photo() {
    static const std::string path = [] {
        const std::string file = (folder() / "IMG_24MP.JPG").string();
        cv::imwrite(file, cameraLikePicture(), {cv::IMWRITE_JPEG_QUALITY, 95});
        return file;
    }();
    return path;
}

const std::string& lookPath() {
    static const std::string path = writeBenchLook(folder() / "look.ovlut");
    return path;
}

const Adjustments& recipe(std::int64_t which) {
    static const Adjustments none;
    static const Adjustments lookTone(
        {.exposure = 0.3, .contrast = 0.2, .shadows = 0.15, .temperature = 0.1, .lut = lookPath(), .lutAmount = 1.0});
    static const Adjustments everything = lookTone.copyWith({.grain = 0.5, .vignette = 0.5, .clarity = 0.5});
    return which == 0 ? none : which == 1 ? lookTone : everything;
}

constexpr int kPreviewSize = 1600;
const std::string outPath = (folder() / "out.jpg").string();

void DirectPreview(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(EditorEngine::renderPreview(photo(), recipe(state.range(0)), kPreviewSize));
    }
}

void PoolPreview(benchmark::State& state) {
    EngineWorkerPool& pool = *EngineWorkerPool::current();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            testsupport::waitForTask(pool.run(PreviewJob{photo(), recipe(state.range(0)), kPreviewSize, {}})));
    }
}

// Decode at half size, area-average to the size, encode at the preview's quality.
void PreviewFloor(benchmark::State& state) {
    for (auto _ : state) {
        const cv::Mat half = engine::readImage(photo(), cv::IMREAD_REDUCED_COLOR_2);
        cv::Mat sized;
        cv::resize(half, sized, cv::Size(kPreviewSize, kPreviewSize * 2 / 3), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(engine::encodeImage(".jpg", sized, {cv::IMWRITE_JPEG_QUALITY, 88}));
    }
}

void DirectExport(benchmark::State& state) {
    for (auto _ : state) EditorEngine::exportFile(photo(), recipe(state.range(0)), outPath, 0, std::nullopt, nullptr);
}

void PoolExport(benchmark::State& state) {
    EngineWorkerPool& pool = *EngineWorkerPool::current();
    for (auto _ : state) {
        testsupport::waitForTask(pool.run(ExportJob{photo(), recipe(state.range(0)), outPath, {}, 0, {}, {}}));
    }
}

const std::vector<int> kExportParams = {cv::IMWRITE_JPEG_QUALITY, 100, engine::kJpegSamplingFactor,
                                        engine::kJpegSampling444};

// A full decode and a 4:4:4 quality-100 encode; with the file written (range 1) or not.
void ExportFloor(benchmark::State& state) {
    for (auto _ : state) {
        const cv::Mat image = engine::readImage(photo(), cv::IMREAD_COLOR);
        if (state.range(0) == 1) {
            benchmark::DoNotOptimize(engine::writeImage(outPath, image, kExportParams));
        } else {
            benchmark::DoNotOptimize(engine::encodeImage(".jpg", image, kExportParams));
        }
    }
}

// The banded finish effects on the decoded photo, on one OpenCV thread or on all of them.
void FinishBands(benchmark::State& state) {
    const cv::Mat decoded = engine::readImage(photo(), cv::IMREAD_COLOR);
    const Adjustments finish({.grain = 0.5, .vignette = 0.5, .clarity = 0.5});
    const int threads = cv::getNumThreads();
    if (state.range(0) == 1) cv::setNumThreads(1);
    for (auto _ : state) {
        state.PauseTiming();
        cv::Mat copy = decoded.clone();
        state.ResumeTiming();
        benchmark::DoNotOptimize(EditorEngine::apply(std::move(copy), finish).data);
    }
    cv::setNumThreads(threads);
}

// The runs of each benchmark, of which the fastest counts.
constexpr int kRuns = 5;

// The name the runs of benchmark `name` (with its arguments) are reported under.
std::string repeated(const std::string& name) {
    return name + "/repeats:" + std::to_string(kRuns) + "/real_time";
}

}  // namespace

BENCHMARK(DirectPreview)->ArgName("recipe")->Arg(0)->Arg(1)->Apply(timed)->Repetitions(kRuns);
BENCHMARK(PoolPreview)->ArgName("recipe")->Arg(0)->Apply(timed)->Repetitions(kRuns);
BENCHMARK(PreviewFloor)->Apply(timed)->Repetitions(kRuns);
BENCHMARK(DirectExport)->ArgName("recipe")->Arg(0)->Arg(1)->Arg(2)->Apply(timed)->Repetitions(kRuns);
BENCHMARK(PoolExport)->ArgName("recipe")->Arg(0)->Apply(timed)->Repetitions(kRuns);
BENCHMARK(ExportFloor)->ArgName("written")->Arg(0)->Arg(1)->Apply(timed)->Repetitions(kRuns);
BENCHMARK(FinishBands)->ArgName("one_thread")->Arg(1)->Arg(0)->Apply(timed)->Repetitions(kRuns);

int main(int argc, char** argv) {
    // As the program runs: OpenCV on every core, the pool's workers beside the caller.
    QCoreApplication app(argc, argv);
    cv::setNumThreads(cv::getNumberOfCPUs());
    EngineWorkerPool::start(std::nullopt);
    photo();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    std::printf("\n");
    printRatio(recorder, "(a) preview through the pool / direct", repeated("PoolPreview/recipe:0"),
               repeated("DirectPreview/recipe:0"), "at most 1.05x");
    printRatio(recorder, "(a) export through the pool / direct", repeated("PoolExport/recipe:0"),
               repeated("DirectExport/recipe:0"), "at most 1.05x");
    printShare(recorder, "(b) edit's share of a preview, default recipe", repeated("DirectPreview/recipe:0"),
               repeated("PreviewFloor"));
    printShare(recorder, "(b) edit's share of a preview, look + tone", repeated("DirectPreview/recipe:1"),
               repeated("PreviewFloor"));
    printShare(recorder, "(b) edit's share of an export, default recipe", repeated("DirectExport/recipe:0"),
               repeated("ExportFloor/written:1"));
    printShare(recorder, "(b) edit's share of an export, look + tone", repeated("DirectExport/recipe:1"),
               repeated("ExportFloor/written:1"));
    printRatio(recorder, "(c) export, look + tone + finish / floor with the write", repeated("DirectExport/recipe:2"),
               repeated("ExportFloor/written:1"), "at most 1.5x");
    printRatio(recorder, "(c) export, look + tone + finish / decode + encode only", repeated("DirectExport/recipe:2"),
               repeated("ExportFloor/written:0"), "");
    printRatio(recorder, "(c) finish bands: one thread / all cores", repeated("FinishBands/one_thread:1"),
               repeated("FinishBands/one_thread:0"), "speed-up");
    benchmark::Shutdown();
    return 0;
}
