#pragma once

#include <string>

#include "app/models/adjustments.h"
#include "app/models/photo.h"
#include "app/services/looks/color_ref.h"

// What the colour match panel reads from and writes into a photo's edit, apart from its
// widgets.

// The strength a photo gets when it is first matched to a reference.
inline constexpr double kDefaultMatchStrength = 0.85;

// The photo is matched to the reference: same count of statistics, each within 1e-6.
bool isMatchedTo(const Adjustments& adjustments, const ColorRef& reference);
// Matched to the reference; a photo matched before keeps its strength.
Adjustments matchedTo(const Adjustments& adjustments, const ColorRef& reference);
// No colour match: no statistics, strength 0.
Adjustments withoutColorMatch(const Adjustments& adjustments);

// A card's preview: the photo's own pixels in its crop and rotation matched to the reference
// at the default strength, none of its other edits.
Adjustments referencePreviewRecipe(const Adjustments& adjustments, const ColorRef& reference);
// Tells a card's previews apart under the photo's path: made again after the photo's pixels
// change (eraser, liquify).
std::string referencePreviewKey(const ColorRef& reference, const Photo& photo);
