// One 300-update liquify stroke over the preview of a 24-megapixel photo, the base at the
// preview size of the 1440 x 900 studio window: the brush's overlay takes a pointer update
// every 8 ms (a 125 Hz mouse), the warped preview follows, and each picture it hands over is
// painted. Measured per stroke: each painted revision from its dab to the end of its paint
// (their mean), and the stroke's last dab to the end of its paint. The floor on the same base:
// one dab, `LiquifyField::apply` and the paint of its picture, on the caller's thread. OpenCV
// runs on one thread throughout. Each repeats five times; the ratios of the fastest runs are
// printed at the end, their bound met in a full run, not asserted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>

#include "app/channels/qt_task_poster.h"
#include "app/engine/editor_engine.h"
#include "app/services/app_controller.h"
#include "app/ui/panels/liquify_controller.h"
#include "app/ui/panels/liquify_overlay.h"
#include "app/ui/panels/liquify_preview.h"
#include "app/ui/studio/home_page.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/studio_canvas.h"
#include "app/ui/theme/studio_theme.h"
#include "bench_pictures.h"
#include "bench_ratios.h"
#include "bench_waits.h"
#include "channels/binary_messenger.h"
#include "qt_task.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPhoto = "IMG_24MP.JPG";
constexpr int kUpdates = 300;
constexpr auto kPointerInterval = std::chrono::milliseconds(8);
constexpr int kRepetitions = 5;

const fs::path& folder() {
    static const fs::path path = [] {
        const fs::path made = fs::temp_directory_path() / "orvela_liquify_stroke_bench";
        fs::remove_all(made);
        fs::create_directories(made);
        return made;
    }();
    return path;
}

std::string photoPath() { return (folder() / kPhoto).string(); }

// The preview size the studio window asks for the photo at 1440 x 900, and the viewer area's
// size, where the pictures are painted.
struct Window {
    int previewSize = 0;
    QSize area;
};

Window measureWindow() {
    channels::MessageHub hub{qtTaskPoster()};
    AppController controller{hub.appEnd()};
    testsupport::waitForTask(controller.library().openFolder(folder()));
    controller.library().select(folder() / kPhoto);
    HomePage page(controller);
    StudioTheme::install(&page, buildTheme(Brightness::light, false));
    page.resize(1440, 900);
    page.show();
    QApplication::processEvents();
    PhotoViewer* viewer = page.findChild<StudioCanvas*>()->viewer();
    return {viewer->inputs().previewSize, viewer->size()};
}

// The base: the photo's edit (none here) rendered at the preview size.
cv::Mat renderBase(int previewSize) {
    const std::vector<std::uint8_t> jpeg = EditorEngine::renderPreview(photoPath(), Adjustments(), previewSize);
    return cv::imdecode(jpeg, cv::IMREAD_COLOR);
}

Window window;
cv::Mat base;

// A wave across the photo, one point per pointer update.
QPointF strokePoint(int update) {
    const double t = double(update) / (kUpdates - 1);
    return {0.2 + 0.6 * t, 0.5 + 0.1 * std::sin(t * 6.28)};
}

void paint(QImage& screen, const QImage& picture) {
    QPainter painter(&screen);
    painter.drawImage(viewer::fitImage(picture.size(), screen.size()), picture);
}

// One stroke through the overlay, timed from each dab to the end of the paint of the picture
// of its revision.
struct Stroke {
    double meanPaintedMs = 0;
    double lastDabMs = 0;
};

