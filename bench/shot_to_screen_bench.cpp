// A 24 MP JPEG from the simulated Fujifilm camera onto the studio window (1440 x 900, offscreen,
// "Locate latest"): from the camera's ObjectAdded event to the viewer's first paint of the new
// photo's preview (the plug-in's download, the event through the channels, the intake into
// the library, the viewer's render in the worker pool, its decode and the paint). Against the
// floor of the same run: the same object read through the plug-in's transport from a
// simulated camera into a file, decoded by QImageReader at the viewer's size, painted once.
// Each repeats five times; the fastest runs are printed with the bound, the floor + 150 ms,
// which is met in a full run, not asserted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "app/engine/engine_worker_pool.h"
#include "app/ui/studio/home_page.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/studio_canvas.h"
#include "app/ui/theme/studio_theme.h"
#include "bench_pictures.h"
#include "bench_ratios.h"
#include "bench_waits.h"
#include "ptp/ptp_codes.h"
#include "shot_floor.h"
#include "test_environment.h"
#include "tethered_controller.h"
#include "viewer_paints.h"

namespace {

namespace fs = std::filesystem;
using benchwaits::seconds;
using benchwaits::Steady;

constexpr double kBoundOverFloorMs = 150;

std::shared_ptr<const tethra::simcam::Bytes> twentyFourMegapixelJpeg() {
    std::vector<std::uint8_t> jpeg;
    cv::imencode(".jpg", cameraLikePicture(), jpeg, {cv::IMWRITE_JPEG_QUALITY, 95});
    return std::make_shared<const tethra::simcam::Bytes>(std::move(jpeg));
}

// The studio window over the tethered controller, with one shot on screen already: every
// measured shot replaces the photo the viewer shows, as in a session.
struct Studio {
    fs::path folder = testsupport::makeTempDir("shots");
    std::shared_ptr<const tethra::simcam::Bytes> jpeg = twentyFourMegapixelJpeg();
    TetheredController tethered{folder};
    std::unique_ptr<HomePage> page;
    ViewerPaints paints;
    int shots = 0;

    Studio() {
        tethered.controller().tetherSettings().update({.preview = TetherPreview::locateLatest});
        page = std::make_unique<HomePage>(tethered.controller());
        StudioTheme::install(page.get(), buildTheme(Brightness::light, false));
        page->resize(1440, 900);
        page->show();
        QApplication::processEvents();
        shoot();
    }

    ~Studio() {
        page.reset();
        fs::remove_all(folder);
    }

    // One shot from its ObjectAdded to the first paint of its preview, in seconds.
    double shoot() {
        char name[24];
        std::snprintf(name, sizeof name, "DSCF%04d.JPG", ++shots);
        const std::uint32_t handle = tethered.addShot(name, jpeg);
        paints.expect(name);
        const auto start = Steady::now();
        tethered.camera().injectEvent(ptp::kEventObjectAdded, {handle});
        benchwaits::serveUntil([&] { return paints.painted(); });
        const double elapsed = seconds(Steady::now() - start);
        tethered.awaitShotDone(handle, name);
        return elapsed;
    }

    // The viewer's area on screen in device pixels.
    QSize viewerPixels() const {
        const PhotoViewer* viewer = page->findChild<StudioCanvas*>()->viewer();
        return (QSizeF(viewer->size()) * viewer->devicePixelRatioF()).toSize();
    }
};

Studio* studio = nullptr;

void ShotToScreen(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(studio->shoot());
}

void Floor(benchmark::State& state) {
    const std::string path = (studio->folder / "floor.jpg").string();
    const QSize box = studio->viewerPixels();
    for (auto _ : state) {
        const double read = shotfloor::secondsOfReadInto(studio->jpeg, path);
        const auto start = Steady::now();
        QImageReader reader(QString::fromStdString(path));
        reader.setScaledSize(viewer::fitImage(reader.size(), box).size().toSize());
        const QImage picture = reader.read();
        QImage screen(box, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&screen);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(viewer::fitImage(picture.size(), box), picture);
        painter.end();
        state.SetIterationTime(read + seconds(Steady::now() - start));
        fs::remove(path);
    }
}

void repeated(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("fastest", benchratios::fastest);
    benchmark->Repetitions(5);
}

}  // namespace

BENCHMARK(ShotToScreen)->Apply(repeated);
BENCHMARK(Floor)->Apply(repeated);

int main(int argc, char** argv) {
    // Settings, camera log and shots in folders of this run, never the user's own.
    testsupport::isolateEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    cv::setNumThreads(cv::getNumberOfCPUs());
    EngineWorkerPool::start(std::nullopt);
    auto window = std::make_unique<Studio>();
    studio = window.get();
    const int status = benchratios::runAndReport(argc, argv, [](const benchratios::Recorder& recorder) {
        const auto shot = recorder.ms.find("ShotToScreen/repeats:5/manual_time");
        const auto floor = recorder.ms.find("Floor/repeats:5/manual_time");
        if (shot == recorder.ms.end() || floor == recorder.ms.end()) return;
        std::printf("%-58s %8.1f ms\n", "shot to screen, fastest run", shot->second);
        std::printf("%-58s %8.1f ms\n", "floor: read, decode at the viewer's size, paint", floor->second);
        std::printf("%-58s %8.1f ms  (at most %.0f ms)\n", "shot to screen over the floor",
                    shot->second - floor->second, kBoundOverFloorMs);
    });
    studio = nullptr;
    window.reset();
    return status;
}
