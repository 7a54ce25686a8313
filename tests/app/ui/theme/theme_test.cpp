#include "app/ui/theme/theme.h"

#include <gtest/gtest.h>

namespace {

// QFont keeps letter spacing in steps of 1/64 pixel.
constexpr qreal spacingStep = 1.0 / 64;

TEST(BuildTheme, TakesTheStudioSetOfItsBrightnessUnlessGivenOne) {
    StudioColors own = StudioColors::light();
    own.accent = QColor(0xFF, 0x00, 0x66);
    struct Case {
        Brightness brightness;
        std::optional<StudioColors> given;
        StudioColors expected;
    };
    for (const Case& c : {Case{Brightness::dark, std::nullopt, StudioColors::dark()},
                          Case{Brightness::light, std::nullopt, StudioColors::light()},
                          Case{Brightness::dark, own, own}, Case{Brightness::light, own, own}}) {
        for (bool kiosk : {false, true}) {
            const Theme theme = buildTheme(c.brightness, kiosk, {.colors = c.given});
            EXPECT_EQ(theme.colors, c.expected);
            EXPECT_EQ(theme.brightness, c.brightness);
        }
    }
}

TEST(BuildTheme, RadiusRoundsButtonsAndTextFieldsOnly) {
    const Theme plain = buildTheme(Brightness::light, false);
    const Theme pill = buildTheme(Brightness::light, false, {.radius = 99});
    EXPECT_EQ(plain.metrics.radius, 4);
    EXPECT_EQ(pill.metrics.radius, 99);
    for (const Theme* theme : {&plain, &pill}) {
        EXPECT_EQ(theme->metrics.surfaceRadius, 4);  // dialogs, menus, snack bars, segments, floating
        EXPECT_EQ(theme->metrics.chipRadius, 2);
    }
}

TEST(BuildTheme, KioskSizingIsLarger) {
    struct Case {
        bool kiosk;
        qreal bodyMedium, headlineSmall, labelLarge, labelSmall, labelSmallSpacing;
        qreal buttonHeight, buttonPadding, iconSize, thumbRadius, listTileRadius;
        int listTileWeight;
    };
    for (const Case& c : {Case{false, 13, 22, 13, 10, 1.2, 36, 16, 20, 6, 2, 500},
                          Case{true, 14, 24, 14, 10.5, 1.4, 46, 24, 22, 7, 0, 400}}) {
        const Theme theme = buildTheme(Brightness::light, c.kiosk);
        SCOPED_TRACE(c.kiosk ? "kiosk" : "studio");
        EXPECT_EQ(theme.text.bodyMedium.size, c.bodyMedium);
        EXPECT_EQ(theme.text.bodyMedium.font.pixelSize(), c.bodyMedium);
        EXPECT_EQ(theme.text.headlineSmall.size, c.headlineSmall);
        EXPECT_EQ(theme.text.labelLarge.size, c.labelLarge);
        EXPECT_EQ(theme.text.labelSmall.size, c.labelSmall);
        EXPECT_NEAR(theme.text.labelSmall.font.letterSpacing(), c.labelSmallSpacing, spacingStep);
        EXPECT_EQ(theme.metrics.buttonHeight, c.buttonHeight);
        EXPECT_EQ(theme.metrics.textButtonHeight, 36);
        EXPECT_EQ(theme.metrics.buttonPadding, c.buttonPadding);
        EXPECT_EQ(theme.metrics.iconSize, c.iconSize);
        EXPECT_EQ(theme.metrics.sliderThumbRadius, c.thumbRadius);
        EXPECT_EQ(theme.metrics.listTileRadius, c.listTileRadius);
        EXPECT_EQ(theme.metrics.sheetDragHandle, c.kiosk);
        EXPECT_EQ(theme.components.listTileTitle.font.weight(), c.listTileWeight);
        EXPECT_EQ(theme.components.buttonLabel.size, c.labelLarge);
    }
}

TEST(BuildTheme, ATenAndAHalfPixelLabelKeepsItsHalf) {
    const QFont font = buildTheme(Brightness::light, true).text.labelSmall.font;
    EXPECT_EQ(font.pixelSize(), -1);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 10.5 * 72 / 96);
}

