/*
 * Answers questions about a studio panel: its names, its icon, whether a divider follows it, and
 * whether a photo carries an edit of its kind. The first four read one table, factsOf; the last,
 * isActiveOn, sends each panel to a test of the photo's values against their neutral ones. Nothing
 * is stored between calls, so names follow the current language and activity follows the photo
 * each time they are asked for.
 */
#include "app/ui/panels/studio_panel.h"

#include <algorithm>
#include <initializer_list>

#include "app/l10n/tr.h"

namespace {

// The names are pointers to English string literals, so the struct can be returned by value and
// the text is translated when a caller asks for it.
struct PanelFacts {
    const char* label;
    const char* shortLabel;
    Icon icon;
    bool dividerAfter;
};

// The switch has no default, which lets a compiler warn when a new panel lacks its case.
PanelFacts factsOf(StudioPanel panel) {
    switch (panel) {
        case StudioPanel::looks: return {"Presets", "Presets", Icon::deployedCode, false};
        case StudioPanel::adjust: return {"Adjust", "Adjust", Icon::tune, false};
        case StudioPanel::colorMatch: return {"AI Color Match", "Color", Icon::palette, false};
        case StudioPanel::portrait: return {"Portrait", "Portrait", Icon::faceRetouchingNatural, false};
        case StudioPanel::eraser: return {"Smart Eraser", "Eraser", Icon::inkEraser, false};
        case StudioPanel::clothing: return {"Clothing Beautify", "Clothing", Icon::apparel, true};
        case StudioPanel::smart: return {"AI Tools", "AI Tools", Icon::autoAwesome, false};
        case StudioPanel::idPhoto: return {"ID Photo", "ID Photo", Icon::badge, false};
        case StudioPanel::liquify: return {"Liquify", "Liquify", Icon::gesture, false};
        case StudioPanel::crop: return {"Crop", "Crop", Icon::crop, true};
        case StudioPanel::history: return {"History", "History", Icon::history, false};
        case StudioPanel::camera: return {"Tethered Capture", "Tether", Icon::photoCamera, false};
        case StudioPanel::booth: return {"Self-portrait Booth", "Booth", Icon::photoCameraFront, false};
    }
    // Reached only by a value that is none of the enumerators.
    return {"", "", Icon::tune, false};
}

// For amounts that start at 0 and only go up; a negative value counts as off.
bool anyAboveZero(std::initializer_list<double> values) {
    return std::any_of(values.begin(), values.end(), [](double value) { return value > 0; });
}

// For values that go both ways from 0: an exposure of -0.3 is an edit here, though anyAboveZero
// would miss it.
bool anyNonZero(std::initializer_list<double> values) {
    return std::any_of(values.begin(), values.end(), [](double value) { return value != 0; });
}

// Grain is tested apart from the two-way values because it counts only above 0.
bool adjustActive(const Adjustments& adjustments) {
    const AdjustmentFields& f = adjustments.fields();
    return anyNonZero({f.exposure, f.contrast, f.highlights, f.shadows, f.temperature, f.tint, f.saturation,
                       f.vibrance, f.vignette}) ||
           adjustments.hasHsl() || f.grain > 0 || adjustments.hasCurves();
}

// A retouch missing from these lists would leave the portrait button without its dot when it is
// the photo's only edit. The hues and the hair saturation count in either direction, so a hairHue
// of -0.2 is enough.
bool portraitActive(const AdjustmentFields& f) {
    return anyAboveZero({f.skinSmooth,   f.blemish,    f.shine,       f.evenTone,   f.eyeBags,   f.foreheadWrinkle,
                         f.eyeWrinkle,   f.nasolabial, f.eyeBrighten, f.faceSlim,   f.teethWhiten, f.eyeWhiten,
                         f.eyeEnlarge,   f.redEye,     f.skinUnify,   f.skinWhiten, f.hairGloss, f.noseSlim,
                         f.cheekPlump,   f.smile,      f.doubleChin,  f.neckLines,  f.lipLines,  f.stubble,
                         f.tattoo,       f.lipstick,   f.blush,       f.irisBright, f.whiteHair, f.catchlight,
                         f.eyebrows,     f.eyeliner,   f.eyeshadow,   f.contour}) ||
           anyNonZero({f.hairHue, f.hairSaturation, f.irisHue}) || f.skinTexture != 0;
}

// Covers the fields that the sky and background controls of SmartToolsPanel write. Brightness and
// saturation may be negative there, so they are tested against 0 both ways; the colour and the
// style are whole numbers with 0 as "unchanged".
bool smartActive(const AdjustmentFields& f) {
    return anyAboveZero({f.bgBlur, f.bgBokeh, f.bgClean, f.bgBalance, f.skyEnhance}) ||
           anyNonZero({f.bgLight, f.bgSaturation}) || f.bgColor != 0 || f.skyStyle != 0;
}

// One departure from the original frame is enough: a flip or a quarter of a degree counts even
// when the crop ratio is still `original`.
bool cropActive(const Adjustments& adjustments) {
    const AdjustmentFields& f = adjustments.fields();
    return f.crop != CropRatio::original || adjustments.hasFrame() || f.rotation != 0 ||
           anyNonZero({f.angle, f.perspectiveV, f.perspectiveH, f.lensDistortion}) || f.flipH || f.flipV;
}

}  // namespace

// Translated at each call, so a widget that keeps the text has to ask again after a language
// change, as RailButton::retranslate does.
QString label(StudioPanel panel) { return l10n::tr(factsOf(panel).label); }

QString shortLabel(StudioPanel panel) { return l10n::tr(factsOf(panel).shortLabel); }

Icon iconOf(StudioPanel panel) { return factsOf(panel).icon; }

bool dividerAfter(StudioPanel panel) { return factsOf(panel).dividerAfter; }

// Most panels are judged by the photo's adjustments, but looks go by the chosen look's id and the
// eraser by the count of pixel changes.
bool isActiveOn(StudioPanel panel, const Photo& photo) {
    const Adjustments& adjustments = photo.adjustments();
    const AdjustmentFields& f = adjustments.fields();
    switch (panel) {
        case StudioPanel::looks: return photo.lookId().has_value();
        case StudioPanel::adjust: return adjustActive(adjustments);
        case StudioPanel::colorMatch: return adjustments.hasColorMatch();
        case StudioPanel::portrait: return portraitActive(f);
        // The library counts each change of the photo's source pixels during the run.
        case StudioPanel::eraser: return photo.revision() >= 1;
        case StudioPanel::clothing: return anyAboveZero({f.clothSmooth, f.clothWrinkle, f.clothBlemish});
        case StudioPanel::smart: return smartActive(f);
        case StudioPanel::liquify: return f.liquify;
        case StudioPanel::crop: return cropActive(adjustments);
        // These four have no test of their own and never report an edit.
        case StudioPanel::idPhoto:
        case StudioPanel::history:
        case StudioPanel::camera:
        case StudioPanel::booth: return false;
    }
    return false;
}
