/*
 * Measures and paints the product name as a single line whose height is exactly the font size.
 * Measuring and painting both derive their font from the same function, so a caller can reserve
 * the measured box and paint from its top left corner. The widget does just that with its own
 * font.
 */
#include "app/ui/brand/orvela_wordmark.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/ui/brand/ambient_color.h"
#include "app/ui/theme/font_size.h"

namespace {

// A brand name: the same in every language.
const QString productName = QStringLiteral("Orvela");

}  // namespace

QFont orvelaWordmarkFont(const QFont& base, qreal size) {
    QFont font = base;
    setLogicalPixelSize(font, size);
    font.setWeight(QFont::ExtraBold);
    // The spacing scales with the size to keep the word's proportions: at size 50 each letter
    // moves 2 pixels closer to the next.
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.04 * size);
    return font;
}

QSizeF orvelaWordmarkSize(const QFont& base, qreal size) {
    return {QFontMetricsF(orvelaWordmarkFont(base, size)).horizontalAdvance(productName), size};
}

void paintOrvelaWordmark(QPainter& painter, QPointF topLeft, const QFont& base, qreal size, const QColor& color) {
    const QFont font = orvelaWordmarkFont(base, size);
    const QFontMetricsF metrics(font);
    // A line height of 1.0 shares the size between ascent and descent in their proportion.
    const qreal baseline = size * metrics.ascent() / (metrics.ascent() + metrics.descent());
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(topLeft + QPointF(0, baseline), productName);
    painter.restore();
}

OrvelaWordmark::OrvelaWordmark(qreal size, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), size_(size), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize OrvelaWordmark::sizeHint() const {
    const QSizeF size = orvelaWordmarkSize(font(), size_);
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

void OrvelaWordmark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor color = color_.value_or(ambientTextColor(this).value_or(palette().color(QPalette::WindowText)));
    paintOrvelaWordmark(painter, QPointF(0, 0), font(), size_, color);
}
