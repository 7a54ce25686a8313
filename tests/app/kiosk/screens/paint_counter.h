/*
 * Counts paint events per watched object through a Qt event filter, so a test can tell how often a
 * widget was repainted.
 */
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <map>

// Counts the paints of the widgets it watches.
class PaintCounter : public QObject {
public:
    void watch(QWidget* widget) { widget->installEventFilter(this); }
    int of(QObject* widget) const {
        const auto found = counts_.find(widget);
        return found == counts_.end() ? 0 : found->second;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++counts_[watched];
        // False lets the event go on, so the watched widget still paints.
        return false;
    }

private:
    std::map<QObject*, int> counts_;
};
