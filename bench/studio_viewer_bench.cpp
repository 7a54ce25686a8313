// Selecting a 24-megapixel JPEG in the studio window (1440 x 900) until the viewer first paints
// its preview, against the floor on the same file and size: the reduced decode, an area-average
// resize, the encode at the preview's quality and the decode of those bytes, on one thread.
// Each repeats five times; the ratio of the fastest runs is printed at the end, its bound met
// in a full run, not asserted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "app/channels/qt_task_poster.h"
#include "app/engine/cv_io.h"
#include "app/engine/engine_worker_pool.h"
#include "app/engine/lut3d.h"
#include "app/services/app_controller.h"
#include "app/ui/studio/home_page.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/studio_canvas.h"
#include "app/ui/theme/studio_theme.h"
#include "bench_ratios.h"
#include "bench_waits.h"
#include "channels/binary_messenger.h"
#include "qt_task.h"
#include "bench_pictures.h"
#include "viewer_paints.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const fs::path path = emptyTempFolder("orvela_studio_viewer_bench");
    return path;
}

// A camera-like 6000 x 4000 JPEG of quality 95, and a small one to step away to.
void writePhotos() {
    cv::imwrite((folder() / "IMG_24MP.JPG").string(), cameraLikePicture(), {cv::IMWRITE_JPEG_QUALITY, 95});
    cv::Mat small(40, 60, CV_8UC3);
    cv::randu(small, 30, 226);
    cv::imwrite((folder() / "small.jpg").string(), small);
    writeBenchLook(folder() / "look.ovlut");
}

struct Studio {
    channels::MessageHub hub{qtTaskPoster()};
    AppController controller{hub.appEnd()};
    std::unique_ptr<HomePage> page;
    ViewerPaints paints;

    Studio() {
        testsupport::waitForTask(controller.library().openFolder(folder()));
        page = std::make_unique<HomePage>(controller);
        StudioTheme::install(page.get(), buildTheme(Brightness::light, false));
        page->resize(1440, 900);
        page->show();
        QApplication::processEvents();
    }

    PhotoViewer* viewer() const { return page->findChild<StudioCanvas*>()->viewer(); }

    // Selects the photo and returns once the viewer has painted its render. The loop is
    // served as its events come, so the wait adds no pause to what it measures.
    void show(const char* name) {
        paints.expect(name);
        controller.library().select(folder() / name);
        const auto deadline = benchwaits::Steady::now() + std::chrono::minutes(1);
        // Wakes the loop to look at the clock should nothing else come.
        QTimer wake;
        wake.start(1000);
        benchwaits::serveUntil([&] { return paints.painted() || benchwaits::Steady::now() > deadline; });
        if (!paints.painted()) {
            std::fprintf(stderr, "%s was never shown\n", name);
            std::exit(1);
        }
    }

    void setRecipe(const Adjustments& recipe) {
        for (const PhotoPtr& photo : controller.library().photos())
            controller.library().setAdjustments(*photo, recipe, "bench");
    }
};

Studio* studio = nullptr;
int previewSize = 0;

const Adjustments& recipe(std::int64_t which) {
    static const Adjustments none;
    static const Adjustments lookTone({.exposure = 0.3, .contrast = 0.2, .shadows = 0.15, .temperature = 0.1,
                                       .lut = (folder() / "look.ovlut").string(), .lutAmount = 1.0});
    return which == 0 ? none : lookTone;
}

void SelectToPaint(benchmark::State& state) {
    studio->setRecipe(recipe(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        studio->show("small.jpg");
        state.ResumeTiming();
        studio->show("IMG_24MP.JPG");
    }
    previewSize = studio->viewer()->inputs().previewSize;
}

void Floor(benchmark::State& state) {
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    const std::string path = (folder() / "IMG_24MP.JPG").string();
    for (auto _ : state) {
        const cv::Mat half = engine::readImage(path, cv::IMREAD_REDUCED_COLOR_2);
        const double scale = double(previewSize) / std::max(half.cols, half.rows);
        cv::Mat sized;
        cv::resize(half, sized, cv::Size(int(half.cols * scale), int(half.rows * scale)), 0, 0, cv::INTER_AREA);
        const auto bytes = engine::encodeImage(".jpg", sized, {cv::IMWRITE_JPEG_QUALITY, previewSize < 2000 ? 88 : 95});
        const QImage decoded = QImage::fromData(bytes->data(), int(bytes->size()));
        benchmark::DoNotOptimize(decoded.constBits());
    }
    cv::setNumThreads(threads);
}

void repeated(benchmark::internal::Benchmark* benchmark) {
    benchratios::timed(benchmark);
    benchmark->Repetitions(5);
}

}  // namespace

BENCHMARK(SelectToPaint)->ArgName("recipe")->Arg(0)->Arg(1)->Apply(repeated);
BENCHMARK(Floor)->Apply(repeated);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    cv::setNumThreads(cv::getNumberOfCPUs());
    EngineWorkerPool::start(std::nullopt);
    writePhotos();
    Studio window;
    studio = &window;
    const int status = benchratios::runAndReport(argc, argv, [](const benchratios::Recorder& recorder) {
        std::printf("preview size %d\n", previewSize);
        benchratios::printRatio(recorder, "select to paint, default recipe / floor, fastest runs",
                                "SelectToPaint/recipe:0/repeats:5/real_time", "Floor/repeats:5/real_time",
                                "at most 1.3x");
        benchratios::printRatio(recorder, "select to paint, look + tone / floor, fastest runs",
                                "SelectToPaint/recipe:1/repeats:5/real_time", "Floor/repeats:5/real_time", "");
    });
    studio = nullptr;
    return status;
}
