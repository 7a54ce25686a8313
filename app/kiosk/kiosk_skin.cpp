/*
 * Resolves a skin's optional fields into text styles, card decorations and a backdrop gradient.
 * Where a field is empty, the caller's style, the theme's colours or no decoration takes its
 * place. skinOf picks the skin, and wordmarkStyle hands over to display when there is no wordmark
 * face.
 */
#include "app/kiosk/kiosk_skin.h"

#include <algorithm>

#include "app/ui/theme/studio_theme.h"

namespace {

// What the display axes and spacing take for a style that names no size.
constexpr qreal defaultSize = 14;

}  // namespace

TextStyle KioskSkin::display(TextStyle style) const {
    if (!displayFont) return style;
    const qreal size = style.size > 0 ? style.size : defaultSize;
    style.font.setFamily(*displayFont);
    style.font.setWeight(QFont::Black);
    style.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.025 * size);
    // Replaces the axes the style came with, so displayAxes has to be appended afterwards. A size
    // of 200 gives "opsz" 144, a size of 6 gives 9.
    style.axes = {{QStringLiteral("wght"), 900}, {QStringLiteral("opsz"), std::clamp<qreal>(size, 9, 144)}};
    for (auto axis = displayAxes.cbegin(); axis != displayAxes.cend(); ++axis)
        style.axes.push_back({axis.key(), axis.value()});
    return style;
}

TextStyle KioskSkin::wordmarkStyle(TextStyle style) const {
    if (!wordmarkFont) return display(std::move(style));
    style.font.setFamily(*wordmarkFont);
    style.font.setWeight(QFont::Normal);
    return style;
}

CardDecoration KioskSkin::cardDecoration(const StudioColors& colors, std::optional<QColor> fill,
                                         std::optional<qreal> radius) const {
    const QColor edge = ink.value_or(colors.text);
    CardDecoration card{
        .fill = fill.value_or(cardFill.value_or(colors.surface)),
        .radius = radius.value_or(cardRadius),
        .border = std::nullopt,
        .shadow = std::nullopt,
    };
    if (cardBorderWidth > 0) card.border = CardBorder{cardBorderWidth, edge};
    // isNull holds only when both coordinates are zero, so an offset along one axis still casts a
    // shadow.
    if (!liftOffset.isNull()) card.shadow = HardShadow{liftOffset, edge};
    return card;
}

std::optional<QRadialGradient> KioskSkin::backdropDecoration(const QRectF& box) const {
    if (!backdrop) return std::nullopt;
    // A box of 1000 by 600 at the origin puts the centre at (400, 195) and the radius at 750.
    const QPointF centre = box.center() + QPointF(-0.2 * box.width() / 2, -0.35 * box.height() / 2);
    QRadialGradient gradient(centre, 1.25 * std::min(box.width(), box.height()));
    gradient.setColorAt(0, backdropGlow.value_or(*backdrop));
    gradient.setColorAt(1, *backdrop);
    return gradient;
}

const KioskSkin& skinOf(const QWidget* widget) {
    // Static, because callers get a reference that must outlive this call.
    static const KioskSkin fallback;
    const Theme* theme = StudioTheme::find(widget);
    return theme && theme->skin ? *theme->skin : fallback;
}
