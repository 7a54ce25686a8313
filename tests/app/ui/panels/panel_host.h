#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/models/adjustments.h"
#include "app/ui/panels/editor_for.h"
#include "app/ui/theme/studio_theme.h"

namespace testpanels {

// A themed window holding one panel, and the edits the panel wrote. Like the panels' owner,
// it shows each edit back on the panel unless told not to.
template <typename Panel>
struct PanelHost {
    explicit PanelHost(const Adjustments& start, int width = 320, Brightness brightness = Brightness::light,
                       bool echo = true) {
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(16, 16, 16, 16);
        panel = new Panel(start, [this, echo](Adjustments edit) {
            written.push_back(edit);
            if (echo) panel->setAdjustments(edit);
        }, window.get());
        column->addWidget(panel);
        column->addStretch(1);
        StudioTheme::install(window.get(), buildTheme(brightness, false));
        window->resize(width, window->heightForWidth(width));
        window->show();
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    Panel* panel = nullptr;
    std::vector<Adjustments> written;
};

inline void send(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A left-button drag on `target` from `from` through each of `to`, then released.
inline void drag(QWidget* target, QPointF from, const std::vector<QPointF>& to) {
    send(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
    QPointF last = from;
    for (QPointF at : to) {
        send(target, QEvent::MouseMove, at, Qt::LeftButton);
        last = at;
    }
    send(target, QEvent::MouseButtonRelease, last, Qt::NoButton);
}

inline void doubleClick(QWidget* target, QPointF at) {
    send(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
    send(target, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    send(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// Every control under `top` that Tab reaches.
inline std::vector<QWidget*> tabStops(QWidget* top) {
    std::vector<QWidget*> stops;
    for (QWidget* child : top->findChildren<QWidget*>())
        if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(top)) stops.push_back(child);
    return stops;
}

}  // namespace testpanels
