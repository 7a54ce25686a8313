#pragma once

#include <QFont>

// Sets the font's size in logical pixels. Qt 6 keeps 96 logical pixels per inch and carries
// the screen's scale in the device pixel ratio, so a fractional size (which a pixel size
// cannot hold) is exact as a point size.
void setLogicalPixelSize(QFont& font, qreal size);
