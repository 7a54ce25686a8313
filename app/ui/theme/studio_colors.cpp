/*
 * Builds the two colour sets as plain values, with nothing shared between calls. Values read as
 * alpha, red, green, blue, and FF in front makes each opaque.
 */
#include "app/ui/theme/studio_colors.h"

// Black on white with grey steps, and its mirror; only the state colours carry hue, each
// tuned per set for contrast.

StudioColors StudioColors::dark() {
    // The initializers must keep the order of the struct's fields, and a role left out would
    // silently become an invalid QColor. Here `surface` is a shade lighter than `background`, and
    // `line` equals `accentSoft`.
    return {
        .background = QColor::fromRgba(0xFF000000),
        .surface = QColor::fromRgba(0xFF0B0B0B),
        .panel = QColor::fromRgba(0xFF1A1A1A),
        .line = QColor::fromRgba(0xFF262626),
        .text = QColor::fromRgba(0xFFF5F5F5),
        .textMuted = QColor::fromRgba(0xFF9B9B9B),
        .accent = QColor::fromRgba(0xFFF5F5F5),
        .onAccent = QColor::fromRgba(0xFF111111),
        .accentSoft = QColor::fromRgba(0xFF262626),
        .inverse = QColor::fromRgba(0xFFF5F5F5),
        .onInverse = QColor::fromRgba(0xFF111111),
        .success = QColor::fromRgba(0xFF5BC489),
        .warning = QColor::fromRgba(0xFFE5A645),
        .danger = QColor::fromRgba(0xFFFF6B61),
    };
}

StudioColors StudioColors::light() {
    // `surface` and `background` are both white here, so only a `line` outline or a `panel` fill
    // can set a card apart from the page.
    return {
        .background = QColor::fromRgba(0xFFFFFFFF),
        .surface = QColor::fromRgba(0xFFFFFFFF),
        .panel = QColor::fromRgba(0xFFF3F3F3),
        .line = QColor::fromRgba(0xFFE8E8E8),
        .text = QColor::fromRgba(0xFF111111),
        .textMuted = QColor::fromRgba(0xFF6E6E6E),
        .accent = QColor::fromRgba(0xFF111111),
        .onAccent = QColor::fromRgba(0xFFFFFFFF),
        .accentSoft = QColor::fromRgba(0xFFEDEDED),
        .inverse = QColor::fromRgba(0xFF111111),
        .onInverse = QColor::fromRgba(0xFFFFFFFF),
        .success = QColor::fromRgba(0xFF2F7D4F),
        .warning = QColor::fromRgba(0xFFA15C07),
        .danger = QColor::fromRgba(0xFFC8352D),
    };
}
