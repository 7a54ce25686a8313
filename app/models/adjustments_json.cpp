/*
 * Turns the fields of an edit into compact JSON text and reads them back from a JSON object. Both
 * directions walk the table kKeys, where the type of each member pointer selects the handler that
 * writes or reads the value. The Adjustments constructor calls adjustmentsJsonText(), and the
 * result decides equality and hash, so renaming or reordering keys, or changing when one is
 * written, changes the identity of edits. fromJson() fills a set of fields and ends in that same
 * constructor, while toJson() parses the stored text.
 */
#include "app/models/adjustments_json.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <variant>

#include "app/models/json_read.h"
#include "app/models/json_text.h"

namespace {

using Json = nlohmann::ordered_json;
using F = AdjustmentFields;
using Member = std::variant<double F::*, std::int64_t F::*, Argb F::*, bool F::*,
                            std::vector<double> F::*, HslMap F::*, CropRatio F::*,
                            std::string F::*>;

// When a key appears in the text. A key that is left out makes its value invisible to comparison,
// so a condition may only drop values that have no effect.
enum class Written { always, unlessEmpty, withLut, unlessZero };

// Ties a JSON key to its field. The condition must fit the member's type: unlessEmpty needs a list
// of doubles and unlessZero a double, otherwise std::get in isWritten() throws. withLut fits any
// type, since it looks at the LUT path and not at the member itself.
struct Key {
    std::string_view name;
    Member member;
    Written written = Written::always;
};

// The form's keys in the order they are written; reading and writing both walk this list.
constexpr std::array<Key, 85> kKeys = {{
    {"exposure", &F::exposure},
    {"contrast", &F::contrast},
    {"highlights", &F::highlights},
    {"shadows", &F::shadows},
    {"temperature", &F::temperature},
    {"tint", &F::tint},
    {"saturation", &F::saturation},
    {"vibrance", &F::vibrance},
    {"hsl", &F::hsl},
    {"crop", &F::crop},
    {"frame", &F::frame},
    {"faces", &F::faces, Written::unlessEmpty},
    {"rotation", &F::rotation},
    {"flipH", &F::flipH},
    {"flipV", &F::flipV},
    {"skinSmooth", &F::skinSmooth},
    {"eyeBrighten", &F::eyeBrighten},
    {"faceSlim", &F::faceSlim},
    {"clothSmooth", &F::clothSmooth},
    {"bgBlur", &F::bgBlur},
    {"bgLight", &F::bgLight},
    {"bgSaturation", &F::bgSaturation},
    {"bgColor", &F::bgColor},
    {"matchStats", &F::matchStats},
    {"matchStrength", &F::matchStrength},
    {"textureKeep", &F::textureKeep},
    {"blemish", &F::blemish},
    {"shine", &F::shine},
    {"evenTone", &F::evenTone},
    {"eyeBags", &F::eyeBags},
    {"foreheadWrinkle", &F::foreheadWrinkle},
    {"eyeWrinkle", &F::eyeWrinkle},
    {"nasolabial", &F::nasolabial},
    {"clothWrinkle", &F::clothWrinkle},
    {"angle", &F::angle},
    {"liquify", &F::liquify},
    {"teethWhiten", &F::teethWhiten},
    {"eyeWhiten", &F::eyeWhiten},
    {"eyeEnlarge", &F::eyeEnlarge},
    {"redEye", &F::redEye},
    {"skinUnify", &F::skinUnify},
    {"skinWhiten", &F::skinWhiten},
    {"hairHue", &F::hairHue},
    {"hairSaturation", &F::hairSaturation},
    {"hairGloss", &F::hairGloss},
    {"bgClean", &F::bgClean},
    {"bgBalance", &F::bgBalance},
    {"clothBlemish", &F::clothBlemish},
    {"grain", &F::grain},
    {"vignette", &F::vignette},
    {"perspectiveV", &F::perspectiveV},
    {"perspectiveH", &F::perspectiveH},
    {"noseSlim", &F::noseSlim},
    {"cheekPlump", &F::cheekPlump},
    {"smile", &F::smile},
    {"doubleChin", &F::doubleChin},
    {"neckLines", &F::neckLines},
    {"lipLines", &F::lipLines},
    {"stubble", &F::stubble},
    {"tattoo", &F::tattoo},
    {"lipstick", &F::lipstick},
    {"lipstickColor", &F::lipstickColor},
    {"blush", &F::blush},
    {"irisHue", &F::irisHue},
    {"irisBright", &F::irisBright},
    {"whiteHair", &F::whiteHair},
    {"skyEnhance", &F::skyEnhance},
    {"skyStyle", &F::skyStyle},
    {"lensDistortion", &F::lensDistortion},
    {"curveRgb", &F::curveRgb},
    {"curveR", &F::curveR},
    {"curveG", &F::curveG},
    {"curveB", &F::curveB},
    {"skinTexture", &F::skinTexture},
    {"skinTextureAmount", &F::skinTextureAmount},
    {"catchlight", &F::catchlight},
    {"eyebrows", &F::eyebrows},
    {"eyeliner", &F::eyeliner},
    {"eyeshadow", &F::eyeshadow},
    {"eyeshadowColor", &F::eyeshadowColor},
    {"contour", &F::contour},
    {"bgBokeh", &F::bgBokeh},
    {"lut", &F::lut, Written::withLut},
    {"lutAmount", &F::lutAmount, Written::withLut},
    {"clarity", &F::clarity, Written::unlessZero},
}};

// Joins several lambdas into one visitor for std::visit. The using declaration puts their call
// operators into one overload set, so the member pointer's type picks the handler, and a type in
// Member without a handler fails to compile.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Clang before 17 deduces no aggregate's arguments without a guide.
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

bool isWritten(const Key& key, const F& fields) {
    switch (key.written) {
    case Written::always: return true;
    case Written::unlessEmpty:
        return !(fields.*std::get<std::vector<double> F::*>(key.member)).empty();
    // Governs both the path and its amount, so they appear or vanish together. A lutAmount of 0.5
    // with no path is not written: the edit equals one with amount 0, and the 0.5 is lost on a
    // round trip through JSON.
    case Written::withLut: return !fields.lut.empty();
    // -0.0 compares equal to 0.0, so it is left out as well.
    case Written::unlessZero: return fields.*std::get<double F::*>(key.member) != 0.0;
    }
    return true;
}

// Keeps the order and length of the list, including lengths that count as no rectangle or no
// curve; an empty list gives [].
void appendReals(std::string& out, const std::vector<double>& values) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ',';
        appendJsonNumber(out, values[i]);
    }
    out += ']';
}

