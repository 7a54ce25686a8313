/*
 * Derives new photo edits from existing ones and answers questions about what an edit contains. A
 * change copies the stored fields, alters the copy and passes it to the constructor that takes
 * AdjustmentFields, which rebuilds the JSON text and its hash, so the three members stay in step.
 * Comparison, and with it isIdentity(), works on that text and not on the fields. The has... tests
 * read the fields directly and decide whether a group of settings has any effect, so an edit can
 * differ from the identity while all of them return false.
 */
#include "app/models/adjustments.h"

#include <algorithm>
#include <array>

#include "app/models/adjustments_json.h"

namespace {

using F = AdjustmentFields;

// The amounts a look's strength multiplies; everything else is carried over by scaled().
constexpr std::array<double F::*, 61> kScaledAmounts = {
    &F::exposure,     &F::contrast,       &F::highlights,      &F::shadows,
    &F::temperature,  &F::tint,           &F::saturation,      &F::vibrance,
    &F::skinSmooth,   &F::eyeBrighten,    &F::faceSlim,        &F::clothSmooth,
    &F::bgBlur,       &F::bgLight,        &F::bgSaturation,    &F::matchStrength,
    &F::blemish,      &F::shine,          &F::evenTone,        &F::eyeBags,
    &F::foreheadWrinkle, &F::eyeWrinkle,  &F::nasolabial,      &F::clothWrinkle,
    &F::teethWhiten,  &F::eyeWhiten,      &F::eyeEnlarge,      &F::redEye,
    &F::skinUnify,    &F::skinWhiten,     &F::hairHue,         &F::hairSaturation,
    &F::hairGloss,    &F::bgClean,        &F::bgBalance,       &F::clothBlemish,
    &F::grain,        &F::vignette,       &F::noseSlim,        &F::cheekPlump,
    &F::smile,        &F::doubleChin,     &F::neckLines,       &F::lipLines,
    &F::stubble,      &F::tattoo,         &F::lipstick,        &F::blush,
    &F::irisHue,      &F::irisBright,     &F::whiteHair,       &F::skinTextureAmount,
    &F::catchlight,   &F::eyebrows,       &F::eyeliner,        &F::eyeshadow,
    &F::contour,      &F::bgBokeh,        &F::lutAmount,       &F::clarity,
    &F::skyEnhance,
};

// A negative amount at strength 0 gives -0.0, which the JSON form writes as such: the look
// would then count as an edit. A scaled amount of zero is always +0.0.
double scaledAmount(double amount, double t) {
    // For example -0.4 * 0.0 is -0.0, which compares equal to 0.0 and is therefore replaced by the
    // positive literal; other products pass through unchanged.
    const double product = amount * t;
    return product == 0.0 ? 0.0 : product;
}

// An empty optional leaves the field alone. A given value overwrites it even when it is 0, false
// or an empty list, which is how a patch resets a setting or clears a list.
template <typename T>
void take(T& field, const std::optional<T>& value) {
    if (value) field = *value;
}

}  // namespace

Adjustments::Adjustments() : Adjustments(AdjustmentFields{}) {}

// The order matters twice: the text is built from fields_, because the parameter has already been
// moved from, and the hash is built from jsonText_. Members are initialised in the order the class
// declares them, so fields_, jsonText_ and hash_ must stay declared in that order.
Adjustments::Adjustments(AdjustmentFields fields)
    : fields_(std::move(fields)),
      jsonText_(adjustmentsJsonText(fields_)),
      hash_(std::hash<std::string>{}(jsonText_)) {}

// The reference points into this edit and dies with it, so don't keep one taken from a temporary
// such as the result of copyWith(). The list may be empty or of any length; hasCurves() checks the
// length.
const std::vector<double>& Adjustments::curve(CurveChannel channel) const {
    switch (channel) {
    case CurveChannel::rgb: return fields_.curveRgb;
    case CurveChannel::r: return fields_.curveR;
    case CurveChannel::g: return fields_.curveG;
    case CurveChannel::b: return fields_.curveB;
    }
    // Reached only by a value outside the four enumerators; it keeps the function from ending
    // without a return.
    return fields_.curveRgb;
}

