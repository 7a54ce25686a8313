#include "app/ui/brand/orvela_mark.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/ui/brand/ambient_color.h"

namespace {

// The artwork's box in design units.
constexpr QRectF artwork(250, 170, 530, 680);
constexpr QPointF centre(512, 590);
constexpr qreal ringRadius = 209.5;
constexpr qreal ringWidth = 63;  // radii 178 to 241
constexpr qreal holeRadius = 178;
constexpr qreal dotRadius = 70;
constexpr qreal crownStroke = 4;

// Adds to `path` the clockwise (y downwards), shorter circular arc of `radius` from the
// path's current point to `to`.
void arcTo(QPainterPath& path, qreal radius, QPointF to) {
    const QPointF from = path.currentPosition();
    const QPointF half = (from - to) / 2;
    const qreal halfChord2 = QPointF::dotProduct(half, half);
    const qreal offset = std::sqrt(std::max(0.0, radius * radius / halfChord2 - 1));
    // The shorter clockwise arc has its centre to the right of the chord, seen from `from`.
    const QPointF arcCentre = (from + to) / 2 + QPointF(half.y(), -half.x()) * offset;
    auto angleOf = [&](QPointF p) {  // Qt's degrees: counter-clockwise on screen
        return -std::atan2(p.y() - arcCentre.y(), p.x() - arcCentre.x()) * 180 / std::numbers::pi;
    };
    qreal sweep = angleOf(to) - angleOf(from);
    while (sweep > 0) sweep -= 360;  // clockwise on screen is a negative sweep for Qt
    path.arcTo(QRectF(arcCentre.x() - radius, arcCentre.y() - radius, 2 * radius, 2 * radius), angleOf(from),
               sweep);
}

QPainterPath disc(qreal radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// The crown's outline less the ring's hole, so that the crown sits on the ring.
const QPainterPath& crown() {
    static const QPainterPath shape = [] {
        QPainterPath outline(QPointF(380, 395));
        outline.lineTo(383, 205);
        arcTo(outline, 12, QPointF(404, 198));
        outline.lineTo(473, 297);
        outline.lineTo(576, 188);
        arcTo(outline, 12, QPointF(596, 192));
        outline.lineTo(645, 333);
        outline.lineTo(748, 272);
        arcTo(outline, 12, QPointF(765, 286));
        outline.lineTo(715, 458);
        outline.closeSubpath();
        return outline.subtracted(disc(holeRadius));
    }();
    return shape;
}

// Everything but the ring's hole: the crown's stroke would otherwise reach 2 units into it.
const QPainterPath& outsideHole() {
    static const QPainterPath shape = [] {
        QPainterPath all;
        all.addRect(artwork.adjusted(-crownStroke, -crownStroke, crownStroke, crownStroke));
        return all.subtracted(disc(holeRadius));
    }();
    return shape;
}

}  // namespace

qreal orvelaMarkDotRadius(qreal dot) {
    QEasingCurve elastic(QEasingCurve::OutElastic);
    elastic.setPeriod(0.4);
    return std::max(0.0, dotRadius * elastic.valueForProgress(std::clamp(dot, 0.0, 1.0)));
}

void paintOrvelaMark(QPainter& painter, const QRectF& box, const QColor& color, qreal dot) {
    const qreal s = std::min(box.width() / artwork.width(), box.height() / artwork.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.left() + (box.width() - artwork.width() * s) / 2 - artwork.left() * s,
                      box.top() + (box.height() - artwork.height() * s) / 2 - artwork.top() * s);
    painter.scale(s, s);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, ringWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(centre, ringRadius, ringRadius);

    if (dot > 0) {
        const qreal r = orvelaMarkDotRadius(dot);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(centre, r, r);
    }

    painter.setClipPath(outsideHole(), Qt::IntersectClip);
    painter.setPen(QPen(color, crownStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(color);
    painter.drawPath(crown());
    painter.restore();
}

OrvelaMark::OrvelaMark(qreal size, std::optional<QColor> color, qreal dot, QWidget* parent)
    : QWidget(parent), size_(size), color_(std::move(color)), dot_(dot) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OrvelaMark::setDot(qreal dot) {
    if (dot == dot_) return;
    dot_ = dot;
    update();
}

QSize OrvelaMark::sizeHint() const {
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void OrvelaMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintOrvelaMark(painter, rect(), color_.value_or(ambientTextColor(this).value_or(Qt::black)), dot_);
}
