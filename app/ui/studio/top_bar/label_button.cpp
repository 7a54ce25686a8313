/*
 * Measures and paints a flat button by hand: an optional icon, a label, an optional drop-down
 * mark. The size hints and paintEvent share the same constants, so a button laid out at its hint
 * has room for its whole label, and a narrower one elides it.
 */
#include "app/ui/studio/top_bar/label_button.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr qreal kLeadSize = 18;
constexpr qreal kMarkSize = 20;
constexpr int kGap = 6;
constexpr int kPadding = 8;
constexpr int kHeight = 32;

}  // namespace

LabelButton::LabelButton(std::optional<Icon> lead, bool dropDown, QWidget* parent)
    : QAbstractButton(parent), lead_(lead), dropDown_(dropDown) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

// The width of all but the label. The side with the mark gets half the padding: a lead icon alone
// gives 8 + 24 + 8 = 40, a mark alone 8 + 20 + 4 = 32.
int LabelButton::_chromeWidth() const {
    const int lead = lead_ ? int(kLeadSize) + kGap : 0;
    const int mark = dropDown_ ? int(kMarkSize) : 0;
    return kPadding + lead + mark + (dropDown_ ? kPadding / 2 : kPadding);
}

QSize LabelButton::sizeHint() const {
    return {_chromeWidth() + int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))), kHeight};
}

QSize LabelButton::minimumSizeHint() const {
    // Room for the ellipsis alone, so a layout may squeeze the label down to that.
    return {_chromeWidth() + int(std::ceil(QFontMetricsF(font()).horizontalAdvance(QStringLiteral("…")))), kHeight};
}

void LabelButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const StudioColors& colors = StudioTheme::colors(this);
    if (underMouse() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.panel);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    painter.setPen(colors.text);
    qreal x = kPadding;
    if (lead_) {
        painter.setFont(iconFont(kLeadSize));
        painter.drawText(QRectF(x, 0, kLeadSize, height()), Qt::AlignCenter, iconText(*lead_));
        x += kLeadSize + kGap;
    }
    const qreal end = width() - (dropDown_ ? kMarkSize + kPadding / 2.0 : kPadding);
    const QString label = fontMetrics().elidedText(text(), Qt::ElideRight, int(std::max<qreal>(0, end - x)));
    // The lead icon left the icon font on the painter, so the label needs the widget's own font
    // set again.
    painter.setFont(font());
    painter.drawText(QRectF(x, 0, std::max<qreal>(0, end - x), height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    // At width 100 without a lead, x is 8 and end is 76: a 30 wide label puts the mark at 38, and
    // a cut one at 76 at the furthest.
    if (dropDown_) {
        // Right after the label, however wide the button is laid out.
        const qreal mark = std::min(end, x + fontMetrics().horizontalAdvance(label));
        painter.setFont(iconFont(kMarkSize));
        painter.drawText(QRectF(mark, 0, kMarkSize, height()), Qt::AlignCenter, iconText(Icon::arrowDropDown));
    }
}
