#pragma once

#include <QString>

struct Theme;

// The theme's style sheet: colours, borders, corners and paddings of the widgets a style
// sheet can shape. Fonts (letter spacing), the slider, switches and the tool-tip delay are
// the proxy style's (studio_style.h).
//
// Widgets take a component's look through the property "variant":
//   QPushButton  (none): outlined; "filled"; "tonal"; "text"; "floating"
//   QProgressBar "line" (a thin bar on its track)
//   QToolButton  "chip" (checkable; selected = checked); "segment" with "segment" =
//                "first", "middle", "last" or "only" for the corners
//   QCheckBox    "switch" (drawn by the proxy style)
//   QWidget      "sheet" (bottom sheet), "snackbar"; QLabel "badge"; QFrame "card" (a bordered box
//                on the surface colour)
// A plain QWidget painting a "sheet" or "snackbar" background needs Qt::WA_StyledBackground.
// After changing a widget's variant, call StudioTheme::setVariant, which repolishes it.
QString studioStyleSheet(const Theme& theme);