// The map is sorted by band, so the text doesn't depend on the order in which bands were set. With
// no band left to write, the result is {}.
void appendHsl(std::string& out, const HslMap& hsl) {
    out += '{';
    bool first = true;
    for (const auto& [band, adjust] : hsl) {
        // Makes a band stored as zero equal to a band that is absent, as HslMap promises.
        if (adjust.isZero()) continue;
        if (!first) out += ',';
        // Set only once a band is really written. Testing for the first map entry instead would
        // put a comma at the front whenever that entry is skipped.
        first = false;
        out += '"';
        out += name(band);
        out += "\":{\"h\":";
        appendJsonNumber(out, adjust.hue());
        out += ",\"s\":";
        appendJsonNumber(out, adjust.saturation());
        out += ",\"l\":";
        appendJsonNumber(out, adjust.luminance());
        out += '}';
    }
    out += '}';
}

// Looks up the known bands by the names appendHsl() writes, so unknown keys in the object are
// ignored and the order of the input doesn't matter. Without a bands object the map stays empty.
HslMap readHsl(const Json& object, std::string_view key) {
    HslMap hsl;
    const Json* bands = jsonread::object(object, key);
    if (!bands) return hsl;
    for (const HslBand band : kHslBands) {
        if (const Json* entry = jsonread::present(*bands, name(band))) {
            hsl.emplace(band, HslAdjust::fromJson(*entry));
        }
    }
    return hsl;
}

