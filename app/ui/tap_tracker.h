#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <utility>

class QPointingDevice;
class QWidget;

// Counts each tap of the application (mouse or touch, per point) by the label of the control
// under it: its key (object name), else its tooltip or text when that is one of the
// program's own texts, else "unlabeled". It watches the events that reach the windows and
// consumes none. UI thread only.
class TapTracker : public QObject {
    Q_OBJECT
public:
    struct Limits {
        // Logical pixels between press and release.
        qreal maxMove = 18;
        std::chrono::milliseconds maxPress{1000};
    };
    // The role under which an item view's model answers a row's key (a photo's path for the
    // filmstrip).
    static constexpr int keyRole = Qt::UserRole + 0x7A9;

    using Report = std::function<void(const QString&)>;

    // Watches the application from now on, reporting through `Analytics`.
    TapTracker();
    TapTracker(Limits limits, Report report);
    ~TapTracker() override;

    // The label of the control at `position` (in `window`'s coordinates), none when no
    // control there takes taps.
    static std::optional<QString> labelAt(QWidget* window, QPoint position);

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    struct Press {
        QPointF global;
        quint64 timestamp;
    };
    using PointKey = std::pair<const QPointingDevice*, int>;

    void _released(QObject* window, const PointKey& key, QPointF global, quint64 timestamp);

    Limits limits_;
    Report report_;
    std::map<PointKey, Press> presses_;
};
