/*
 * Works out portrait adjustments as plain values: a subject's starting point, or the portrait
 * fields at rest. Both functions return a changed copy and leave their input alone, so storing the
 * result is up to the caller. The four presets set the same eleven fields to fixed amounts, which
 * lets one replace another completely, while retouches outside those fields, such as teeth
 * whitening, carry over. The reset covers many more fields than the presets do.
 */
#include "app/ui/panels/portrait_retouch.h"

// The label is used for more than display: the panel also builds the chip's object name and the
// history step from it. The text is a string literal, so the pointer stays valid for as long as
// the program runs.
const char* englishLabel(Subject subject) {
    switch (subject) {
        case Subject::female: return "Female";
        case Subject::male: return "Male";
        case Subject::child: return "Child";
        case Subject::senior: return "Senior";
    }
    // Reached only by a value outside the listed subjects. With no `default` case, compilers can
    // warn when a new subject is not handled.
    return "";
}

// Amounts are set, not added, so applying the same subject twice gives the same result as once. A
// new preset must give all eleven fields, zeros included, or values from the preset before it
// would remain.
Adjustments apply(Subject subject, const Adjustments& adjustments) {
    switch (subject) {
        // The only preset that takes texture retention below its resting 0.5, and the one that
        // slims the face most.
        case Subject::female:
            return adjustments.copyWith({.skinSmooth = 0.5,
                                         .eyeBrighten = 0.3,
                                         .faceSlim = 0.25,
                                         .textureKeep = 0.45,
                                         .blemish = 0.5,
                                         .shine = 0.3,
                                         .evenTone = 0.25,
                                         .eyeBags = 0.4,
                                         .foreheadWrinkle = 0.2,
                                         .eyeWrinkle = 0.2,
                                         .nasolabial = 0.2});
        // The zero for face slimming matters: going from Female to Male brings it from 0.25 back
        // to 0.
        case Subject::male:
            return adjustments.copyWith({.skinSmooth = 0.25,
                                         .eyeBrighten = 0.2,
                                         .faceSlim = 0.0,
                                         .textureKeep = 0.7,
                                         .blemish = 0.5,
                                         .shine = 0.5,
                                         .evenTone = 0.2,
                                         .eyeBags = 0.35,
                                         .foreheadWrinkle = 0.15,
                                         .eyeWrinkle = 0.15,
                                         .nasolabial = 0.1});
        // The lightest smoothing and the highest texture retention of the four. Face slimming, eye
        // bags and the three wrinkle fields are zeros, so going from Senior to Child takes eye bag
        // removal from 0.5 to 0.
        case Subject::child:
            return adjustments.copyWith({.skinSmooth = 0.15,
                                         .eyeBrighten = 0.15,
                                         .faceSlim = 0.0,
                                         .textureKeep = 0.8,
                                         .blemish = 0.2,
                                         .shine = 0.2,
                                         .evenTone = 0.1,
                                         .eyeBags = 0.0,
                                         .foreheadWrinkle = 0.0,
                                         .eyeWrinkle = 0.0,
                                         .nasolabial = 0.0});
        // The strongest eye bag and wrinkle amounts of the four, while texture retention stays
        // above its resting value.
        case Subject::senior:
            return adjustments.copyWith({.skinSmooth = 0.35,
                                         .eyeBrighten = 0.25,
                                         .faceSlim = 0.1,
                                         .textureKeep = 0.6,
                                         .blemish = 0.4,
                                         .shine = 0.3,
                                         .evenTone = 0.3,
                                         .eyeBags = 0.5,
                                         .foreheadWrinkle = 0.4,
                                         .eyeWrinkle = 0.4,
                                         .nasolabial = 0.35});
    }
    // An unlisted subject changes nothing.
    return adjustments;
}

// Puts back the fields of all the panel's sections, plus some with no control there: the iris
// edits and makeup such as lipstick, blush and eyeliner. Texture retention alone returns to 0.5;
// the others go to 0. A field added to a section must be listed here too, or "Reset all" would
// leave it as it was.
Adjustments resetPortrait(const Adjustments& adjustments) {
    return adjustments.copyWith({.skinSmooth = 0.0,
                                 .eyeBrighten = 0.0,
                                 .faceSlim = 0.0,
                                 .textureKeep = 0.5,
                                 .blemish = 0.0,
                                 .shine = 0.0,
                                 .evenTone = 0.0,
                                 .eyeBags = 0.0,
                                 .foreheadWrinkle = 0.0,
                                 .eyeWrinkle = 0.0,
                                 .nasolabial = 0.0,
                                 .teethWhiten = 0.0,
                                 .eyeWhiten = 0.0,
                                 .eyeEnlarge = 0.0,
                                 .redEye = 0.0,
                                 .skinUnify = 0.0,
                                 .skinWhiten = 0.0,
                                 .hairHue = 0.0,
                                 .hairSaturation = 0.0,
                                 .hairGloss = 0.0,
                                 .noseSlim = 0.0,
                                 .cheekPlump = 0.0,
                                 .smile = 0.0,
                                 .doubleChin = 0.0,
                                 .neckLines = 0.0,
                                 .lipLines = 0.0,
                                 .stubble = 0.0,
                                 .tattoo = 0.0,
                                 .lipstick = 0.0,
                                 .blush = 0.0,
                                 .irisHue = 0.0,
                                 .irisBright = 0.0,
                                 .whiteHair = 0.0,
                                 .skinTexture = 0,
                                 .skinTextureAmount = 0.0,
                                 .catchlight = 0.0,
                                 .eyebrows = 0.0,
                                 .eyeliner = 0.0,
                                 .eyeshadow = 0.0,
                                 .contour = 0.0});
}
