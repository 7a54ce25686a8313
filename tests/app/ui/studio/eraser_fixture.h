#pragma once

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/engine/worker_state.h"
#include "app/ui/panels/studio_rail.h"
#include "app/ui/studio/eraser_controller.h"
#include "app/ui/studio/eraser_overlay.h"
#include "app/ui/studio/photo_viewer.h"
#include "studio_fixture.h"
#include "test_models.h"

// The studio window with the Smart Eraser on photos the test writes, over workers that count
// the previews they render; the eraser's network is the synthetic one when the test starts the
// engine with models, else the workers have none.
class EraserTest : public StudioTest {
protected:
    EraserTest() { startEngine(std::nullopt); }

    // The workers again, with the synthetic networks in a models folder or with none.
    void startEngine(std::optional<std::string> models) {
        delete EngineWorkerPool::current();
        EngineWorkerPool::startWith([previews = previews_, models]() -> EngineWorkerPool::Handler {
            auto state = std::make_shared<WorkerState>(models);
            return [previews, state](const EngineJob& job) {
                if (std::holds_alternative<PreviewJob>(job)) ++*previews;
                return state->handle(job);
            };
        });
    }
    void startEngineWithModels() {
        startEngine(testmodels::writeModels(testsupport::makeTempDir("models"), {640, 480}, {}).string());
    }

    static void settle() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    PhotoPtr select(const std::string& name) {
        library().select(folder / name);
        settle();
        return library().selected();
    }

    void choose(StudioPanel panel) {
        QTest::mouseClick(find<StudioRail>("studio-rail")->buttonFor(panel), Qt::LeftButton);
        settle();
    }

    EraserController& eraser() const { return page->eraser(); }
    PhotoViewer* viewer() const { return page->findChild<PhotoViewer*>(); }
    // The eraser's layer once the viewer knows the preview's size.
    EraserOverlay* overlay() const {
        EraserOverlay* layer = nullptr;
        eventually([&] { return (layer = page->findChild<EraserOverlay*>()) != nullptr; });
        return layer;
    }

    // Opens the eraser on the photo and waits for its layer.
    EraserOverlay* openEraser(const std::string& name) {
        select(name);
        choose(StudioPanel::eraser);
        return overlay();
    }

    // A place on the shown photo, as shares of its width and height (outside 0..1: beside it).
    static QPoint at(const EraserOverlay& layer, QPointF share) {
        const QRectF image = layer.imageRect();
        return QPointF(image.left() + share.x() * image.width(), image.top() + share.y() * image.height()).toPoint();
    }

    static void send(QWidget* widget, QEvent::Type type, QPoint position, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // Presses at the first place, moves through the others and lets go at the last.
    static void drag(EraserOverlay& layer, const std::vector<QPointF>& shares) {
        send(&layer, QEvent::MouseButtonPress, at(layer, shares.front()), Qt::LeftButton);
        for (std::size_t i = 1; i < shares.size(); ++i)
            send(&layer, QEvent::MouseMove, at(layer, shares[i]), Qt::LeftButton);
        send(&layer, QEvent::MouseButtonRelease, at(layer, shares.back()), Qt::NoButton);
    }

    static void hoverAt(EraserOverlay& layer, QPoint position) {
        send(&layer, QEvent::MouseMove, position, Qt::NoButton);
    }

    // The text of the snack bar shown, or none.
    std::optional<QString> snackBar() const {
        const auto bars = page->findChildren<QWidget*>("snack-bar", Qt::FindDirectChildrenOnly);
        if (bars.isEmpty()) return std::nullopt;
        return bars.front()->findChild<QLabel*>()->text();
    }

    int previews() const { return *previews_; }

private:
    // Shared with the workers, which outlive the test's own objects.
    std::shared_ptr<std::atomic<int>> previews_ = std::make_shared<std::atomic<int>>(0);
};
