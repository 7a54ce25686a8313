// The export service on a batch of eight different 24-megapixel JPEGs with a look and every
// finish effect, OpenCV on all cores, against the floor of the same work (each file decoded
// as the engine reads it and written at quality 100, 4:4:4, one after another): with and
// without the watermark and frame, so that their share is printed too. Each benchmark runs
// five times and the ratios use its fastest run: on a shared machine the least disturbed one.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "app/engine/cv_io.h"
#include "app/engine/editor_engine.h"
#include "app/engine/engine_worker_pool.h"
#include "app/engine/lut3d.h"
#include "app/services/library/library.h"
#include "app/services/output/export_service.h"
#include "bench_ratios.h"
#include "qt_task.h"
#include "bench_pictures.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 8;

const fs::path& folder() {
    static const fs::path path = [] {
        const fs::path made = fs::temp_directory_path() / "orvela_output_export_bench";
        fs::remove_all(made);
        fs::create_directories(made / "photos");
        return made;
    }();
    return path;
}

fs::path lookFile() { return writeBenchLook(folder() / "look.ovlut"); }

// Eight camera-like 6000 x 4000 JPEGs of quality 95, each of its own tones and noise.
std::vector<fs::path> writePhotos() {
    std::vector<fs::path> paths;
    for (int i = 0; i < kPhotos; ++i) {
        cv::theRNG().state = std::uint64_t(1000 + i);
        const fs::path file = folder() / "photos" / ("IMG_" + std::to_string(1000 + i) + ".JPG");
        cv::imwrite(file.string(), cameraLikePicture(), {cv::IMWRITE_JPEG_QUALITY, 95});
        paths.push_back(file);
    }
    return paths;
}

// A border with a band at the bottom, clear in the middle, as a studio's frame is.
fs::path frameFile() {
    QImage frame(1200, 1800, QImage::Format_ARGB32);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.fillRect(0, 0, 1200, 40, QColor(20, 20, 20));
    painter.fillRect(0, 1600, 1200, 200, QColor(20, 20, 20));
    painter.end();
    const fs::path file = folder() / "frame.png";
    frame.save(QString::fromStdString(file.string()));
    return file;
}

struct Batch {
    Library library;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<ExportService> service;
    std::vector<PhotoPtr> photos;
    std::vector<fs::path> paths;

    Batch() {
        paths = writePhotos();
        testsupport::waitForTask(library.openFolder(folder() / "photos"));
        const Adjustments everything({.exposure = 0.3, .contrast = 0.2, .shadows = 0.15, .temperature = 0.1,
                                      .grain = 0.5, .vignette = 0.5, .lut = lookFile().string(), .lutAmount = 1.0,
                                      .clarity = 0.5});
        for (const fs::path& path : paths) photos.push_back(library.add(path, {.adjustments = everything, .select = false}));
        store = std::make_unique<SettingsStore>(folder() / "settings.json");
        service = std::make_unique<ExportService>(folder() / "support");
        testsupport::waitForTask(service->load(*store));
        service->update({.outputFolder = QString::fromStdString((folder() / "out").string())});
        service->updateFrame(false, QString::fromStdString(frameFile().string()));
    }
};

Batch& batch() {
    static Batch made;
    return made;
}

void clearOutput() {
    fs::remove_all(folder() / "out");
    fs::create_directories(folder() / "out");
}

// range 1: the watermark and the frame on.
void ExportServiceBatch(benchmark::State& state) {
    Batch& b = batch();
    const bool overlay = state.range(0) == 1;
    b.service->updateWatermark({.enabled = overlay});
    b.service->updateFrame(overlay);
    for (auto _ : state) {
        state.PauseTiming();
        clearOutput();
        state.ResumeTiming();
        testsupport::waitForTask(b.service->exportPhotos(b.photos, b.library));
    }
}

const std::vector<int> kExportParams = {cv::IMWRITE_JPEG_QUALITY, 100, engine::kJpegSamplingFactor,
                                        engine::kJpegSampling444};

void ExportFloor(benchmark::State& state) {
    Batch& b = batch();
    for (auto _ : state) {
        state.PauseTiming();
        clearOutput();
        state.ResumeTiming();
        for (const fs::path& path : b.paths) {
            const cv::Mat image = EditorEngine::read(path.string(), cv::IMREAD_COLOR);
            benchmark::DoNotOptimize(
                engine::writeImage((folder() / "out" / path.filename()).string(), image, kExportParams));
        }
    }
}

// The runs of each benchmark, of which the fastest counts.
constexpr int kRuns = 5;

// The name the runs of benchmark `name` (with its arguments) are reported under.
std::string repeated(const std::string& name) {
    return name + "/repeats:" + std::to_string(kRuns) + "/real_time";
}

}  // namespace

BENCHMARK(ExportServiceBatch)
    ->ArgName("overlay")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Apply(benchratios::timed)
    ->Repetitions(kRuns);
BENCHMARK(ExportFloor)->Iterations(1)->Apply(benchratios::timed)->Repetitions(kRuns);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program runs: OpenCV on every core, the pool's workers beside the caller.
    QGuiApplication app(argc, argv);
    cv::setNumThreads(cv::getNumberOfCPUs());
    EngineWorkerPool::start(std::nullopt);
    batch();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchratios::Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    std::printf("\n");
    benchratios::printRatio(recorder, "8 exports, look + finish, watermark + frame / floor",
                            repeated("ExportServiceBatch/overlay:1/iterations:1"), repeated("ExportFloor/iterations:1"),
                            "at most 1.5x");
    benchratios::printRatio(recorder, "8 exports, look + finish, no overlay / floor",
                            repeated("ExportServiceBatch/overlay:0/iterations:1"), repeated("ExportFloor/iterations:1"),
                            "at most 1.5x");
    benchratios::printShare(recorder, "share of the watermark and frame (at most 10 %)",
                            repeated("ExportServiceBatch/overlay:1/iterations:1"),
                            repeated("ExportServiceBatch/overlay:0/iterations:1"));
    benchmark::Shutdown();
    return 0;
}
