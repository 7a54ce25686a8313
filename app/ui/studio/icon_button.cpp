/*
 * Draws one font glyph as a button, and renders the same kind of glyph into a pixmap for widgets
 * that take a QIcon. The setters store a value and schedule a repaint, and painting reads whatever
 * is stored by then. The focus handlers note how focus arrived, which decides whether the ring is
 * drawn.
 */
#include "app/ui/studio/icon_button.h"

#include <QFocusEvent>
#include <QPainter>
#include <cmath>

#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/studio_theme.h"

IconButton::IconButton(Icon icon, qreal iconSize, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), iconSize_(iconSize) {
    setCursor(Qt::PointingHandCursor);
    // Tab and clicks pass the button by unless its owner sets another policy.
    setFocusPolicy(Qt::NoFocus);
}

void IconButton::setIcon(Icon icon) {
    icon_ = icon;
    update();
}

void IconButton::setFilled(bool filled) {
    filled_ = filled;
    update();
}

void IconButton::setColor(std::optional<QColor> color) {
    color_ = std::move(color);
    update();
}

QSize IconButton::sizeHint() const {
    // Rounds a fractional glyph size up, then adds 5 pixels on each side: 17.5 gives 18 + 10 = 28.
    const int side = int(std::ceil(iconSize_)) + 10;
    return {side, side};
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (keyboardFocus_ && hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(StudioTheme::colors(this).accent, 2));
        // The 2-pixel pen is centred on the outline, so an inset of 1 keeps the ring inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
    QColor color = color_.value_or(StudioTheme::colors(this).text);
    // Replaces the colour's own alpha, so a translucent colour is also drawn at 0.38.
    if (!isEnabled()) color.setAlphaF(0.38);
    painter.setPen(color);
    painter.setFont(iconFont(iconSize_, filled_));
    painter.drawText(rect(), Qt::AlignCenter, iconText(icon_));
}

void IconButton::focusInEvent(QFocusEvent* event) {
    keyboardFocus_ = isKeyboardFocus(event->reason());
    QAbstractButton::focusInEvent(event);
}

void IconButton::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

bool isKeyboardFocus(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

QIcon glyphIcon(Icon icon, qreal size, const QColor& color, bool filled) {
    const int side = int(std::ceil(size));
    // Sharp on screens up to twice the logical density.
    QPixmap pixmap(side * 2, side * 2);
    // Set before the painter opens: a size of 20 then has 40 x 40 pixels, painted in 20 x 20
    // coordinates.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(color);
    painter.setFont(iconFont(size, filled));
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, iconText(icon));
    painter.end();
    return QIcon(pixmap);
}
