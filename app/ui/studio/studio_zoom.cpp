/*
 * Turns a zoom scale into a render size and a readout text.
 */
#include "app/ui/studio/studio_zoom.h"

#include <algorithm>
#include <cmath>

#include "app/l10n/tr.h"

namespace studio_zoom {

int previewSize(QSizeF area, double ratio, double scale) {
    const double longest = std::max(area.width(), area.height());
    const double f = scale > 1.05 ? scale : 1;
    // An area 1000 wide at ratio 2 and scale 1.5 needs 3000 pixels, which rounds up to 3200.
    const int size = int(std::ceil(longest * ratio * f / 800)) * 800;
    return std::clamp(size, 1800, 12000);
}

QString readout(double scale) {
    const long percent = std::lround(scale * 100);
    if (percent == 100) return l10n::tr("Fit");
    return QString::number(percent) + "%";
}

}  // namespace studio_zoom
