/*
 * Builds the guest screens' text styles from a small row of values each, resolved against the
 * theme found at the widget. Display and title then pass through the skin, which may replace the
 * face.
 */
#include "app/kiosk/kiosk_type.h"

#include "app/kiosk/kiosk_skin.h"
#include "app/ui/theme/font_size.h"
#include "app/ui/theme/studio_theme.h"

namespace {

// The colour is a pointer to a palette member, so a row names a role and gets its value from the
// theme in use.
struct Look {
    QColor StudioColors::*color;
    qreal size;
    int weight;
    qreal lineHeight;  // 0: the font's own
    qreal letterSpacing = 0;
};

// A style in the theme's face (the skin's body face, or the platform's default).
TextStyle styled(const QWidget* widget, const Look& look) {
    const Theme& theme = StudioTheme::of(widget);
    const QFont& themeFont = theme.text.bodyMedium.font;
    TextStyle style;
    // Taken over only when the theme set a family itself; otherwise the font is left unresolved
    // and the platform's default applies.
    if (themeFont.resolveMask() & (QFont::FamilyResolved | QFont::FamiliesResolved))
        style.font.setFamilies(themeFont.families());
    setLogicalPixelSize(style.font, look.size);
    style.font.setWeight(static_cast<QFont::Weight>(look.weight));
    style.font.setLetterSpacing(QFont::AbsoluteSpacing, look.letterSpacing);
    style.color = theme.colors.*look.color;
    style.size = look.size;
    style.lineHeight = look.lineHeight;
    return style;
}

}  // namespace

namespace KioskType {

TextStyle display(const QWidget* widget) {
    // The weight 700 shows only without a display face; with one, the skin sets 900 and a letter
    // spacing of -1.5 at size 60.
    return skinOf(widget).display(styled(widget, {&StudioColors::text, 60, 700, 1.05}));
}

TextStyle title(const QWidget* widget) {
    return skinOf(widget).display(styled(widget, {&StudioColors::text, 38, 700, 1.15}));
}

TextStyle body(const QWidget* widget) { return styled(widget, {&StudioColors::textMuted, 20, 400, 1.4}); }

TextStyle bodyStrong(const QWidget* widget) { return styled(widget, {&StudioColors::text, 18, 600, 1.4}); }

// Here 0 keeps the font's own line height, and 1.4 is the letter spacing.
TextStyle label(const QWidget* widget) { return styled(widget, {&StudioColors::textMuted, 15, 500, 0, 1.4}); }

TextStyle small(const QWidget* widget) { return styled(widget, {&StudioColors::textMuted, 16, 400, 1.35}); }

}  // namespace KioskType