// Values are stored as given, with no clamping here. An empty patch gives an edit equal to this
// one, though its text and hash are still computed anew.
Adjustments Adjustments::copyWith(const AdjustmentPatch& p) const {
    AdjustmentFields f = fields_;
    take(f.exposure, p.exposure);
    take(f.contrast, p.contrast);
    take(f.highlights, p.highlights);
    take(f.shadows, p.shadows);
    take(f.temperature, p.temperature);
    take(f.tint, p.tint);
    take(f.saturation, p.saturation);
    take(f.vibrance, p.vibrance);
    // The patch's map replaces the whole map and is not merged band by band; withHsl() starts from
    // a copy of the current map for that reason.
    take(f.hsl, p.hsl);
    take(f.crop, p.crop);
    // Taken before the crop rule below, which looks at the patch and not at the result: a patch
    // with both crop and frame keeps its new rectangle, one with crop alone loses the old one.
    take(f.frame, p.frame);
    // Choosing a ratio drops a free crop rectangle, even the same ratio again.
    if (p.crop && !p.frame) f.frame.clear();
    take(f.faces, p.faceTargets);
    take(f.rotation, p.rotation);
    take(f.flipH, p.flipHorizontal);
    take(f.flipV, p.flipVertical);
    take(f.skinSmooth, p.skinSmooth);
    take(f.eyeBrighten, p.eyeBrighten);
    take(f.faceSlim, p.faceSlim);
    take(f.clothSmooth, p.clothSmooth);
    take(f.bgBlur, p.bgBlur);
    take(f.bgLight, p.bgLight);
    take(f.bgSaturation, p.bgSaturation);
    take(f.bgColor, p.bgColor);
    take(f.matchStats, p.matchStats);
    take(f.matchStrength, p.matchStrength);
    take(f.textureKeep, p.textureKeep);
    take(f.blemish, p.blemish);
    take(f.shine, p.shine);
    take(f.evenTone, p.evenTone);
    take(f.eyeBags, p.eyeBags);
    take(f.foreheadWrinkle, p.foreheadWrinkle);
    take(f.eyeWrinkle, p.eyeWrinkle);
    take(f.nasolabial, p.nasolabial);
    take(f.clothWrinkle, p.clothWrinkle);
    take(f.angle, p.angle);
    take(f.liquify, p.liquify);
    take(f.teethWhiten, p.teethWhiten);
    take(f.eyeWhiten, p.eyeWhiten);
    take(f.eyeEnlarge, p.eyeEnlarge);
    take(f.redEye, p.redEye);
    take(f.skinUnify, p.skinUnify);
    take(f.skinWhiten, p.skinWhiten);
    take(f.hairHue, p.hairHue);
    take(f.hairSaturation, p.hairSaturation);
    take(f.hairGloss, p.hairGloss);
    take(f.bgClean, p.bgClean);
    take(f.bgBalance, p.bgBalance);
    take(f.clothBlemish, p.clothBlemish);
    take(f.grain, p.grain);
    take(f.vignette, p.vignette);
    take(f.perspectiveV, p.perspectiveV);
    take(f.perspectiveH, p.perspectiveH);
    take(f.noseSlim, p.noseSlim);
    take(f.cheekPlump, p.cheekPlump);
    take(f.smile, p.smile);
    take(f.doubleChin, p.doubleChin);
    take(f.neckLines, p.neckLines);
    take(f.lipLines, p.lipLines);
    take(f.stubble, p.stubble);
    take(f.tattoo, p.tattoo);
    take(f.lipstick, p.lipstick);
    take(f.blush, p.blush);
    take(f.irisHue, p.irisHue);
    take(f.irisBright, p.irisBright);
    take(f.whiteHair, p.whiteHair);
    take(f.skyEnhance, p.skyEnhance);
    take(f.skyStyle, p.skyStyle);
    take(f.lensDistortion, p.lensDistortion);
    take(f.curveRgb, p.curveRgb);
    take(f.curveR, p.curveR);
    take(f.curveG, p.curveG);
    take(f.curveB, p.curveB);
    take(f.skinTexture, p.skinTexture);
    take(f.skinTextureAmount, p.skinTextureAmount);
    take(f.catchlight, p.catchlight);
    take(f.eyebrows, p.eyebrows);
    take(f.eyeliner, p.eyeliner);
    take(f.eyeshadow, p.eyeshadow);
    take(f.contour, p.contour);
    take(f.bgBokeh, p.bgBokeh);
    take(f.lut, p.lut);
    take(f.lutAmount, p.lutAmount);
    take(f.clarity, p.clarity);
    return Adjustments(std::move(f));
}

