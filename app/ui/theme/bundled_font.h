#pragma once

#include <QString>

// Adds the font file `fileName` of the program's assets (assets/fonts/ beside the executable)
// to the application's fonts; false, with a warning, when it cannot.
bool addBundledFont(const QString& fileName);