TEST(BuildTheme, TextStylesTakeTheirWeightSpacingHeightAndColour) {
    const Theme theme = buildTheme(Brightness::dark, false);
    const StudioColors& c = theme.colors;
    struct Case {
        const char* name;
        const TextStyle& style;
        qreal size;
        int weight;
        qreal spacing;
        qreal lineHeight;
        QColor colour;
    };
    const TextTheme& t = theme.text;
    for (const Case& s : {
             Case{"headlineSmall", t.headlineSmall, 22, 500, -0.2, 32.0 / 24, c.text},
             Case{"titleLarge", t.titleLarge, 18, 500, 0, 28.0 / 22, c.text},
             Case{"titleMedium", t.titleMedium, 15, 500, 0.15, 1.5, c.text},
             Case{"titleSmall", t.titleSmall, 13, 500, 0.1, 20.0 / 14, c.text},
             Case{"bodyLarge", t.bodyLarge, 15, 400, 0.5, 1.4, c.text},
             Case{"bodyMedium", t.bodyMedium, 13, 400, 0.25, 1.4, c.text},
             Case{"bodySmall", t.bodySmall, 12, 400, 0.4, 1.4, c.textMuted},
             Case{"labelLarge", t.labelLarge, 13, 500, 0.1, 20.0 / 14, c.text},
             Case{"labelMedium", t.labelMedium, 12, 500, 0.5, 16.0 / 12, c.text},
             Case{"labelSmall", t.labelSmall, 10, 500, 1.2, 16.0 / 11, c.textMuted},
             // Kept from the base scale.
             Case{"displayLarge", t.displayLarge, 57, 400, -0.25, 64.0 / 57, c.text},
             Case{"headlineMedium", t.headlineMedium, 28, 400, 0, 36.0 / 28, c.text},
         }) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.style.size, s.size);
        EXPECT_EQ(s.style.font.weight(), s.weight);
        EXPECT_NEAR(s.style.font.letterSpacing(), s.spacing, spacingStep);
        EXPECT_NEAR(s.style.lineHeight, s.lineHeight, 1e-9);
        EXPECT_EQ(s.style.color, s.colour);
    }
    EXPECT_NEAR(theme.components.buttonLabel.font.letterSpacing(), 0.2, spacingStep);
    EXPECT_NEAR(theme.components.textButtonLabel.font.letterSpacing(), 0, spacingStep);
    EXPECT_EQ(theme.components.snackBarText.size, 14);
    EXPECT_EQ(theme.components.snackBarText.color, c.onInverse);
}

TEST(BuildTheme, AFontFamilyReachesEveryStyle) {
    const Theme theme = buildTheme(Brightness::light, true, {.fontFamily = QStringLiteral("DejaVu Serif")});
    for (const TextStyle* style : {&theme.text.displayLarge, &theme.text.bodySmall, &theme.text.labelSmall,
                                   &theme.components.buttonLabel})
        EXPECT_EQ(style->font.family(), QStringLiteral("DejaVu Serif"));
    const Theme plain = buildTheme(Brightness::light, true);
    EXPECT_FALSE(plain.text.bodyMedium.font.resolveMask() & QFont::FamiliesResolved);
    EXPECT_FALSE(plain.text.bodyMedium.font.resolveMask() & QFont::FamilyResolved);
}

TEST(BuildTheme, MapsQtsPaletteRolesOntoTheColours) {
    const Theme theme = buildTheme(Brightness::dark, false);
    const StudioColors& c = theme.colors;
    const QPalette& p = theme.palette;
    EXPECT_EQ(p.color(QPalette::Highlight), c.accent);
    EXPECT_EQ(p.color(QPalette::HighlightedText), c.onAccent);
    EXPECT_EQ(p.color(QPalette::ToolTipBase), c.inverse);
    EXPECT_EQ(p.color(QPalette::ToolTipText), c.onInverse);
    EXPECT_EQ(p.color(QPalette::Base), c.panel);
    EXPECT_EQ(p.color(QPalette::Window), c.background);
    EXPECT_EQ(p.color(QPalette::WindowText), c.text);
    EXPECT_EQ(p.color(QPalette::PlaceholderText), c.textMuted);
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text), c.textMuted);
}

}  // namespace