// With t = 0.5 an exposure of 0.8 becomes 0.4. Strength 0 need not give the identity: an edit with
// a LUT keeps its path, which is still written to the text, although hasLut() is then false.
Adjustments Adjustments::scaled(double t) const {
    AdjustmentFields f = fields_;
    for (const auto amount : kScaledAmounts) f.*amount = scaledAmount(f.*amount, t);
    // Bands are changed in place and stay in the map even when they become zero. The JSON text
    // skips zero bands, so such entries don't affect equality.
    for (auto& [band, adjust] : f.hsl) {
        adjust = HslAdjust(scaledAmount(adjust.hue(), t), scaledAmount(adjust.saturation(), t),
                           scaledAmount(adjust.luminance(), t));
    }
    return Adjustments(std::move(f));
}

// Fields not named here fall back to their defaults in AdjustmentFields, so textureKeep returns to
// 0.5. A new geometry field must be added to this list to survive, and the designators must follow
// the declaration order of the struct.
Adjustments Adjustments::geometryOnly() const {
    return Adjustments({
        .crop = fields_.crop,
        .frame = fields_.frame,
        .rotation = fields_.rotation,
        .flipH = fields_.flipH,
        .flipV = fields_.flipV,
        .angle = fields_.angle,
        .liquify = fields_.liquify,
        .perspectiveV = fields_.perspectiveV,
        .perspectiveH = fields_.perspectiveH,
        .lensDistortion = fields_.lensDistortion,
    });
}

// Adds the band or replaces its entry and keeps the other bands. Setting a band to zero leaves an
// entry behind, but the result equals an edit without it.
Adjustments Adjustments::withHsl(HslBand band, const HslAdjust& adjust) const {
    HslMap hsl = fields_.hsl;
    hsl[band] = adjust;
    return copyWith({.hsl = std::move(hsl)});
}

HslAdjust Adjustments::hslFor(HslBand band) const {
    // find() is used because operator[] would insert a missing band and cannot be called on a
    // const map.
    const auto entry = fields_.hsl.find(band);
    return entry == fields_.hsl.end() ? HslAdjust() : entry->second;
}

// The reference edit is built once, on first use. Since texts are compared, a lutAmount without a
// LUT path still counts as identity, while a textureKeep other than 0.5 or a frame of three values
// does not.
bool Adjustments::isIdentity() const {
    static const Adjustments identity;
    return *this == identity;
}

// The sign matters by list: smile at -0.2 doesn't count, bgLight at -0.2 does. A skin finish needs
// both a choice and an amount above 0, and the make-up colours alone never count.
bool Adjustments::hasAi() const {
    const auto& f = fields_;
    return std::any_of(kAiAmountsAboveZero.begin(), kAiAmountsAboveZero.end(),
                       [&](auto amount) { return f.*amount > 0.0; }) ||
           std::any_of(kAiAmountsNonZero.begin(), kAiAmountsNonZero.end(),
                       [&](auto amount) { return f.*amount != 0.0; }) ||
           f.bgColor != 0 || f.skyStyle != 0 ||
           (f.skinTexture != 0 && f.skinTextureAmount > 0.0);
}

// Entries that are all zero are ignored, so a map holding only such bands gives the same answer as
// an empty one.
bool Adjustments::hasHsl() const {
    return std::any_of(fields_.hsl.begin(), fields_.hsl.end(),
                       [](const auto& entry) { return !entry.second.isZero(); });
}

bool Adjustments::hasCurves() const {
    constexpr std::size_t kCurveLevels = 5;
    return fields_.curveRgb.size() == kCurveLevels || fields_.curveR.size() == kCurveLevels ||
           fields_.curveG.size() == kCurveLevels || fields_.curveB.size() == kCurveLevels;
}

// Tests only that a path is set, not that the file exists or can be read.
bool Adjustments::hasLut() const { return !fields_.lut.empty() && fields_.lutAmount > 0.0; }

bool Adjustments::hasFrame() const { return fields_.frame.size() == 4; }

// Needs the full statistics and a positive strength; after scaled(0) the six values are still
// there but the answer is false.
bool Adjustments::hasColorMatch() const {
    return fields_.matchStats.size() == 6 && fields_.matchStrength > 0.0;
}
