/*
 * Chooses the unit by size: 14 stays 14 pixels, 13.5 becomes 10.125 points.
 */
#include "app/ui/theme/font_size.h"

#include <cmath>

void setLogicalPixelSize(QFont& font, qreal size) {
    if (size == std::floor(size))
        font.setPixelSize(static_cast<int>(size));
    else
        font.setPointSizeF(size * 72.0 / 96.0);
}
