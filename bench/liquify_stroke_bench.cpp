// One 300-update liquify stroke in the studio window (1440 x 900) on a 24-megapixel JPEG: the
// brush's overlay takes a pointer update every 8 ms (a 125 Hz mouse), the canvas warps its base
// by each revision and the viewer paints it. Measured per stroke: each painted revision from its
// dab to the end of the viewer's paint (their mean), and the stroke's last dab to the end of its
// paint. The floor on the base the window shows: one dab, `LiquifyField::apply` and a QPainter
// drawImage of its picture at the viewer's size, on the caller's thread. OpenCV runs on one
// thread throughout. Each repeats five times; the ratios of the fastest runs are printed at the
// end, their bound met in a full run, not asserted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>

#include "app/channels/qt_task_poster.h"
#include "app/engine/engine_worker_pool.h"
#include "app/services/app_controller.h"
#include "app/ui/panels/liquify_controller.h"
#include "app/ui/panels/liquify_overlay.h"
#include "app/ui/panels/liquify_preview.h"
#include "app/ui/panels/studio_rail.h"
#include "app/ui/studio/home_page.h"
#include "app/ui/studio/liquify_canvas.h"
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

// The pointer's place at update `update`, as shares of the photo: a wave across it.
QPointF strokePoint(int update) {
    const double t = double(update) / (kUpdates - 1);
    return {0.2 + 0.6 * t, 0.5 + 0.1 * std::sin(t * 6.28)};
}

// 8-bit BGR pixels of a picture.
cv::Mat bgrOf(const QImage& picture) {
    const QImage pixels = picture.convertToFormat(QImage::Format_BGR888);
    return cv::Mat(pixels.height(), pixels.width(), CV_8UC3, const_cast<uchar*>(pixels.constBits()),
                   std::size_t(pixels.bytesPerLine()))
        .clone();
}

// Notes the end of each paint of the viewer: its layer, a child over it, paints right after it.
class PaintEnds : public QObject {
public:
    explicit PaintEnds(QWidget* layer, std::function<void()> painted) : painted_(std::move(painted)) {
        layer->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted_();
        return false;
    }

private:
    std::function<void()> painted_;
};

// One stroke, timed from each dab to the end of the paint of the picture of its revision.
struct Stroke {
    double meanPaintedMs = 0;
    double lastDabMs = 0;
};

// The window with Liquify open on the photo, its warped picture shown.
struct Studio {
    channels::MessageHub hub{qtTaskPoster()};
    AppController controller{hub.appEnd()};
    std::unique_ptr<HomePage> page;
    LiquifyOverlay* overlay = nullptr;

    Studio() {
        testsupport::waitForTask(controller.library().openFolder(folder()));
        page = std::make_unique<HomePage>(controller);
        StudioTheme::install(page.get(), buildTheme(Brightness::light, false));
        page->resize(1440, 900);
        page->show();
        QApplication::processEvents();
        controller.library().select(folder() / kPhoto);
        page->findChild<StudioRail*>("studio-rail")->buttonFor(StudioPanel::liquify)->click();
        if (!QTest::qWaitFor([&] { return (overlay = page->findChild<LiquifyOverlay*>()) != nullptr && warped(); },
                             60000)) {
            std::fprintf(stderr, "%s was never shown\n", kPhoto);
            std::exit(1);
        }
    }

    PhotoViewer* viewer() const { return page->findChild<StudioCanvas*>()->viewer(); }
    LiquifyCanvas* warped() const { return page->findChild<StudioCanvas*>()->liquify(); }
    LiquifyController& tool() const { return *page->liquify(); }

    void send(QEvent::Type type, int update) const {
        const QRectF photoRect = overlay->photoRect();
        const QPointF share = strokePoint(update);
        const QPointF at(photoRect.left() + share.x() * photoRect.width(),
                         photoRect.top() + share.y() * photoRect.height());
        QMouseEvent event(type, at, overlay->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(overlay, &event);
    }

    Stroke stroke() {
        tool().resetAll();
        benchwaits::serveUntil([&] { return warped()->preview().revision() == tool().revision(); });
        std::map<int, benchwaits::Steady::time_point> dabbed;
        // The revision the viewer shows and has not painted yet.
        std::optional<int> unpainted;
        QMetaObject::Connection shown = QObject::connect(&warped()->preview(), &LiquifyPreview::changed,
                                                         [&] { unpainted = warped()->preview().revision(); });
        double paintedMs = 0;
        int painted = 0;
        std::optional<int> lastPainted;
        double lastPaintMs = 0;
        const PaintEnds ends(overlay, [&] {
            if (!unpainted) return;
            const auto sinceDab = benchwaits::Steady::now() - dabbed[*unpainted];
            lastPaintMs = std::chrono::duration<double, std::milli>(sinceDab).count();
            paintedMs += lastPaintMs;
            ++painted;
            lastPainted = unpainted;
            unpainted.reset();
        });
        int update = 0;
        QTimer pointer;
        pointer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&pointer, &QTimer::timeout, [&] {
            const int before = tool().revision();
            const auto at = benchwaits::Steady::now();
            send(update == 0 ? QEvent::MouseButtonPress : QEvent::MouseMove, update);
            for (int revision = before + 1; revision <= tool().revision(); ++revision) dabbed[revision] = at;
            if (++update == kUpdates) pointer.stop();
        });
        pointer.start(kPointerInterval);
        benchwaits::serveUntil([&] { return update == kUpdates && lastPainted == tool().revision(); });
        send(QEvent::MouseButtonRelease, kUpdates - 1);
        QObject::disconnect(shown);
        std::printf("  %d of %d revisions painted\n", painted, int(dabbed.size()));
        return {paintedMs / painted, lastPaintMs};
    }
};

Studio* studio = nullptr;
// The picture the floor warps: the window's base.
cv::Mat base;
QSize viewerSize;
Stroke lastStroke;

void StrokeRevisions(benchmark::State& state) {
    for (auto _ : state) {
        lastStroke = studio->stroke();
        state.SetIterationTime(lastStroke.meanPaintedMs / 1000);
    }
}

void StrokeLastDab(benchmark::State& state) {
    for (auto _ : state) {
        lastStroke = studio->stroke();
        state.SetIterationTime(lastStroke.lastDabMs / 1000);
    }
}

void paint(QImage& screen, const QImage& picture) {
    QPainter painter(&screen);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(viewer::fitImage(picture.size(), screen.size()), picture);
}

void Floor(benchmark::State& state) {
    LiquifyField field = LiquifyField::forAspect(double(base.cols) / base.rows);
    QImage screen(viewerSize, QImage::Format_RGB32);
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
    EngineWorkerPool::start(std::nullopt);
    studio = new Studio;
    base = bgrOf(studio->viewer()->picture());
    viewerSize = studio->viewer()->size();
    return benchratios::runAndReport(argc, argv, [](const benchratios::Recorder& recorder) {
        std::printf("preview size %d, base %d x %d, painted in %d x %d\n", studio->viewer()->inputs().previewSize,
                    base.cols, base.rows, viewerSize.width(), viewerSize.height());
        benchratios::printRatio(recorder, "a painted revision, its dab to its paint / floor (fastest)",
                                "StrokeRevisions/iterations:1/repeats:5/manual_time", "Floor/repeats:5/real_time",
                                "at most 1.3x");
        benchratios::printRatio(recorder, "the stroke's last dab to its paint / floor (fastest)",
                                "StrokeLastDab/iterations:1/repeats:5/manual_time", "Floor/repeats:5/real_time",
                                "at most 1.3x");
    });
}
