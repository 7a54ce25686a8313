/*
 * Lets QComboBox paint the whole control first and then draws the arrow over it in the theme's
 * muted text colour.
 */
#include "app/ui/studio/drop_down.h"

#include <QPainter>

#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr qreal kArrowSize = 20;

}  // namespace

void DropDown::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(iconFont(kArrowSize));
    painter.setPen(StudioTheme::colors(this).textMuted);
    // Eight pixels stay free on the right: at 200 x 36 the arrow's box starts at x 172, y 8.
    const QRectF arrow(width() - kArrowSize - 8, (height() - kArrowSize) / 2.0, kArrowSize, kArrowSize);
    painter.drawText(arrow, Qt::AlignCenter, iconText(Icon::expandMore));
}
