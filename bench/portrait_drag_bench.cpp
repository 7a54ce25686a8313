// The "Smooth skin" slider of the Portrait panel in the studio window (1440 x 900), on the
// drawn 24-megapixel portrait with the "Female" subject's retouch: the end of a 30-move drag
// until the viewer has painted its last value, against the floor on the same photo, size and
// recipe (one retouched preview render, then the decode of its bytes). At the drag's end one
// render is under way and the last waits, so the bound allows for two. The longest stall of
// the UI thread while the drag's renders land is printed too. Ratios are printed at the end;
// their bounds are met in a full run, not asserted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "app/engine/editor_engine.h"
#include "app/engine/engine_worker_pool.h"
#include "app/engine/worker_state.h"
#include "app/ui/panels/adjust_slider.h"
#include "app/ui/panels/portrait_retouch.h"
#include "bench_pictures.h"
#include "bench_ratios.h"
#include "slider_drag.h"
#include "tests/app/engine/ai/portrait_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPhoto = "PORTRAIT.JPG";
constexpr int kDragMoves = 30;
constexpr int kRepetitions = 5;

const fs::path& folder() {
    static const fs::path path = emptyTempFolder("orvela_portrait_drag_bench");
    return path;
}

std::string photoPath() { return (folder() / kPhoto).string(); }

// The drawn portrait's own analysis: the retouch runs on its face as it would on a found one.
const WorkerTools& tools() {
    static const WorkerTools withAnalysis{
        .ai = [](const std::string&,
                 const cv::Mat&) { return std::make_shared<const PhotoAnalysis>(portrait::analysis()); },
        .looks = nullptr};
    return withAnalysis;
}

sliderdrag::Renders renders;

double skinSmooth(const Adjustments& edit) { return edit.fields().skinSmooth; }

void startWorkers() {
    EngineWorkerPool::startWith([]() -> EngineWorkerPool::Handler {
        auto state = std::make_shared<WorkerState>(std::nullopt);
        return [state](const EngineJob& job) -> JobPayload {
            const auto* preview = std::get_if<PreviewJob>(&job);
            if (!preview) return state->handle(job);
            if (preview->size == renders.previewSize) renders.begin(skinSmooth(preview->adjustments));
            return EditorEngine::renderPreview(preview->path, preview->adjustments, preview->size,
                                               preview->liquify.get(), tools());
        };
    });
}

// The longest gap between two turns of the UI thread's loop while it runs.
class StallWatch {
public:
    StallWatch() {
        tick_.setInterval(1);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            longestMs_ = std::max(longestMs_, since_.nsecsElapsed() / 1e6);
            since_.restart();
        });
    }
    void start() {
        since_.restart();
        tick_.start();
    }
    void stop() { tick_.stop(); }
    double longestMs() const { return longestMs_; }

private:
    QTimer tick_;
    QElapsedTimer since_;
    double longestMs_ = 0;
};

struct Studio : sliderdrag::Studio {
    StallWatch stalls;

    Studio()
        : sliderdrag::Studio(
              folder(), kPhoto, StudioPanel::portrait,
              [](HomePage& page) { return page.findChild<AdjustSlider*>("portrait-skinSmooth")->slider(); }, renders,
              skinSmooth, std::chrono::seconds(120), [](AppController& controller) {
                  PhotoPtr photo = controller.library().selected();
                  controller.library().setAdjustments(*photo, apply(Subject::female, Adjustments()),
                                                      "Portrait: Female");
              }) {}
};

Studio* studio = nullptr;

void DragEnd(benchmark::State& state) {
    bool up = false;
    for (auto _ : state) {
        state.PauseTiming();
        studio->awaitPaint();
        up = !up;
        const auto share = [up](int move) { return up ? 0.3 + move * 0.01 : 0.62 - move * 0.01; };
        studio->stalls.start();
        for (int move = 0; move + 1 < kDragMoves; ++move) {
            studio->move(share(move));
            QApplication::processEvents();
        }
        state.ResumeTiming();
        studio->move(share(kDragMoves - 1));
        studio->awaitPaint();
        studio->stalls.stop();
    }
}

void Floor(benchmark::State& state) {
    const Adjustments recipe = studio->controller.library().selected()->adjustments();
    for (auto _ : state) {
        const std::vector<std::uint8_t> jpeg =
            EditorEngine::renderPreview(photoPath(), recipe, renders.previewSize, nullptr, tools());
        const QImage decoded = QImage::fromData(jpeg.data(), int(jpeg.size()));
        benchmark::DoNotOptimize(decoded.constBits());
    }
}

void repeated(benchmark::internal::Benchmark* benchmark) {
    benchratios::timed(benchmark);
    benchmark->Repetitions(kRepetitions)->ReportAggregatesOnly(false);
}

}  // namespace

BENCHMARK(DragEnd)->Apply(repeated);
BENCHMARK(Floor)->Apply(repeated);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    startWorkers();
    cv::imwrite(photoPath(), portrait::picture(6000, 4000), {cv::IMWRITE_JPEG_QUALITY, 95});
    Studio window;
    studio = &window;
    const int result = benchratios::runAndReport(argc, argv, [&](const benchratios::Recorder& recorder) {
        std::printf("preview size %d\n", renders.previewSize.load());
        std::printf("longest UI-thread stall during the drags: %.1f ms\n", window.stalls.longestMs());
        benchratios::printRatio(recorder, "a 30-move drag's end to its last paint / floor (fastest)",
                                "DragEnd/repeats:5/real_time", "Floor/repeats:5/real_time", "at most 2.2x");
    });
    studio = nullptr;
    return result;
}
