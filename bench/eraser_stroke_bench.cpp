// The Smart Eraser's strokes in the studio window (1440 x 900) on a 24-megapixel JPEG, after 50
// finished strokes: each revision of a 300-update stroke from its pointer move to the end of
// its paint, and the stroke's last move to its paint, against the floor on the same picture:
// QPainter stroking the stroke's path as it stands over the shown preview. OpenCV runs on one
// thread in both. Ratios are printed at the end; their bounds are met in a full run, not
// asserted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "app/channels/qt_task_poster.h"
#include "app/engine/editor_engine.h"
#include "app/engine/engine_worker_pool.h"
#include "app/services/app_controller.h"
#include "app/ui/panels/studio_rail.h"
#include "app/ui/studio/eraser_controller.h"
#include "app/ui/studio/eraser_overlay.h"
#include "app/ui/studio/home_page.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/studio_canvas.h"
#include "app/ui/studio/stroke_painter.h"
#include "app/ui/theme/studio_theme.h"
#include "bench_pictures.h"
#include "bench_ratios.h"
#include "bench_waits.h"
#include "channels/binary_messenger.h"
#include "qt_task.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPhoto = "IMG_24MP.JPG";
constexpr int kFinishedStrokes = 50;
constexpr int kStrokeUpdates = 300;

const fs::path& folder() {
    static const fs::path path = [] {
        const fs::path made = fs::temp_directory_path() / "orvela_eraser_stroke_bench";
        fs::remove_all(made);
        fs::create_directories(made);
        return made;
    }();
    return path;
}

void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Counts the paints of one widget as they are sent.
class Paints : public QObject {
public:
    explicit Paints(QWidget* widget) { widget->installEventFilter(this); }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count_;
        return false;
    }

private:
    int count_ = 0;
};

// The place of update `i` of a stroke, as shares of the photo: a wave across it.
QPointF strokePoint(int i, double row) {
    return {0.05 + 0.9 * i / kStrokeUpdates, row + 0.04 * std::sin(i / 12.0)};
}

struct Studio {
    channels::MessageHub hub{qtTaskPoster()};
    AppController controller{hub.appEnd()};
    std::unique_ptr<HomePage> page;
    EraserOverlay* overlay = nullptr;
    std::unique_ptr<Paints> paints;
    // The updates of the stroke being painted.
    int updates = 0;

    Studio() {
        testsupport::waitForTask(controller.library().openFolder(folder()));
        page = std::make_unique<HomePage>(controller);
        StudioTheme::install(page.get(), buildTheme(Brightness::light, false));
        page->resize(1440, 900);
        page->show();
        QApplication::processEvents();
        controller.library().select(folder() / kPhoto);
        QTest::mouseClick(page->findChild<StudioRail*>("studio-rail")->buttonFor(StudioPanel::eraser), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return (overlay = page->findChild<EraserOverlay*>()) != nullptr; }, 60000)) {
            std::fprintf(stderr, "%s was never shown\n", kPhoto);
            std::exit(1);
        }
        paints = std::make_unique<Paints>(overlay);
        for (int stroke = 0; stroke < kFinishedStrokes; ++stroke) {
            const double row = 0.05 + 0.9 * stroke / kFinishedStrokes;
            sendMouse(overlay, QEvent::MouseButtonPress, at(strokePoint(0, row)), Qt::LeftButton);
            for (int i = 1; i < 40; ++i) sendMouse(overlay, QEvent::MouseMove, at(strokePoint(i * 7, row)), Qt::LeftButton);
            sendMouse(overlay, QEvent::MouseButtonRelease, at(strokePoint(39 * 7, row)), Qt::NoButton);
        }
        overlay->repaint();
        begin();
    }

    PhotoViewer* viewer() const { return page->findChild<StudioCanvas*>()->viewer(); }
    EraserController& eraser() const { return page->eraser(); }

    QPointF at(QPointF share) const {
        const QRectF image = overlay->imageRect();
        return {image.left() + share.x() * image.width(), image.top() + share.y() * image.height()};
    }

    // A new stroke, begun by the press and the move that makes it a drag.
    void begin() {
        sendMouse(overlay, QEvent::MouseButtonPress, at(strokePoint(0, 0.5)) - QPointF(20, 0), Qt::LeftButton);
        sendMouse(overlay, QEvent::MouseMove, at(strokePoint(0, 0.5)), Qt::LeftButton);
        updates = 0;
        QApplication::processEvents();
    }

    // The stroke being painted (or just ended) goes, so the finished ones stay 50.
    void restart() {
        sendMouse(overlay, QEvent::MouseButtonRelease, at(strokePoint(updates, 0.5)), Qt::NoButton);
        eraser().undoStroke();
        QApplication::processEvents();
        begin();
    }

    // One move of the stroke; with `painted`, until the layer has painted it.
    void move(bool painted) {
        if (updates == kStrokeUpdates) restart();
        ++updates;
        const int before = paints->count();
        sendMouse(overlay, QEvent::MouseMove, at(strokePoint(updates, 0.5)), Qt::LeftButton);
        if (painted) benchwaits::runUntil([&] { return paints->count() > before; });
    }
};

