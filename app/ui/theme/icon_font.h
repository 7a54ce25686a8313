#pragma once

#include <QFont>

// The bundled icon font (assets/fonts/ beside the executable, loaded on first use) at `size`
// logical pixels: rounded Material Symbols at weight 300 and optical size 20, outlined or
// filled. Draw an icon as the text iconText(Icon) (icons.h) in this font.
QFont iconFont(qreal size, bool filled = false);
