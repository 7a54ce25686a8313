/*
 * Turns strokes stored as shares of the photo into painted paths inside the image rectangle given
 * at construction, and works out the areas such painting covers. Points scale with each side
 * through place, radii with the longer side, so a photo fitted differently needs a new painter.
 * The bounds methods repeat the geometry of the paint methods and must grow with them if a pen
 * gets wider.
 */
#include "app/ui/studio/stroke_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

constexpr double kStrokeOpacity = 0.45;
constexpr double kBrushLine = 1.5;
// A stroke of one point is a line this long, so the round cap draws a dot.
constexpr double kDotLength = 0.1;

}  // namespace

StrokePainter::StrokePainter(QRectF image, QColor primary) : image_(image), primary_(primary) {
    primary_.setAlphaF(float(kStrokeOpacity));
}

// One length for both axes keeps the brush round: on an 800 by 600 image a radius of 0.05 is 40 px
// and its stroke 80 px wide.
double StrokePainter::_longerSide() const { return std::max(image_.width(), image_.height()); }

// In an 800 by 600 image at (100, 50), the point (0.5, 0.25) lands at (500, 200).
QPointF StrokePainter::place(const EraseStroke::Point& point) const {
    return {image_.left() + point.x * image_.width(), image_.top() + point.y * image_.height()};
}

// The whole stroke is drawn as a single path, so the translucent colour does not build up where it
// crosses itself.
void StrokePainter::paint(QPainter& painter, const EraseStroke& stroke) const {
    if (stroke.points.empty()) return;
    QPainterPath path(place(stroke.points.front()));
    if (stroke.points.size() == 1) path.lineTo(path.currentPosition() + QPointF(kDotLength, 0));
    for (std::size_t i = 1; i < stroke.points.size(); ++i) path.lineTo(place(stroke.points[i]));
    painter.setPen(QPen(primary_, _width(stroke), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void StrokePainter::paint(QPainter& painter, const std::vector<EraseStroke>& strokes) const {
    for (const EraseStroke& stroke : strokes) paint(painter, stroke);
}

void StrokePainter::paintBrush(QPainter& painter, std::optional<QPointF> hover, double radius) const {
    if (!hover || !image_.contains(*hover)) return;
    const double r = radius * _longerSide();
    painter.setPen(QPen(Qt::white, kBrushLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(*hover, r, r);
}

QRectF StrokePainter::lastPieceBounds(const EraseStroke& stroke) const {
    if (stroke.points.empty()) return {};
    const QPointF to = place(stroke.points.back());
    const QPointF from = stroke.points.size() > 1 ? place(stroke.points[stroke.points.size() - 2]) : to;
    // Half the width on each side, and a pixel for the antialiased edge.
    const double margin = _width(stroke) / 2 + kDotLength + 1;
    // A stroke running left or up gives a negative width or height, so the rectangle is normalized
    // before the margin widens it.
    return QRectF(from, to).normalized().adjusted(-margin, -margin, margin, margin);
}

QRectF StrokePainter::brushBounds(QPointF hover, double radius) const {
    // Leaves room for the outline's pen and a pixel of antialiasing.
    const double r = radius * _longerSide() + kBrushLine + 1;
    return {hover.x() - r, hover.y() - r, 2 * r, 2 * r};
}