Studio* studio = nullptr;

void StrokeRevision(benchmark::State& state) {
    for (auto _ : state) studio->move(true);
}

void StrokeEnd(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        studio->restart();
        while (studio->updates + 1 < kStrokeUpdates) {
            studio->move(false);
            QApplication::processEvents();
        }
        state.ResumeTiming();
        studio->move(true);
    }
}

// The drag's end, until the layer has painted the stroke into its picture of the finished ones.
void StrokeRelease(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        studio->restart();
        while (studio->updates + 1 < kStrokeUpdates) {
            studio->move(false);
            QApplication::processEvents();
        }
        const int before = studio->paints->count();
        state.ResumeTiming();
        sendMouse(studio->overlay, QEvent::MouseButtonRelease, studio->at(strokePoint(studio->updates, 0.5)),
                  Qt::NoButton);
        benchwaits::runUntil([&] { return studio->paints->count() > before; });
    }
}

// The shown preview and the stroke's path, stroked over it for each of its revisions in turn.
void Floor(benchmark::State& state) {
    const std::vector<std::uint8_t> jpeg = EditorEngine::renderPreview(
        (folder() / kPhoto).string(), studio->viewer()->inputs().adjustments, studio->viewer()->inputs().previewSize);
    const QImage preview = QImage::fromData(jpeg.data(), int(jpeg.size()));
    const QSize view = studio->viewer()->size() * studio->viewer()->devicePixelRatioF();
    QImage canvas(view, QImage::Format_ARGB32_Premultiplied);
    const QRectF image = viewer::fitImage(preview.size(), view);
    const StrokePainter painter(image, StudioTheme::colors(studio->overlay).accent);
    EraseStroke stroke{{}, studio->eraser().radius()};
    for (auto _ : state) {
        if (int(stroke.points.size()) == kStrokeUpdates) stroke.points.clear();
        const QPointF next = strokePoint(int(stroke.points.size()), 0.5);
        stroke.points.push_back({next.x(), next.y()});
        QPainter paint(&canvas);
        paint.setRenderHint(QPainter::SmoothPixmapTransform);
        paint.drawImage(image, preview);
        paint.setRenderHint(QPainter::Antialiasing);
        painter.paint(paint, stroke);
        paint.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

}  // namespace

BENCHMARK(StrokeRevision)->Apply(benchratios::timed);
// Each run paints a whole stroke untimed first: a fixed count keeps the benchmark short.
BENCHMARK(StrokeEnd)->Apply(benchratios::timed)->Iterations(10);
BENCHMARK(StrokeRelease)->Apply(benchratios::timed)->Iterations(10);
BENCHMARK(Floor)->Apply(benchratios::timed);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    cv::setNumThreads(1);
    QApplication app(argc, argv);
    EngineWorkerPool::start(std::nullopt);
    cv::imwrite((folder() / kPhoto).string(), cameraLikePicture(), {cv::IMWRITE_JPEG_QUALITY, 95});
    Studio window;
    studio = &window;
    const int result = benchratios::runAndReport(argc, argv, [&](const benchratios::Recorder& recorder) {
        std::printf("preview size %d, %d finished strokes\n", window.viewer()->inputs().previewSize,
                    kFinishedStrokes);
        benchratios::printRatio(recorder, "a drag's end into the strokes' picture / floor",
                                "StrokeRelease/iterations:10/real_time", "Floor/real_time", "no bound");
        benchratios::printRatio(recorder, "one stroke revision to its paint / floor", "StrokeRevision/real_time",
                                "Floor/real_time", "at most 1.3x");
        benchratios::printRatio(recorder, "a 300-update stroke's last move to its paint / floor",
                                "StrokeEnd/iterations:10/real_time", "Floor/real_time", "at most 1.3x");
    });
    studio = nullptr;
    return result;
}