// Falls back to CropRatio::original in three cases: no value, a value that is not a string, and a
// name that matches no ratio. The string test must come first, because get_ref throws on another
// type.
CropRatio readCrop(const Json& object, std::string_view key) {
    const Json* value = jsonread::present(object, key);
    if (!value || !value->is_string()) return CropRatio::original;
    return cropRatioNamed(value->get_ref<const std::string&>()).value_or(CropRatio::original);
}

// Reads through 64 bits, since 0xFFFFFFFF doesn't fit a signed 32-bit integer, and limits the
// value before narrowing it. So -1 becomes 0 and 4294967296 becomes 0xFFFFFFFF; the cast alone
// would wrap the latter to 0.
Argb readColour(const Json& object, std::string_view key, Argb fallback) {
    const std::int64_t value = jsonread::integer(object, key, fallback);
    return static_cast<Argb>(std::clamp<std::int64_t>(value, 0, 0xFFFFFFFF));
}

}  // namespace

// Writes no spaces or line breaks. Equal fields must give the same text on each call, as the text
// stands for the edit in comparisons.
std::string adjustmentsJsonText(const AdjustmentFields& fields) {
    std::string out;
    // Only saves repeated growth while appending; a longer text is still written in full.
    out.reserve(1536);
    out += '{';
    bool first = true;
    for (const Key& key : kKeys) {
        if (!isWritten(key, fields)) continue;
        if (!first) out += ',';
        first = false;
        out += '"';
        out += key.name;
        out += "\":";
        std::visit(
            Overloaded{
                [&](double F::*m) { appendJsonNumber(out, fields.*m); },
                [&](std::int64_t F::*m) { out += std::to_string(fields.*m); },
                [&](Argb F::*m) { out += std::to_string(fields.*m); },
                [&](bool F::*m) { out += fields.*m ? "true" : "false"; },
                [&](std::vector<double> F::*m) { appendReals(out, fields.*m); },
                [&](HslMap F::*m) { appendHsl(out, fields.*m); },
                [&](CropRatio F::*m) {
                    // The ratio's name goes between the quotes unescaped, so it must contain no
                    // quote or backslash. The string handler below uses the JSON writer instead,
                    // because a file path may contain either.
                    out += '"';
                    out += name(fields.*m);
                    out += '"';
                },
                [&](std::string F::*m) { out += jsonText(Json(fields.*m)); },
            },
            key.member);
    }
    out += '}';
    return out;
}

// Each call parses the text again. Keys that the text leaves out are missing from the object too,
// and ordered_json keeps the others in written order.
nlohmann::ordered_json Adjustments::toJson() const {
    // Parsed back from the identity text, so the object and the text can never disagree.
    return Json::parse(jsonText_);
}

// Walks the table and not the input, so unknown keys are dropped and missing ones still get a
// value. The fields are local until the end, so an exception on the way leaves no half-read edit.
Adjustments Adjustments::fromJson(const nlohmann::ordered_json& object) {
    if (!object.is_object()) throw JsonTypeError("An edit is not a JSON object");
    // Supplies the fallbacks that are not zero, such as 0.5 for textureKeep and the two make-up
    // colours. Flags, lists and text are read without a fallback from here, so a new default of
    // true or a non-empty list would not be picked up.
    const AdjustmentFields defaults;
    AdjustmentFields fields;
    for (const Key& key : kKeys) {
        std::visit(
            Overloaded{
                [&](double F::*m) { fields.*m = jsonread::real(object, key.name, defaults.*m); },
                [&](std::int64_t F::*m) {
                    fields.*m = jsonread::integer(object, key.name, defaults.*m);
                },
                [&](Argb F::*m) { fields.*m = readColour(object, key.name, defaults.*m); },
                [&](bool F::*m) { fields.*m = jsonread::flag(object, key.name); },
                [&](std::vector<double> F::*m) { fields.*m = jsonread::reals(object, key.name); },
                [&](HslMap F::*m) { fields.*m = readHsl(object, key.name); },
                [&](CropRatio F::*m) { fields.*m = readCrop(object, key.name); },
                [&](std::string F::*m) { fields.*m = jsonread::text(object, key.name); },
            },
            key.member);
    }
    // The constructor writes the text afresh from the fields, so key order, spacing and unknown
    // keys of the input have no influence on equality.
    return Adjustments(std::move(fields));
}
