// A live-view frame in the studio window (1440 x 900), from its arrival on the camera
// service's stream until its picture has been painted in the canvas, for a capture card's
// 1920 x 1080 frame and a USB camera's 1024 x 680 one; against the floor on the same bytes:
// the same decode at the same size and a QPainter drawing it into a QImage of the canvas
// size, on one thread (one of Qt's pool, where Qt's own image scaling stays on that thread). The ratios and the painted frames per second are printed at the end;
// the bound is met in a full run, not asserted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QThreadPool>
#include <cstdio>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "app/channels/qt_task_poster.h"
#include "app/engine/engine_worker_pool.h"
#include "app/services/app_controller.h"
#include "app/ui/studio/home_page.h"
#include "app/ui/studio/live_view_frames.h"
#include "app/ui/studio/live_view_image.h"
#include "app/ui/studio/studio_canvas.h"
#include "app/ui/theme/studio_theme.h"
#include "bench_pictures.h"
#include "bench_ratios.h"
#include "channels/binary_messenger.h"

namespace {

QByteArray frameOf(int width, int height) {
    static const cv::Mat picture = cameraLikePicture();
    cv::Mat sized;
    cv::resize(picture, sized, cv::Size(width, height), 0, 0, cv::INTER_AREA);
    std::vector<std::uint8_t> jpeg;
    cv::imencode(".jpg", sized, jpeg, {cv::IMWRITE_JPEG_QUALITY, 85});
    return {reinterpret_cast<const char*>(jpeg.data()), qsizetype(jpeg.size())};
}

const QByteArray& frame(std::int64_t which) {
    static const QByteArray card = frameOf(1920, 1080);
    static const QByteArray usb = frameOf(1024, 680);
    return which == 0 ? card : usb;
}

// The studio window with a live picture over its whole canvas.
struct Studio {
    channels::MessageHub hub{qtTaskPoster()};
    AppController controller{hub.appEnd()};
    std::unique_ptr<HomePage> page;
    LiveViewImage* live = nullptr;

    Studio() {
        page = std::make_unique<HomePage>(controller);
        StudioTheme::install(page.get(), buildTheme(Brightness::light, false));
        page->resize(1440, 900);
        page->show();
        QApplication::processEvents();
        auto* canvas = page->findChild<StudioCanvas*>();
        live = new LiveViewImage(controller.camera(), controller.makeTimer(), {.grid = true, .badge = true}, canvas);
        live->setGeometry(canvas->rect());
        paints.live = live;
        live->installEventFilter(&paints);
        live->show();
        QApplication::processEvents();
    }

    // Sends the frame and returns once the window has painted its picture, waking on each
    // event (a polling wait would add its own period to every frame).
    void arrive(const QByteArray& jpeg) {
        const qint64 before = paints.key;
        emit controller.camera().liveView(jpeg);
        while (paints.key == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // The picture of the live view's last paint, which has ended when the loop returns.
    struct Paints : QObject {
        const LiveViewImage* live = nullptr;
        qint64 key = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) key = live->frames().picture().cacheKey();
            return false;
        }
    } paints;
};

Studio* studio = nullptr;

void ArrivalToPaint(benchmark::State& state) {
    const QByteArray& jpeg = frame(state.range(0));
    for (auto _ : state) studio->arrive(jpeg);
    state.counters["painted_fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void Floor(benchmark::State& state) {
    const QByteArray& jpeg = frame(state.range(0));
    const QSize canvas = studio->live->size() * studio->live->devicePixelRatioF();
    QImage target(canvas, QImage::Format_ARGB32_Premultiplied);
    // On one of the global pool's threads, where Qt scales images on that thread alone.
    const auto decodeAndDraw = [&] {
        const DecodedFrame decoded = LiveViewFrames::decode(jpeg, canvas);
        QPainter painter(&target);
        drawLivePicture(painter, decoded.image, canvas, false);
        painter.end();
    };
    for (auto _ : state) {
        QThreadPool::globalInstance()->start(decodeAndDraw);
        QThreadPool::globalInstance()->waitForDone();
        benchmark::DoNotOptimize(target.constBits());
    }
}

}  // namespace

BENCHMARK(ArrivalToPaint)->ArgName("frame")->Arg(0)->Arg(1)->Repetitions(5)->Apply(benchratios::timed);
BENCHMARK(Floor)->ArgName("frame")->Arg(0)->Arg(1)->Repetitions(5)->Apply(benchratios::timed);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    cv::setNumThreads(cv::getNumberOfCPUs());
    EngineWorkerPool::start(std::nullopt);
    Studio window;
    studio = &window;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchratios::Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    std::printf("\ncanvas %dx%d\n", window.live->width(), window.live->height());
    benchratios::printRatio(recorder, "1920 x 1080 card frame, arrival to paint / floor",
                            "ArrivalToPaint/frame:0/repeats:5/real_time", "Floor/frame:0/repeats:5/real_time", "at most 1.2x");
    benchratios::printRatio(recorder, "1024 x 680 USB frame, arrival to paint / floor",
                            "ArrivalToPaint/frame:1/repeats:5/real_time", "Floor/frame:1/repeats:5/real_time", "at most 1.2x");
    for (const char* name : {"ArrivalToPaint/frame:0/repeats:5/real_time", "ArrivalToPaint/frame:1/repeats:5/real_time"})
        if (const auto run = recorder.ms.find(name); run != recorder.ms.end())
            std::printf("%-58s %6.1f painted frames per second\n", name, 1000.0 / run->second);
    studio = nullptr;
    return 0;
}
