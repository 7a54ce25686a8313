#pragma once

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QTransform>

// The studio's zoom and pan over the fitted photo: screen = s·p + t, with p a point of the
// viewer area at fit. The window, the zoom bar, the keys and the viewer's gestures all change
// this one object; every replacement is announced.
class ZoomTransform : public QObject {
    Q_OBJECT

public:
    static constexpr double kMinScale = 1;
    static constexpr double kMaxScale = 8;

    using QObject::QObject;

    const QTransform& value() const { return value_; }
    // Replaces the transform; announces only a change.
    void setValue(const QTransform& value);
    void reset() { setValue(QTransform()); }

    // The largest scale factor on either axis; 1 at fit.
    double scale() const { return scaleOf(value_); }
    static double scaleOf(const QTransform& transform);

    // A zoom by s (clamped to 1..8) about the centre of an area of `size`.
    static QTransform centred(double s, QSizeF size);
    // `transform` zoomed by `factor` about the screen point `at`, kept covering `size`.
    static QTransform zoomedAt(const QTransform& transform, double factor, QPointF at, QSizeF size);
    // `transform` moved by `delta`, kept covering `size`.
    static QTransform panned(const QTransform& transform, QPointF delta, QSizeF size);

signals:
    void changed();

private:
    QTransform value_;
};
