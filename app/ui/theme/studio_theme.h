#pragma once

#include "app/ui/theme/theme.h"

class QWidget;

// Where screens read the theme: the one installed on the nearest ancestor.
namespace StudioTheme {

// Gives `top` and everything under it `theme`: palette, font (body medium), style sheet and
// the proxy style. Installing again replaces the theme (a light/dark switch) in place.
void install(QWidget* top, const Theme& theme);

// The theme installed on `widget` or its nearest ancestor, or none.
const Theme* find(const QWidget* widget);

// The theme in effect at `widget`. A widget outside every installed theme (not yet placed
// in a screen) reads the studio's light theme.
const Theme& of(const QWidget* widget);
const StudioColors& colors(const QWidget* widget);
const TextTheme& text(const QWidget* widget);

// Sets the widget's "variant" property (style_sheet.h lists them) and restyles it.
void setVariant(QWidget* widget, const char* variant);

}  // namespace StudioTheme
