#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

#include "app/models/erase_stroke.h"

class QPainter;

// Draws eraser strokes where they lie on the photo fitted into `image` (logical pixels): each
// stroke as its own translucent path in the primary colour, so overlaps show denser, and the
// brush's outline under the pointer.
class StrokePainter {
public:
    StrokePainter(QRectF image, QColor primary);

    void paint(QPainter& painter, const EraseStroke& stroke) const;
    // Every stroke in order, oldest first.
    void paint(QPainter& painter, const std::vector<EraseStroke>& strokes) const;
    // A white ring of `radius` (a share of the longer side) at `hover`; nothing when the
    // pointer is away or off the photo.
    void paintBrush(QPainter& painter, std::optional<QPointF> hover, double radius) const;

    // Where the stroke's newest piece (from its second newest point on) paints.
    QRectF lastPieceBounds(const EraseStroke& stroke) const;
    QRectF brushBounds(QPointF hover, double radius) const;

    // A point of the stroke, as a share of the photo's sides, in logical pixels.
    QPointF place(const EraseStroke::Point& point) const;

private:
    double _longerSide() const;
    double _width(const EraseStroke& stroke) const { return stroke.radius * _longerSide() * 2; }

    QRectF image_;
    QColor primary_;
};
