/*
 * Builds a complete Theme from a brightness, a sizing and optional overrides. The colours are
 * settled first, since the type scale, the component styles, the palette and the style sheet all
 * draw on them. The text styles start from a base scale and are then adjusted by small with...
 * helpers, which take a style by value and return the changed copy, so one style can be derived
 * from another without altering it. The style sheet comes last because it reads the finished
 * colours and metrics.
 */
#include "app/ui/theme/theme.h"

#include "app/ui/theme/font_size.h"
#include "app/ui/theme/style_sheet.h"

namespace {

// Material 3's base type scale: size, line height (logical pixels), weight, letter spacing.
struct BaseStyle {
    qreal size, lineHeight;
    int weight;
    qreal letterSpacing;
};

// Sets the size in the font and in the style's own field together, so the two cannot drift apart.
// The line height is a multiple and stays as it was, so the line's pixel height scales with the
// size.
TextStyle withSize(TextStyle style, qreal size) {
    setLogicalPixelSize(style.font, size);
    style.size = size;
    return style;
}

// The cast lets a plain number on Qt 6's weight scale, such as 500, stand in for the enum. The
// style's variable-font axes are left alone.
TextStyle withWeight(TextStyle style, int weight) {
    style.font.setWeight(static_cast<QFont::Weight>(weight));
    return style;
}

// The spacing is in pixels, not a percentage, so it does not follow a later change of size; a
// negative value draws the letters closer together.
TextStyle withLetterSpacing(TextStyle style, qreal spacing) {
    style.font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return style;
}

TextStyle withLineHeight(TextStyle style, qreal lineHeight) {
    style.lineHeight = lineHeight;
    return style;
}

TextStyle withColor(TextStyle style, const QColor& color) {
    style.color = color;
    return style;
}

// Without a family the font keeps the application's default face.
TextStyle baseStyle(const std::optional<QString>& family, const BaseStyle& base, const QColor& color) {
    TextStyle style;
    if (family) style.font.setFamily(*family);
    // Turns the scale's pixel line height into a multiple of the size: 20 over 14 is about 1.43.
    style.lineHeight = base.lineHeight / base.size;
    style.color = color;
    return withLetterSpacing(withWeight(withSize(style, base.size), base.weight), base.letterSpacing);
}

// Lays down the whole base scale, then overrides the styles that differ. The display styles and
// the two larger headlines keep their base values.
TextTheme textTheme(const StudioColors& c, bool kiosk, const std::optional<QString>& family) {
    // Every base style is in the on-surface colour, `text`.
    auto base = [&](BaseStyle b) { return baseStyle(family, b, c.text); };
    TextTheme t{
        .displayLarge = base({57, 64, 400, -0.25}),
        .displayMedium = base({45, 52, 400, 0}),
        .displaySmall = base({36, 44, 400, 0}),
        .headlineLarge = base({32, 40, 400, 0}),
        .headlineMedium = base({28, 36, 400, 0}),
        .headlineSmall = base({24, 32, 400, 0}),
        .titleLarge = base({22, 28, 400, 0}),
        .titleMedium = base({16, 24, 500, 0.15}),
        .titleSmall = base({14, 20, 500, 0.1}),
        .bodyLarge = base({16, 24, 400, 0.5}),
        .bodyMedium = base({14, 20, 400, 0.25}),
        .bodySmall = base({12, 16, 400, 0.4}),
        .labelLarge = base({14, 20, 500, 0.1}),
        .labelMedium = base({12, 16, 500, 0.5}),
        .labelSmall = base({11, 16, 500, 0.5}),
    };
    t.headlineSmall = withLetterSpacing(withWeight(withSize(t.headlineSmall, kiosk ? 24 : 22), 500), -0.2);
    // Only the named properties change: the line height stays at 28 / 22, about 1.27, which at
    // size 18 makes a line of about 22.9 pixels.
    t.titleLarge = withLetterSpacing(withWeight(withSize(t.titleLarge, 18), 500), 0);
    t.titleMedium = withWeight(withSize(t.titleMedium, 15), 500);
    t.titleSmall = withWeight(withSize(t.titleSmall, 13), 500);
    t.bodyLarge = withLineHeight(withSize(t.bodyLarge, 15), 1.4);
    // StudioTheme::install makes this style's font the default of the whole screen. The multiple
    // is replaced here, so a line is 13 * 1.4 = 18.2 pixels high, or 19.6 in the kiosk sizing.
    t.bodyMedium = withLineHeight(withSize(t.bodyMedium, kiosk ? 14 : 13), 1.4);
    t.bodySmall = withColor(withLineHeight(withSize(t.bodySmall, 12), 1.4), c.textMuted);
    t.labelLarge = withWeight(withSize(t.labelLarge, kiosk ? 14 : 13), 500);
    t.labelMedium = withWeight(withSize(t.labelMedium, 12), 500);
    t.labelSmall = withColor(
        withLetterSpacing(withWeight(withSize(t.labelSmall, kiosk ? 10.5 : 10), 500), kiosk ? 1.4 : 1.2),
        c.textMuted);
    return t;
}

// Expects the adjusted scale, not the base one. The button label ends up as labelLarge with wider
// letter spacing, 0.2 in place of 0.1.
ComponentText componentText(const TextTheme& t, const StudioColors& c, bool kiosk) {
    const TextStyle button = withLetterSpacing(withWeight(withSize(t.labelLarge, kiosk ? 14 : 13), 500), 0.2);
    return {
        .buttonLabel = button,
        .textButtonLabel = withLetterSpacing(button, 0),
        .listTileTitle = withWeight(t.bodyMedium, kiosk ? 400 : 500),
        .snackBarText = withColor(withSize(t.bodyMedium, 14), c.onInverse),
    };
}

// Sets what depends on the sizing or the caller; the other fields keep the defaults of
// ThemeMetrics. A radius of 0 counts as given and yields square corners, and a large one is stored
// uncapped.
ThemeMetrics metrics(bool kiosk, std::optional<qreal> radius) {
    ThemeMetrics m;
    m.radius = radius.value_or(4);
    m.buttonHeight = kiosk ? 46 : 36;
    m.buttonPadding = kiosk ? 24 : 16;
    m.iconSize = kiosk ? 22 : 20;
    m.sliderThumbRadius = kiosk ? 7 : 6;
    m.listTileRadius = kiosk ? 0 : 2;
    m.sheetDragHandle = kiosk;
    return m;
}

// Qt's roles as the widgets use them: Window = background, Base = panel (text fields, lists),
// Highlight = accent, tool tips on `inverse`; disabled text in `textMuted`.
QPalette palette(const StudioColors& c) {
    QPalette p;
    p.setColor(QPalette::Window, c.background);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, c.panel);
    p.setColor(QPalette::AlternateBase, c.surface);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::PlaceholderText, c.textMuted);
    p.setColor(QPalette::Button, c.panel);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::BrightText, c.danger);
    p.setColor(QPalette::Highlight, c.accent);
    p.setColor(QPalette::HighlightedText, c.onAccent);
    p.setColor(QPalette::ToolTipBase, c.inverse);
    p.setColor(QPalette::ToolTipText, c.onInverse);
    p.setColor(QPalette::Link, c.accent);
    p.setColor(QPalette::LinkVisited, c.accent);
    for (auto role : {QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow})
        p.setColor(role, c.line);
    // setColor without a group writes the active, inactive and disabled groups alike, so the muted
    // disabled text has to be set after the general colours or they would overwrite it.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.textMuted);
    return p;
}

}  // namespace

Theme buildTheme(Brightness brightness, bool kiosk, const ThemeOptions& options) {
    Theme theme;
    theme.brightness = brightness;
    theme.kiosk = kiosk;
    // Colours given by the caller replace the set for either brightness; theme.brightness still
    // records what was asked for.
    theme.colors = options.colors.value_or(brightness == Brightness::dark ? StudioColors::dark()
                                                                          : StudioColors::light());
    theme.text = textTheme(theme.colors, kiosk, options.fontFamily);
    theme.components = componentText(theme.text, theme.colors, kiosk);
    theme.metrics = metrics(kiosk, options.radius);
    theme.palette = palette(theme.colors);
    theme.styleSheet = studioStyleSheet(theme);
    return theme;
}
