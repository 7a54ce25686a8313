#pragma once

#include "app/ui/theme/text_style.h"

class QWidget;

// The guest screens' text styles, in the colours of the theme at `widget` and, for display
// and title, the display face of its skin.
namespace KioskType {

TextStyle display(const QWidget* widget);
TextStyle title(const QWidget* widget);
TextStyle body(const QWidget* widget);
TextStyle bodyStrong(const QWidget* widget);
TextStyle label(const QWidget* widget);
TextStyle small(const QWidget* widget);

}  // namespace KioskType
