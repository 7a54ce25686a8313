/*
 * Draws an icon as text, looking its colour up at each paint, so the setters only store and
 * schedule a repaint.
 */
#include "app/ui/theme/glyph_label.h"

#include <QPainter>

#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/studio_theme.h"

GlyphLabel::GlyphLabel(Icon icon, qreal size, ColorRole color, bool filled, QWidget* parent)
    : QWidget(parent), icon_(icon), size_(size), color_(color), filled_(filled) {
    // Rounded up so that a fractional size fits: 17.5 gives 18.
    setFixedSize(qCeil(size), qCeil(size));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlyphLabel::setIcon(Icon icon) {
    icon_ = icon;
    update();
}

void GlyphLabel::setColor(ColorRole color) {
    color_ = color;
    update();
}

void GlyphLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(iconFont(size_, filled_));
    // `color_` is a pointer to member, applied to the current colour set.
    painter.setPen(StudioTheme::colors(this).*color_);
    painter.drawText(rect(), Qt::AlignCenter, iconText(icon_));
}
