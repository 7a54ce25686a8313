/*
 * Works out colour match edits as plain values; storing the result is left to the caller. A match
 * keeps the reference's statistics and not its id, so isMatchedTo recognises a reference by
 * comparing numbers.
 */
#include "app/ui/panels/color_match_edits.h"

#include <cmath>

bool isMatchedTo(const Adjustments& adjustments, const ColorRef& reference) {
    if (!adjustments.hasColorMatch()) return false;
    const std::vector<double>& mine = adjustments.fields().matchStats;
    const std::vector<double>& theirs = reference.stats();
    if (mine.size() != theirs.size()) return false;
    // 0.5 against 0.5000005 still matches; 0.5 against 0.50001 does not.
    for (std::size_t i = 0; i < mine.size(); ++i)
        if (std::abs(mine[i] - theirs[i]) > 1e-6) return false;
    return true;
}

Adjustments matchedTo(const Adjustments& adjustments, const ColorRef& reference) {
    // A photo at strength 0.4 stays at 0.4 when it moves to another reference; an unmatched one
    // starts at 0.85.
    const double strength = adjustments.hasColorMatch() ? adjustments.fields().matchStrength : kDefaultMatchStrength;
    return adjustments.copyWith({.matchStats = reference.stats(), .matchStrength = strength});
}

Adjustments withoutColorMatch(const Adjustments& adjustments) {
    return adjustments.copyWith({.matchStats = std::vector<double>{}, .matchStrength = 0.0});
}

Adjustments referencePreviewRecipe(const Adjustments& adjustments, const ColorRef& reference) {
    return Adjustments({.crop = adjustments.fields().crop,
                        .rotation = adjustments.fields().rotation,
                        .matchStats = reference.stats(),
                        .matchStrength = kDefaultMatchStrength});
}

std::string referencePreviewKey(const ColorRef& reference, const Photo& photo) {
    // Revision 3 gives a key ending in "|r3".
    return reference.id().toStdString() + "|r" + std::to_string(photo.revision());
}
