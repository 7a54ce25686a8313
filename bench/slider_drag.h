#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "app/channels/qt_task_poster.h"
#include "app/services/app_controller.h"
#include "app/ui/panels/studio_rail.h"
#include "app/ui/studio/home_page.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/studio_canvas.h"
#include "app/ui/theme/studio_theme.h"
#include "channels/binary_messenger.h"
#include "qt_task.h"

// A slider of a studio panel dragged in the studio window (1440 x 900), for the benchmarks
// that time a drag until the viewer has painted the slider's last value.
namespace sliderdrag {

// The field of the photo's edit the slider moves.
using Field = double (*)(const Adjustments&);

// The viewer's renders the workers have begun, and the field's value in the last of them. The
// benchmark's worker handler calls `begin` for each preview of the viewer's size.
struct Renders {
    std::atomic<int> previewSize{0};
    std::atomic<int> started{0};

    void begin(double value) {
        const std::lock_guard lock(mutex_);
        last_ = value;
        ++started;
    }
    double last() {
        const std::lock_guard lock(mutex_);
        return last_;
    }

private:
    std::mutex mutex_;
    double last_ = 0;
};

inline void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const QPointF local(at);
    QMouseEvent event(type, local, widget->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The studio window over the photos of `folder`, `photo` selected and `panel` open, the slider
// found by `findSlider` held down at its middle.
struct Studio {
    channels::MessageHub hub{qtTaskPoster()};
    AppController controller{hub.appEnd()};
    std::unique_ptr<HomePage> page;
    QSlider* slider = nullptr;
    // The viewer's renders applied so far.
    int applied = 0;

    // `prepare` edits the selected photo before the window opens; `patience` bounds every wait.
    Studio(const std::filesystem::path& folder, const std::filesystem::path& photo, StudioPanel panel,
           const std::function<QSlider*(HomePage&)>& findSlider, Renders& renders, Field field,
           std::chrono::milliseconds patience, const std::function<void(AppController&)>& prepare = nullptr)
        : renders_(renders), field_(field), patience_(patience) {
        testsupport::waitForTask(controller.library().openFolder(folder));
        controller.library().select(folder / photo);
        if (prepare) prepare(controller);
        page = std::make_unique<HomePage>(controller);
        StudioTheme::install(page.get(), buildTheme(Brightness::light, false));
        page->resize(1440, 900);
        page->show();
        QApplication::processEvents();
        QTest::mouseClick(page->findChild<StudioRail*>("studio-rail")->buttonFor(panel), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return viewer() && !viewer()->imageSize().isEmpty(); }, int(patience.count()))) {
            std::fprintf(stderr, "%s was never shown\n", photo.string().c_str());
            std::exit(1);
        }
        renders.previewSize = viewer()->inputs().previewSize;
        const std::function<void(const QByteArray&)> histogram = viewer()->onRendered();
        viewer()->setOnRendered([this, histogram](const QByteArray& bytes) {
            ++applied;
            if (histogram) histogram(bytes);
        });
        slider = findSlider(*page);
        sendMouse(slider, QEvent::MouseButtonPress, at(0.5), Qt::LeftButton);
    }

    PhotoViewer* viewer() const { return page->findChild<StudioCanvas*>()->viewer(); }

    // The point of the slider's groove at `share` of the thumb's travel.
    QPoint at(double share) const {
        QStyleOptionSlider option;
        option.initFrom(slider);
        const int length = slider->style()->pixelMetric(QStyle::PM_SliderLength, &option, slider);
        return {int(length / 2.0 + share * (slider->width() - length)), slider->height() / 2};
    }

    void move(double share) { sendMouse(slider, QEvent::MouseMove, at(share), Qt::LeftButton); }

    // Until the viewer has applied every render begun, the last of the slider's value, shows
    // no render under way, and has painted it.
    void awaitPaint() {
        const double value = field_(controller.library().selected()->adjustments());
        const bool shown = QTest::qWaitFor(
            [&] { return applied == renders_.started && renders_.last() == value && !viewer()->showsProgress(); },
            int(patience_.count()));
        if (!shown) {
            std::fprintf(stderr, "the value %.2f was never shown\n", value);
            std::exit(1);
        }
        viewer()->repaint();
    }

private:
    Renders& renders_;
    Field field_;
    std::chrono::milliseconds patience_;
};

}  // namespace sliderdrag
