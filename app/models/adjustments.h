#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/models/crop_ratio.h"
#include "app/models/curve_channel.h"
#include "app/models/hsl_adjust.h"
#include "app/models/hsl_band.h"

// A band without an entry counts as all zero.
using HslMap = std::map<HslBand, HslAdjust>;
// A 32-bit ARGB colour (0xAARRGGBB).
using Argb = std::uint32_t;

// Every field of an edit, each at the value that leaves the photo unchanged. Build an edit
// from it with designated initialisers: Adjustments({.exposure = 0.3, .crop = CropRatio::r1x1}).
struct AdjustmentFields {
    // Tone and colour; exposure in stops, the others -1...1.
    double exposure = 0.0;
    double contrast = 0.0;
    double highlights = 0.0;
    double shadows = 0.0;
    double temperature = 0.0;
    double tint = 0.0;
    double saturation = 0.0;
    double vibrance = 0.0;
    HslMap hsl{};
    CropRatio crop = CropRatio::original;
    // Free crop rectangle: left, top, width, height as fractions of the straightened image;
    // only exactly 4 values make a rectangle, and a rectangle wins over `crop`.
    std::vector<double> frame{};
    // Centres (x, y, as fractions) of the faces chosen for retouching; empty: every face.
    std::vector<double> faces{};
    // Clockwise quarter turns, taken modulo 4.
    std::int64_t rotation = 0;
    bool flipH = false;
    bool flipV = false;
    double skinSmooth = 0.0;
    double eyeBrighten = 0.0;
    double faceSlim = 0.0;
    double clothSmooth = 0.0;
    double bgBlur = 0.0;
    double bgLight = 0.0;
    double bgSaturation = 0.0;
    // Replaces the background; 0 keeps the photo's own.
    Argb bgColor = 0;
    // Colour-match target: mean and deviation of L*, a*, b*; only exactly 6 values count.
    std::vector<double> matchStats{};
    double matchStrength = 0.0;
    double textureKeep = 0.5;
    double blemish = 0.0;
    double shine = 0.0;
    double evenTone = 0.0;
    double eyeBags = 0.0;
    double foreheadWrinkle = 0.0;
    double eyeWrinkle = 0.0;
    double nasolabial = 0.0;
    double clothWrinkle = 0.0;
    // Straightening, degrees.
    double angle = 0.0;
    // A stored liquify field applies to the photo.
    bool liquify = false;
    double teethWhiten = 0.0;
    double eyeWhiten = 0.0;
    double eyeEnlarge = 0.0;
    double redEye = 0.0;
    double skinUnify = 0.0;
    double skinWhiten = 0.0;
    // Hair hue shift, degrees.
    double hairHue = 0.0;
    double hairSaturation = 0.0;
    double hairGloss = 0.0;
    double bgClean = 0.0;
    double bgBalance = 0.0;
    double clothBlemish = 0.0;
    double grain = 0.0;
    double vignette = 0.0;
    double perspectiveV = 0.0;
    double perspectiveH = 0.0;
    double noseSlim = 0.0;
    double cheekPlump = 0.0;
    double smile = 0.0;
    double doubleChin = 0.0;
    double neckLines = 0.0;
    double lipLines = 0.0;
    double stubble = 0.0;
    double tattoo = 0.0;
    double lipstick = 0.0;
    Argb lipstickColor = 0xFFC2185B;
    double blush = 0.0;
    double irisHue = 0.0;
    double irisBright = 0.0;
    double whiteHair = 0.0;
    double skyEnhance = 0.0;
    // 0 none, 1 clear blue, 2 sunset, 3 dusk, 4 overcast.
    std::int64_t skyStyle = 0;
    double lensDistortion = 0.0;
    // Tone curves: empty, or exactly five output levels for the inputs 0, 0.25, 0.5, 0.75, 1;
    // any other length is kept but counts as no curve.
    std::vector<double> curveRgb{};
    std::vector<double> curveR{};
    std::vector<double> curveG{};
    std::vector<double> curveB{};
    // Skin finish: 0 none, 1 matte, 2 satin, 3 dewy.
    std::int64_t skinTexture = 0;
    double skinTextureAmount = 0.0;
    double catchlight = 0.0;
    double eyebrows = 0.0;
    double eyeliner = 0.0;
    double eyeshadow = 0.0;
    Argb eyeshadowColor = 0xFF8D6E63;
    double contour = 0.0;
    double bgBokeh = 0.0;
    // Path of the look's 3D LUT file (UTF-8); empty: none.
    std::string lut{};
    double lutAmount = 0.0;
    double clarity = 0.0;
};

