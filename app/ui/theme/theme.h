#pragma once

#include <QFont>
#include <QPalette>
#include <QString>
#include <optional>

#include "app/kiosk/kiosk_skin.h"
#include "app/ui/theme/studio_colors.h"
#include "app/ui/theme/text_style.h"

enum class Brightness { light, dark };

// The type scale, by Material 3's style names.
struct TextTheme {
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;
};

// Sizes and shapes of the components, in logical pixels.
struct ThemeMetrics {
    qreal radius = 4;             // buttons and text fields
    qreal buttonHeight = 36;      // filled and outlined buttons
    qreal textButtonHeight = 36;  // text buttons, in both sizings
    qreal buttonPadding = 16;     // left and right of a filled button's label
    qreal iconSize = 20;
    qreal sliderTrackHeight = 1.5;
    qreal sliderThumbRadius = 6;
    qreal chipRadius = 2;
    qreal chipPadding = 8;        // left and right
    qreal listTileRadius = 2;
    qreal surfaceRadius = 4;      // dialogs, menus, snack bars, segmented and floating buttons
    qreal sheetRadius = 12;       // a bottom sheet's top corners
    bool sheetDragHandle = false;
    qreal dividerThickness = 1;
    int tooltipDelayMs = 400;
};

// Text styles of single components, derived from the type scale.
struct ComponentText {
    TextStyle buttonLabel;      // filled, outlined and floating buttons
    TextStyle textButtonLabel;  // text buttons
    TextStyle listTileTitle;
    TextStyle snackBarText;
};

// A complete theme, as installed on a screen's top widget (StudioTheme::install).
struct Theme {
    Brightness brightness = Brightness::light;
    bool kiosk = false;
    StudioColors colors;
    TextTheme text;
    ComponentText components;
    ThemeMetrics metrics;
    QPalette palette;
    QString styleSheet;
    // The guest screens' skin, on the themes of a kiosk skin only (kiosk_skin.h: skinOf).
    std::optional<KioskSkin> skin;
};

struct ThemeOptions {
    std::optional<StudioColors> colors = std::nullopt;  // absent: the studio's set for the brightness
    std::optional<QString> fontFamily = std::nullopt;  // absent: the platform's default face
    std::optional<qreal> radius = std::nullopt;  // of buttons and text fields; absent: 4
};

// Every theme of the system: the studio's light and dark themes (kiosk false) and the guest
// pages' larger kiosk sizing (kiosk true). Pure: reads nothing but its arguments.
Theme buildTheme(Brightness brightness, bool kiosk, const ThemeOptions& options = {});
