#pragma once

#include <string>

#include "app/models/adjustments.h"
#include "app/models/photo.h"
#include "app/services/looks/preset.h"

// What a look's card renders of the photo: the look at full strength inside the photo's
// framing, or the framing alone for no look ("Original").
Adjustments lookPreviewRecipe(const Photo& photo, const Preset* look);
// The card's key in the thumbnail cache: look, crop, rotation and pixel version, the inputs
// of the recipe that can differ between two asks for the same photo.
std::string lookPreviewKey(const Photo& photo, const Preset* look);
