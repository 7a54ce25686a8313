#include "app/ui/studio/icon_button.h"

#include <QPainter>
#include <cmath>

#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/studio_theme.h"

IconButton::IconButton(Icon icon, qreal iconSize, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), iconSize_(iconSize) {
    setCursor(Qt::PointingHandCursor);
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

void IconButton::setGlyphText(QString text) {
    glyphText_ = std::move(text);
    update();
}

QSize IconButton::sizeHint() const {
    const int side = int(std::ceil(iconSize_)) + 10;
    return {side, side};
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor color = color_.value_or(StudioTheme::colors(this).text);
    if (!isEnabled()) color.setAlphaF(0.38);
    painter.setPen(color);
    if (glyphText_.isEmpty()) {
        painter.setFont(iconFont(iconSize_, filled_));
        painter.drawText(rect(), Qt::AlignCenter, iconText(icon_));
    } else {
        QFont font = painter.font();
        font.setPixelSize(int(iconSize_));
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, glyphText_);
    }
}

QIcon glyphIcon(Icon icon, qreal size, const QColor& color, bool filled) {
    const int side = int(std::ceil(size));
    // Sharp on screens up to twice the logical density.
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(color);
    painter.setFont(iconFont(size, filled));
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, iconText(icon));
    painter.end();
    return QIcon(pixmap);
}