// Retouch amounts that take effect only above 0.
inline constexpr std::array<double AdjustmentFields::*, 42> kAiAmountsAboveZero = {
    &AdjustmentFields::skinSmooth, &AdjustmentFields::eyeBrighten, &AdjustmentFields::faceSlim,
    &AdjustmentFields::clothSmooth, &AdjustmentFields::bgBlur, &AdjustmentFields::blemish,
    &AdjustmentFields::shine, &AdjustmentFields::evenTone, &AdjustmentFields::eyeBags,
    &AdjustmentFields::foreheadWrinkle, &AdjustmentFields::eyeWrinkle, &AdjustmentFields::nasolabial,
    &AdjustmentFields::clothWrinkle, &AdjustmentFields::teethWhiten, &AdjustmentFields::eyeWhiten,
    &AdjustmentFields::eyeEnlarge, &AdjustmentFields::redEye, &AdjustmentFields::skinUnify,
    &AdjustmentFields::skinWhiten, &AdjustmentFields::hairGloss, &AdjustmentFields::bgClean,
    &AdjustmentFields::bgBalance, &AdjustmentFields::clothBlemish, &AdjustmentFields::noseSlim,
    &AdjustmentFields::cheekPlump, &AdjustmentFields::smile, &AdjustmentFields::doubleChin,
    &AdjustmentFields::neckLines, &AdjustmentFields::lipLines, &AdjustmentFields::stubble,
    &AdjustmentFields::tattoo, &AdjustmentFields::lipstick, &AdjustmentFields::blush,
    &AdjustmentFields::irisBright, &AdjustmentFields::whiteHair, &AdjustmentFields::skyEnhance,
    &AdjustmentFields::catchlight, &AdjustmentFields::eyebrows, &AdjustmentFields::eyeliner,
    &AdjustmentFields::eyeshadow, &AdjustmentFields::contour, &AdjustmentFields::bgBokeh,
};

// Signed retouch amounts: either direction takes effect.
inline constexpr std::array<double AdjustmentFields::*, 5> kAiAmountsNonZero = {
    &AdjustmentFields::bgLight, &AdjustmentFields::bgSaturation, &AdjustmentFields::hairHue,
    &AdjustmentFields::hairSaturation, &AdjustmentFields::irisHue,
};

