#pragma once

#include <QSizeF>
#include <QString>

// The zoom's arithmetic shared by the canvas, the zoom bar and the keys.
namespace studio_zoom {

// The long edge asked of the renderer for a viewer `area` at device pixel ratio `ratio` and
// zoom `scale`: the on-screen size in steps of 800 pixels, 1800..12000; zooms up to 1.05
// count as fit.
int previewSize(QSizeF area, double ratio, double scale);

// "Fit" while the scale reads 100 %, else the rounded percentage, e.g. "125%".
QString readout(double scale);

}  // namespace studio_zoom
