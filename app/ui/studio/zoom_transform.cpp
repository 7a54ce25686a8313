#include "app/ui/studio/zoom_transform.h"

#include <algorithm>
#include <cmath>

namespace {

double clampedScale(double s) { return std::clamp(s, ZoomTransform::kMinScale, ZoomTransform::kMaxScale); }

// s·p + t with t held where the zoomed area still covers the whole of `size`: no background
// shows at an edge however far the picture is dragged.
QTransform covering(double s, QPointF t, QSizeF size) {
    const double x = std::clamp(t.x(), size.width() * (1 - s), 0.0);
    const double y = std::clamp(t.y(), size.height() * (1 - s), 0.0);
    return QTransform(s, 0, 0, s, x, y);
}

}  // namespace

void ZoomTransform::setValue(const QTransform& value) {
    if (value == value_) return;
    value_ = value;
    emit changed();
}

double ZoomTransform::scaleOf(const QTransform& transform) {
    const double sx = std::hypot(transform.m11(), transform.m12());
    const double sy = std::hypot(transform.m21(), transform.m22());
    return std::max(sx, sy);
}

QTransform ZoomTransform::centred(double s, QSizeF size) {
    s = clampedScale(s);
    return QTransform(s, 0, 0, s, size.width() / 2 * (1 - s), size.height() / 2 * (1 - s));
}

QTransform ZoomTransform::zoomedAt(const QTransform& transform, double factor, QPointF at, QSizeF size) {
    const double s = transform.m11();
    const double next = clampedScale(s * factor);
    // The picture point under `at` stays under it.
    const QPointF p = (at - QPointF(transform.dx(), transform.dy())) / s;
    return covering(next, at - p * next, size);
}

QTransform ZoomTransform::panned(const QTransform& transform, QPointF delta, QSizeF size) {
    return covering(transform.m11(), QPointF(transform.dx(), transform.dy()) + delta, size);
}