// The changes of one copyWith: each given value replaces its field. The two make-up colours
// cannot be changed this way; `faceTargets`, `flipHorizontal` and `flipVertical` set
// `faces`, `flipH` and `flipV`.
struct AdjustmentPatch {
    std::optional<double> exposure{};
    std::optional<double> contrast{};
    std::optional<double> highlights{};
    std::optional<double> shadows{};
    std::optional<double> temperature{};
    std::optional<double> tint{};
    std::optional<double> saturation{};
    std::optional<double> vibrance{};
    std::optional<HslMap> hsl{};
    // Given without `frame`, it also clears the free crop rectangle.
    std::optional<CropRatio> crop{};
    std::optional<std::vector<double>> frame{};
    std::optional<std::vector<double>> faceTargets{};
    std::optional<std::int64_t> rotation{};
    std::optional<bool> flipHorizontal{};
    std::optional<bool> flipVertical{};
    std::optional<double> skinSmooth{};
    std::optional<double> eyeBrighten{};
    std::optional<double> faceSlim{};
    std::optional<double> clothSmooth{};
    std::optional<double> bgBlur{};
    std::optional<double> bgLight{};
    std::optional<double> bgSaturation{};
    std::optional<Argb> bgColor{};
    std::optional<std::vector<double>> matchStats{};
    std::optional<double> matchStrength{};
    std::optional<double> textureKeep{};
    std::optional<double> blemish{};
    std::optional<double> shine{};
    std::optional<double> evenTone{};
    std::optional<double> eyeBags{};
    std::optional<double> foreheadWrinkle{};
    std::optional<double> eyeWrinkle{};
    std::optional<double> nasolabial{};
    std::optional<double> clothWrinkle{};
    std::optional<double> angle{};
    std::optional<bool> liquify{};
    std::optional<double> teethWhiten{};
    std::optional<double> eyeWhiten{};
    std::optional<double> eyeEnlarge{};
    std::optional<double> redEye{};
    std::optional<double> skinUnify{};
    std::optional<double> skinWhiten{};
    std::optional<double> hairHue{};
    std::optional<double> hairSaturation{};
    std::optional<double> hairGloss{};
    std::optional<double> bgClean{};
    std::optional<double> bgBalance{};
    std::optional<double> clothBlemish{};
    std::optional<double> grain{};
    std::optional<double> vignette{};
    std::optional<double> perspectiveV{};
    std::optional<double> perspectiveH{};
    std::optional<double> noseSlim{};
    std::optional<double> cheekPlump{};
    std::optional<double> smile{};
    std::optional<double> doubleChin{};
    std::optional<double> neckLines{};
    std::optional<double> lipLines{};
    std::optional<double> stubble{};
    std::optional<double> tattoo{};
    std::optional<double> lipstick{};
    std::optional<double> blush{};
    std::optional<double> irisHue{};
    std::optional<double> irisBright{};
    std::optional<double> whiteHair{};
    std::optional<double> skyEnhance{};
    std::optional<std::int64_t> skyStyle{};
    std::optional<double> lensDistortion{};
    std::optional<std::vector<double>> curveRgb{};
    std::optional<std::vector<double>> curveR{};
    std::optional<std::vector<double>> curveG{};
    std::optional<std::vector<double>> curveB{};
    std::optional<std::int64_t> skinTexture{};
    std::optional<double> skinTextureAmount{};
    std::optional<double> catchlight{};
    std::optional<double> eyebrows{};
    std::optional<double> eyeliner{};
    std::optional<double> eyeshadow{};
    std::optional<double> contour{};
    std::optional<double> bgBokeh{};
    std::optional<std::string> lut{};
    std::optional<double> lutAmount{};
    std::optional<double> clarity{};
};

// The complete non-destructive edit of one photo. Immutable: every change makes a new value.
// Two edits are equal when the compact texts of their JSON forms are equal; the text is made
// once per value, so comparing and hashing stay cheap.
class Adjustments {
public:
    // The identity edit.
    Adjustments();
    explicit Adjustments(AdjustmentFields fields);

    const AdjustmentFields& fields() const { return fields_; }
    const std::vector<double>& curve(CurveChannel channel) const;

    Adjustments copyWith(const AdjustmentPatch& patch) const;
    // The edit at strength t: every amount multiplied by t, unclamped; geometry, lists,
    // colours, choices, the LUT path and textureKeep carried over.
    Adjustments scaled(double t) const;
    // Only the crop and geometry of this edit, on the identity edit.
    Adjustments geometryOnly() const;
    Adjustments withHsl(HslBand band, const HslAdjust& adjust) const;
    // The band's entry, or all zero when it has none.
    HslAdjust hslFor(HslBand band) const;

    bool isIdentity() const;
    // Portrait retouch, background, make-up or sky work: the photo needs face analysis.
    bool hasAi() const;
    bool hasHsl() const;
    bool hasCurves() const;
    bool hasLut() const;
    bool hasFrame() const;
    bool hasColorMatch() const;

    // The JSON form: keys in field order, some only when set.
    nlohmann::ordered_json toJson() const;
    // Missing or null keys read as their defaults; a present value of the wrong JSON type
    // throws JsonTypeError and nothing is returned.
    static Adjustments fromJson(const nlohmann::ordered_json& object);
    // The compact text of the JSON form: the edit's identity (also in stored upload keys).
    const std::string& jsonText() const { return jsonText_; }
    std::size_t hash() const { return hash_; }

    friend bool operator==(const Adjustments& a, const Adjustments& b) {
        return a.hash_ == b.hash_ && a.jsonText_ == b.jsonText_;
    }

private:
    AdjustmentFields fields_;
    std::string jsonText_;
    std::size_t hash_;
};

template <>
struct std::hash<Adjustments> {
    std::size_t operator()(const Adjustments& adjustments) const noexcept {
        return adjustments.hash();
    }
};
