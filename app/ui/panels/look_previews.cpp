/*
 * Builds the adjustments a look's card is rendered with and the text key its preview is cached
 * under, both from the photo's current framing.
 */
#include "app/ui/panels/look_previews.h"

Adjustments lookPreviewRecipe(const Photo& photo, const Preset* look) {
    const AdjustmentFields& framing = photo.adjustments().fields();
    if (!look) return photo.adjustments().geometryOnly();
    // Any crop, frame and rotation held by the look are overridden.
    return look->adjustments().copyWith({.crop = framing.crop, .frame = framing.frame, .rotation = framing.rotation});
}

std::string lookPreviewKey(const Photo& photo, const Preset* look) {
    const AdjustmentFields& framing = photo.adjustments().fields();
    return (look ? look->id().toStdString() : std::string("none")) + "|" + std::string(name(framing.crop)) + "|" +
           std::to_string(framing.rotation) + "|r" + std::to_string(photo.revision());
}
