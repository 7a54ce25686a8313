#pragma once

#include <QColor>
#include <QMap>
#include <QPointF>
#include <QRadialGradient>
#include <QRectF>
#include <QString>
#include <optional>

#include "app/ui/theme/studio_colors.h"
#include "app/ui/theme/text_style.h"

class QWidget;

// The set of guest screens a skin shows. Only `shared` has the booking check.
enum class KioskScreens { shared, velmoor, christmas };

// A skin's decoration kind.
enum class KioskDecor { none };

struct CardBorder {
    qreal width = 0;
    QColor color;
    friend bool operator==(const CardBorder&, const CardBorder&) = default;
};

// A shadow without blur, the card's own shape moved by `offset`.
struct HardShadow {
    QPointF offset;
    QColor color;
    friend bool operator==(const HardShadow&, const HardShadow&) = default;
};

// How a card is painted: its fill, the radius of all four corners, and optionally a border
// and a hard shadow.
struct CardDecoration {
    QColor fill;
    qreal radius = 0;
    std::optional<CardBorder> border;
    std::optional<HardShadow> shadow;
    friend bool operator==(const CardDecoration&, const CardDecoration&) = default;
};

// The visual details of a kiosk skin, carried by the guest screens' theme (Theme::skin).
// Optional fields are none when the skin leaves them to the theme. A default-made skin is the
// one screens use when their theme carries none: the shared screens and flat cards.
struct KioskSkin {
    KioskScreens screenSet = KioskScreens::shared;
    // Buttons and cards stand on a hard shadow; the shooting screen takes the framed layout.
    bool lifted = false;
    std::optional<QColor> backdrop;      // none: no backdrop decoration
    std::optional<QColor> backdropGlow;  // the backdrop's lighter centre
    std::optional<QColor> cardFill;
    std::optional<QColor> ink;  // card borders and the hard shadow
    qreal cardBorderWidth = 0;  // 0: no border
    qreal cardRadius = 4;
    QPointF liftOffset;  // of the hard shadow; zero: no shadow
    std::optional<qreal> controlRadius;
    std::optional<QColor> buttonFill;  // a disabled primary button
    std::optional<QString> displayFont;  // display and title texts
    QMap<QString, qreal> displayAxes;    // extra variable-font axes of the display font
    std::optional<QString> bodyFont;     // every other text
    std::optional<QString> wordmark;     // English, shown through brandText
    std::optional<QString> tagline;      // the line under the wordmark
    std::optional<QString> wordmarkFont;
    std::optional<QColor> gradientStart;  // of the lifted button; else the colours' `line`
    std::optional<QColor> gradientEnd;    // else the colours' `inverse`
    std::optional<QString> studioLabel;   // beside the studio's name on the framed layout
    std::optional<QString> footer;        // of the welcome screen
    std::optional<QString> thanks;
    KioskDecor decor = KioskDecor::none;

    // `style` in the display face: weight 900 and the axes "wght" 900, "opsz" (the style's
    // size, 14 when it has none, within 9..144) and then `displayAxes`, letter spacing -2.5 %
    // of that size. Unchanged without a display face.
    TextStyle display(TextStyle style) const;
    // `style` in the wordmark face at weight 400; without one, display(style).
    TextStyle wordmarkStyle(TextStyle style) const;
    // A card over `colors`; `fill` and `radius` replace the skin's own.
    CardDecoration cardDecoration(const StudioColors& colors, std::optional<QColor> fill = std::nullopt,
                                  std::optional<qreal> radius = std::nullopt) const;
    // The page backdrop for `box`: lighter at 20 % left and 35 % up of the box's half sizes
    // from its centre, fading to the backdrop colour at 1.25 times the box's shorter side.
    // None without a backdrop colour.
    std::optional<QRadialGradient> backdropDecoration(const QRectF& box) const;

    friend bool operator==(const KioskSkin&, const KioskSkin&) = default;
};

// The skin of the nearest theme installed at or above `widget` (StudioTheme::find), or the
// default-made skin when that theme has none or there is no theme.
const KioskSkin& skinOf(const QWidget* widget);
