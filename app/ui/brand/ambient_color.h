#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

#include "app/ui/theme/studio_theme.h"

// The colour a brand picture takes when given none: the default text colour of the theme in
// effect, when one is installed above the widget.
inline std::optional<QColor> ambientTextColor(const QWidget* widget) {
    if (const Theme* theme = StudioTheme::find(widget)) return theme->text.bodyMedium.color;
    return std::nullopt;
}
