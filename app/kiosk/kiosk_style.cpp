/*
 * Holds the guest's style as a value and the table of beauty controls that connects it to the
 * photo edit. Each control pairs an id, the key of its amount in a style's beauty map, with
 * functions that read and write one field of the edit. The starting style is filled from that
 * table, so a new control brings its own default along.
 */
#include "app/kiosk/kiosk_style.h"

KioskStyle::KioskStyle(QString lookId, double strength, double exposure, double contrast, Beauty beauty)
    : lookId_(std::move(lookId)), strength_(strength), exposure_(exposure), contrast_(contrast),
      beauty_(std::move(beauty)) {}

const KioskStyle& KioskStyle::initial() {
    static const KioskStyle style = [] {
        Beauty beauty;
        for (const KioskBeauty& control : KioskBeauty::all()) beauty[control.id] = control.defaultAmount;
        return KioskStyle(QString(), 1, 0, 0, std::move(beauty));
    }();
    return style;
}

double KioskStyle::beautyOf(const QString& id) const {
    // Looked up with find, as operator[] would insert and cannot run on a const map. A
    // default-made style gives 0 for "skinSmooth", while initial() gives 0.6.
    const auto entry = beauty_.find(id);
    return entry == beauty_.end() ? 0 : entry->second;
}

KioskStyle KioskStyle::copyWith(const Patch& patch) const {
    // A given beauty map replaces the whole map, without merging. A patch holding only
    // "eyeBrighten" drops "skinSmooth", which then reads 0; to change one amount, copy beauty(),
    // edit the copy and pass that.
    return KioskStyle(patch.lookId.value_or(lookId_), patch.strength.value_or(strength_),
                      patch.exposure.value_or(exposure_), patch.contrast.value_or(contrast_),
                      patch.beauty.value_or(beauty_));
}

namespace {

// A control over one retouch amount of the edit.
KioskBeauty control(const char* id, const char* label, double AdjustmentFields::*field,
                    std::optional<double> AdjustmentPatch::*patched, double defaultAmount) {
    return {QString::fromLatin1(id), QString::fromLatin1(label),
            [field](const Adjustments& edit) { return edit.fields().*field; },
            [patched](const Adjustments& edit, double amount) {
                // Only this control's field is set in the patch; the other fields stay empty.
                AdjustmentPatch patch;
                patch.*patched = amount;
                return edit.copyWith(patch);
            },
            defaultAmount};
}

}  // namespace

const std::vector<KioskBeauty>& KioskBeauty::all() {
    // Built on the first call, so initial() can use the table whatever the order of static
    // initialisation.
    static const std::vector<KioskBeauty> controls = {
        control("skinSmooth", "Smooth skin", &AdjustmentFields::skinSmooth, &AdjustmentPatch::skinSmooth, 0.6),
        control("skinWhiten", "Lighten skin", &AdjustmentFields::skinWhiten, &AdjustmentPatch::skinWhiten, 0),
        control("eyeBrighten", "Brighten eyes", &AdjustmentFields::eyeBrighten, &AdjustmentPatch::eyeBrighten, 0),
        control("teethWhiten", "Whiten teeth", &AdjustmentFields::teethWhiten, &AdjustmentPatch::teethWhiten, 0),
    };
    return controls;
}
