#pragma once

#include <vector>

#include "app/services/looks/preset.h"

// The program's own looks, in the order they are listed. Fixed: never stored or changed.
const std::vector<Preset>& builtInLooks();
