/*
 * Paints a square button by hand from its stored state: first the outline and fill, then the icon
 * glyph. setTurn and setSelected store a value and ask for a repaint, and paintEvent looks up the
 * theme colors afresh each time.
 */
#include "app/ui/panels/outlined_icon_button.h"

#include <QPainter>

#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr qreal kRadius = 4;

}  // namespace

OutlinedIconButton::OutlinedIconButton(Icon icon, qreal iconSize, int side, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), iconSize_(iconSize), side_(side) {
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it; a click leaves no focus outline behind.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(side, side);
}

void OutlinedIconButton::setLabel(const QString& label) {
    // This text does not appear on the button, as paintEvent draws only the glyph.
    setText(label);
    setToolTip(label);
    setAccessibleName(label);
}

void OutlinedIconButton::setTurn(qreal degrees) {
    turn_ = degrees;
    update();
}

void OutlinedIconButton::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

QSize OutlinedIconButton::sizeHint() const { return {side_, side_}; }

void OutlinedIconButton::paintEvent(QPaintEvent*) {
    const StudioColors& colors = StudioTheme::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The half-pixel inset puts the 1-pixel outline on whole pixels: with a side of 32 the box
    // runs from 0.5 to 31.5 and the stroke covers 0 to 32.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(hasFocus() ? colors.accent : colors.line, hasFocus() ? 2 : 1));
    painter.setBrush(selected_ ? colors.accentSoft : Qt::transparent);
    painter.drawRoundedRect(box, kRadius, kRadius);

    QColor color = colors.text;
    if (!isEnabled()) color.setAlphaF(0.38);
    painter.setPen(color);
    // Only the glyph turns, about the button's center; the outline is already drawn.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(turn_);
    painter.translate(-width() / 2.0, -height() / 2.0);
    painter.setFont(iconFont(iconSize_));
    painter.drawText(rect(), Qt::AlignCenter, iconText(icon_));
}
