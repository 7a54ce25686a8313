// The Exposure slider of the Adjust panel in the studio window (1440 x 900), on a 24-megapixel
// JPEG among 300 photos: one step of the slider (a mouse move) until the viewer has painted
// it, and the end of a 60-move drag until the viewer has painted its last value, against the
// floor on the same photo, size and recipe: the engine's preview render, then the decode of
// its bytes. The UI thread's share of each step (the move's handling) is printed too. Ratios
// are printed at the end; their bounds are met in a full run, not asserted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "app/engine/editor_engine.h"
#include "app/engine/engine_worker_pool.h"
#include "app/engine/worker_state.h"
#include "app/ui/panels/adjust_slider.h"
#include "bench_pictures.h"
#include "bench_ratios.h"
#include "slider_drag.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPhoto = "IMG_24MP.JPG";
constexpr int kPhotos = 300;
constexpr int kDragMoves = 60;

const fs::path& folder() {
    static const fs::path path = emptyTempFolder("orvela_exposure_drag_bench");
    return path;
}

// The camera-like photo and 299 small ones beside it.
void writePhotos() {
    cv::imwrite((folder() / kPhoto).string(), cameraLikePicture(), {cv::IMWRITE_JPEG_QUALITY, 95});
    cv::Mat small(400, 600, CV_8UC3);
    for (int i = 1; i < kPhotos; ++i) {
        cv::randu(small, 30, 226);
        char name[32];
        std::snprintf(name, sizeof name, "DSC%04d.jpg", i);
        cv::imwrite((folder() / name).string(), small);
    }
}

sliderdrag::Renders renders;

double exposure(const Adjustments& edit) { return edit.fields().exposure; }

void startWorkers() {
    EngineWorkerPool::startWith([]() -> EngineWorkerPool::Handler {
        auto state = std::make_shared<WorkerState>(std::nullopt);
        return [state](const EngineJob& job) {
            const auto* preview = std::get_if<PreviewJob>(&job);
            if (preview && preview->size == renders.previewSize) renders.begin(exposure(preview->adjustments));
            return state->handle(job);
        };
    });
}

struct Studio : sliderdrag::Studio {
    // Milliseconds the UI thread spent handling moves, and how many.
    double uiMs = 0;
    int moves = 0;

    Studio()
        : sliderdrag::Studio(
              folder(), kPhoto, StudioPanel::adjust,
              [](HomePage& page) { return page.findChild<AdjustSlider*>("adjust-exposure")->findChild<QSlider*>(); },
              renders, exposure, std::chrono::seconds(60)) {}

    void move(double share) {
        const auto start = std::chrono::steady_clock::now();
        sliderdrag::Studio::move(share);
        uiMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++moves;
    }
};

Studio* studio = nullptr;

// Each step moves the thumb by one share to the other side of the middle and back.
void ExposureStep(benchmark::State& state) {
    bool right = false;
    for (auto _ : state) {
        right = !right;
        studio->move(right ? 0.6 : 0.55);
        studio->awaitPaint();
    }
}

void DragEnd(benchmark::State& state) {
    bool up = false;
    for (auto _ : state) {
        state.PauseTiming();
        up = !up;
        const auto share = [up](int move) { return up ? 0.5 + move * 0.004 : 0.74 - move * 0.004; };
        for (int move = 0; move + 1 < kDragMoves; ++move) {
            studio->move(share(move));
            QApplication::processEvents();
        }
        state.ResumeTiming();
        studio->move(share(kDragMoves - 1));
        studio->awaitPaint();
    }
}

void Floor(benchmark::State& state) {
    const std::string path = (folder() / kPhoto).string();
    const Adjustments recipe = studio->controller.library().selected()->adjustments();
    for (auto _ : state) {
        const std::vector<std::uint8_t> jpeg = EditorEngine::renderPreview(path, recipe, renders.previewSize);
        const QImage decoded = QImage::fromData(jpeg.data(), int(jpeg.size()));
        benchmark::DoNotOptimize(decoded.constBits());
    }
}

}  // namespace

BENCHMARK(ExposureStep)->Apply(benchratios::timed);
BENCHMARK(DragEnd)->Apply(benchratios::timed);
BENCHMARK(Floor)->Apply(benchratios::timed);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    startWorkers();
    writePhotos();
    Studio window;
    studio = &window;
    const int result = benchratios::runAndReport(argc, argv, [&](const benchratios::Recorder& recorder) {
        std::printf("preview size %d\n", renders.previewSize.load());
        std::printf("UI thread per step: %.2f ms over %d moves\n", window.uiMs / std::max(window.moves, 1),
                    window.moves);
        benchratios::printRatio(recorder, "one exposure step to its paint / floor", "ExposureStep/real_time",
                                "Floor/real_time", "at most 1.3x");
        benchratios::printRatio(recorder, "a 60-move drag's end to its last paint / floor", "DragEnd/real_time",
                                "Floor/real_time", "at most 2.3x");
    });
    studio = nullptr;
    return result;
}
