/*
 * Draws the mark and the wordmark side by side from one shared geometry function. Both the size
 * hint and the painting call it with the widget's current font, so the space asked for and the
 * drawing agree.
 */
#include "app/ui/brand/orvela_lockup.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/ui/brand/ambient_color.h"
#include "app/ui/brand/orvela_mark.h"
#include "app/ui/brand/orvela_wordmark.h"

LockupGeometry orvelaLockupGeometry(const QFont& base, qreal size) {
    const QSizeF word = orvelaWordmarkSize(base, 0.72 * size);
    const qreal height = std::max(size, word.height());
    const QRectF mark(0, (height - size) / 2, size, size);
    // For size 100 the word is 72 high: the mark fills 0 to 100, the word starts at x 122 and y
    // 14, and the total width is 122 plus the word's advance.
    const QRectF wordmark(QPointF(mark.right() + 0.22 * size, (height - word.height()) / 2), word);
    return {mark, wordmark, QSizeF(wordmark.right(), height)};
}

OrvelaLockup::OrvelaLockup(qreal size, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), size_(size), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize OrvelaLockup::sizeHint() const {
    const QSizeF size = orvelaLockupGeometry(font(), size_).size;
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

void OrvelaLockup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const LockupGeometry geometry = orvelaLockupGeometry(font(), size_);
    const QColor color = color_.value_or(ambientTextColor(this).value_or(Qt::black));
    paintOrvelaMark(painter, geometry.mark, color, 1);
    paintOrvelaWordmark(painter, geometry.wordmark.topLeft(), font(), 0.72 * size_, color);
}
