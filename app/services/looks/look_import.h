#pragma once

#include <QStringList>
#include <vector>

#include "app/services/looks/preset.h"

// What converting outside presets and .cube files into looks gave.
struct LookImport {
    // The new looks, in the order of the chosen files.
    std::vector<Preset> imported;
    // The kinds of settings the files held that no look carries (English display texts), each once.
    QStringList ignored;
    // The file names of the chosen files that could not be converted, in order.
    QStringList failed;
};
