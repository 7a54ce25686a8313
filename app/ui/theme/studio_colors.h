#pragma once

#include <QColor>

// The fourteen colour roles of every studio and kiosk screen. Screens name a role, never a
// fixed colour; each theme carries one set (the studio's light and dark sets below, or a kiosk
// skin's own).
struct StudioColors {
    QColor background;  // page and app-bar background
    QColor surface;     // dialogs, menus, sheets, cards
    QColor panel;       // containers, text-field and chip fill, outlined buttons
    QColor line;        // outlines, dividers, inactive slider track, borders
    QColor text;        // most text and icons
    QColor textMuted;   // small text, secondary lines, list-tile icons
    QColor accent;      // primary: active slider, progress, focus, floating button, badge
    QColor onAccent;    // text and icons on `accent`
    QColor accentSoft;  // containers, selected chip, progress track
    QColor inverse;     // selected segment, snack bar, strong fill of selected items
    QColor onInverse;   // text on `inverse`
    QColor success;
    QColor warning;
    QColor danger;      // error colour and error texts

    static StudioColors dark();
    static StudioColors light();

    bool operator==(const StudioColors&) const = default;
};
