#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "app/ui/theme/studio_theme.h"

// Pointer input on the panels' controls, sent as the window system would.
namespace panelinput {

// The point of the slider's groove at `share` (0: the left end, 1: the right end) of the
// thumb's travel.
inline QPoint trackPoint(QSlider* slider, double share) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    const int length = slider->style()->pixelMetric(QStyle::PM_SliderLength, &option, slider);
    return {int(length / 2.0 + share * (slider->width() - length)), slider->height() / 2};
}

inline void send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const QPointF local(at);
    QMouseEvent event(type, local, widget->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget* widget, QPoint at) { send(widget, QEvent::MouseButtonPress, at, Qt::LeftButton); }
inline void moveHeld(QWidget* widget, QPoint at) { send(widget, QEvent::MouseMove, at, Qt::LeftButton); }
inline void release(QWidget* widget, QPoint at) { send(widget, QEvent::MouseButtonRelease, at, Qt::NoButton); }
inline void doubleClick(QWidget* widget, QPoint at) {
    press(widget, at);
    release(widget, at);
    send(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    release(widget, at);
}

// A drag of the thumb from `from` through each share of `through`.
inline void drag(QSlider* slider, double from, std::initializer_list<double> through) {
    press(slider, trackPoint(slider, from));
    double last = from;
    for (double share : through) {
        moveHeld(slider, trackPoint(slider, share));
        last = share;
    }
    release(slider, trackPoint(slider, last));
}

}  // namespace panelinput

// A window in the studio's theme holding one control at the panels' width.
class ThemedHost {
public:
    explicit ThemedHost(Brightness brightness = Brightness::light) : window_(std::make_unique<QWidget>()) {
        column_ = new QVBoxLayout(window_.get());
        column_->setContentsMargins(16, 8, 16, 8);
        StudioTheme::install(window_.get(), buildTheme(brightness, false));
    }

    template <typename T>
    T* hold(T* widget, int width = 340) {
        column_->addWidget(widget);
        column_->addStretch(1);
        window_->resize(width, window_->sizeHint().height());
        window_->show();
        QApplication::processEvents();
        return widget;
    }
    QWidget& window() { return *window_; }

private:
    std::unique_ptr<QWidget> window_;
    QVBoxLayout* column_;
};