Stroke runStroke() {
    PhotoPtr photo = std::make_shared<Photo>(folder() / kPhoto, QDateTime::currentDateTime());
    LiquifyController controller(photo, std::nullopt, double(base.cols) / base.rows);
    QWidget layer;
    layer.resize(window.area);
    auto* overlay = new LiquifyOverlay(controller, QSize(base.cols, base.rows), &layer);
    LiquifyPreview preview;
    preview.setBase(base);
    QImage screen(window.area, QImage::Format_RGB32);

    std::map<int, benchwaits::Steady::time_point> dabbed;
    QObject::connect(&controller, &LiquifyController::changed, [&] {
        dabbed[controller.revision()] = benchwaits::Steady::now();
        preview.show(controller.revision(), controller.field());
    });
    double paintedMs = 0;
    int painted = 0;
    int lastPainted = 0;
    double lastPaintMs = 0;
    QObject::connect(&preview, &LiquifyPreview::changed, [&] {
        paint(screen, preview.image());
        const int revision = *preview.revision();
        lastPaintMs = std::chrono::duration<double, std::milli>(benchwaits::Steady::now() - dabbed[revision]).count();
        paintedMs += lastPaintMs;
        ++painted;
        lastPainted = revision;
    });

    const auto send = [overlay](QEvent::Type type, int update) {
        const QRectF photoRect = overlay->photoRect();
        const QPointF share = strokePoint(update);
        const QPointF at(photoRect.left() + share.x() * photoRect.width(),
                         photoRect.top() + share.y() * photoRect.height());
        QMouseEvent event(type, at, overlay->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(overlay, &event);
    };
    int update = 0;
    QTimer pointer;
    pointer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pointer, &QTimer::timeout, [&] {
        send(update == 0 ? QEvent::MouseButtonPress : QEvent::MouseMove, update);
        if (++update == kUpdates) pointer.stop();
    });
    pointer.start(kPointerInterval);
    benchwaits::serveUntil([&] { return update == kUpdates && lastPainted == controller.revision(); });
    send(QEvent::MouseButtonRelease, kUpdates - 1);
    std::printf("  %d of %d revisions painted\n", painted, controller.revision());
    return {paintedMs / painted, lastPaintMs};
}

Stroke lastStroke;

void StrokeRevisions(benchmark::State& state) {
    for (auto _ : state) {
        lastStroke = runStroke();
        state.SetIterationTime(lastStroke.meanPaintedMs / 1000);
    }
}

void StrokeLastDab(benchmark::State& state) {
    for (auto _ : state) {
        lastStroke = runStroke();
        state.SetIterationTime(lastStroke.lastDabMs / 1000);
    }
}

void Floor(benchmark::State& state) {
    LiquifyField field = LiquifyField::forAspect(double(base.cols) / base.rows);
    QImage screen(window.area, QImage::Format_RGB32);
    int update = 1;
    for (auto _ : state) {
        const QPointF at = strokePoint(update % kUpdates), from = strokePoint((update - 1) % kUpdates);
        // The controller's first brush: Warp at size 0.3, density 0.4, pressure 0.2, rate 0.1.
        field.dab(LiquifyTool::warp, at.x(), at.y(), 0.4, at.x() - from.x(), at.y() - from.y(), 0.2 * 0.85 + 0.15,
                  LiquifyController::brushRadius(0.3), 0.1 * 9 + 1);
        const cv::Mat warped = field.apply(base);
        paint(screen, QImage(warped.data, warped.cols, warped.rows, int(warped.step), QImage::Format_BGR888));
        ++update;
    }
}

void manual(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->ComputeStatistics("fastest", benchratios::fastest)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(false);
}

void repeated(benchmark::internal::Benchmark* benchmark) {
    benchratios::timed(benchmark);
    benchmark->Repetitions(kRepetitions)->ReportAggregatesOnly(false);
}

}  // namespace

BENCHMARK(StrokeRevisions)->Apply(manual)->Iterations(1);
BENCHMARK(StrokeLastDab)->Apply(manual)->Iterations(1);
BENCHMARK(Floor)->Apply(repeated);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    cv::setNumThreads(1);
    cv::imwrite(photoPath(), cameraLikePicture(), {cv::IMWRITE_JPEG_QUALITY, 95});
    window = measureWindow();
    base = renderBase(window.previewSize);
    return benchratios::runAndReport(argc, argv, [](const benchratios::Recorder& recorder) {
        std::printf("preview size %d, base %d x %d, painted in %d x %d\n", window.previewSize, base.cols, base.rows,
                    window.area.width(), window.area.height());
        benchratios::printRatio(recorder, "a painted revision, its dab to its paint / floor (fastest)",
                                "StrokeRevisions/iterations:1/repeats:5/manual_time", "Floor/repeats:5/real_time",
                                "at most 1.3x");
        benchratios::printRatio(recorder, "the stroke's last dab to its paint / floor (fastest)",
                                "StrokeLastDab/iterations:1/repeats:5/manual_time", "Floor/repeats:5/real_time",
                                "at most 1.3x");
    });
}
