#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace engine {

// The default font of the interface at `size` pixels of the painter's units, with the weight
// and letter spacing given.
QFont captionFont(double size, int weight, double letterSpacing);

// Lays `text` out left to right, each line centred at exactly the rectangle's width, in at
// most `maxLines` lines (a text that needs more ends its last line in "…"), and paints it at
// the rectangle's left edge, vertically centred.
void paintCaptionText(QPainter& painter, const QString& text, const QRectF& rect, const QFont& font,
                      const QColor& color, int maxLines);

}  // namespace engine
