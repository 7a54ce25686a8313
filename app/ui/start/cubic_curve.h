#pragma once

#include <QEasingCurve>

// The easing curve of the cubic Bézier from (0, 0) through the control points (x1, y1) and
// (x2, y2) to (1, 1), as CSS writes it.
inline QEasingCurve cubicCurve(qreal x1, qreal y1, qreal x2, qreal y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}
