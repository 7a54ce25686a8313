#pragma once

#include "app/engine/ai/photo_analysis.h"
#include "app/models/adjustments.h"

// Recipes come from files and faces from a network: before any pixel arithmetic their values
// are brought into ranges where every cast to an integer is defined and every kernel and
// rectangle stays bounded. Inside these ranges the retouch formulas hold as written.
namespace retouch {

// Every retouch amount finite and within -10..10 (a NaN counts as 0), the hair hue reduced
// modulo 360, texture keep as the amounts.
Adjustments boundedAmounts(const Adjustments& adjustments);
// The face with its position and landmarks within -2..3 and its box sizes within 0..3.
Face boundedFace(const Face& face);
// The analysis with every face bounded.
PhotoAnalysis boundedFaces(const PhotoAnalysis& analysis);

}  // namespace retouch
