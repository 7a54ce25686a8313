/*
 * Turns an event's setup into JSON and back, derives from it what the booth offers, and makes
 * changed copies. toJson writes the fields, with the frame list going through choiceJson; fromJson
 * starts from default fields and reads the same keys back, the list through choiceOf. A new field
 * therefore has to be added to both, under one key. An existing setup isn't altered: _copy patches
 * a copy of the fields and builds a new value from it.
 */
#include "app/kiosk/event/event_setup.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "app/models/json_read.h"

namespace {

using Json = nlohmann::ordered_json;

QString textOf(const std::string& text) { return QString::fromStdString(text); }

// Any number, truncated and kept within [low, high].
std::int64_t integerWithin(const Json& json, std::string_view key, std::int64_t fallback, std::int64_t low,
                           std::int64_t high) {
    // The limits let callers cast to a narrower type without wrapping: a stored textColor of -1
    // becomes 0, not 0xFFFFFFFF.
    return std::clamp(jsonread::integer(json, key, fallback), low, high);
}

// Two shapes, told apart by their keys, and choiceOf has to know both. A choice without a slot
// frame always has a built-in style, so the dereference holds. A null layout leaves the layout
// open.
Json choiceJson(const FrameChoice& choice) {
    if (choice.slot()) return Json{{"slot", choice.slot()->toJson()}};
    return Json{{"builtIn", std::string(choice.builtIn()->id)},
                {"layout", choice.layout() ? Json(std::string(choice.layout()->name())) : Json(nullptr)}};
}

// None for an element of no known form; a "builtIn" of the wrong type fails the read.
std::optional<FrameChoice> choiceOf(const Json& element) {
    if (!element.is_object()) return std::nullopt;
    // An object under "slot" decides the form; anything else there falls through to the built-in
    // reading.
    if (const auto slot = element.find("slot"); slot != element.end() && slot->is_object())
        return FrameChoice::ofSlot(SlotFrame::fromJson(nlohmann::json(*slot)));
    const std::optional<std::string> id = jsonread::optionalText(element, "builtIn");
    const std::optional<BoothFrameStyle> style = id ? BoothFrameStyle::byId(*id) : std::nullopt;
    if (!style) return std::nullopt;
    // A layout that is missing, null or not a string doesn't drop the choice, it only leaves the
    // style without a fixed layout.
    const auto layout = element.find("layout");
    const bool named = layout != element.end() && layout->is_string();
    return FrameChoice::ofBuiltIn(*style, named ? StripLayout::named(layout->get<std::string>()) : std::nullopt);
}

// No list gives an empty vector, which choices() later replaces with the current frame. A value
// that is no array throws, whereas a single unknown element is skipped and the rest keep their
// order.
std::vector<FrameChoice> framesOf(const Json& json) {
    const Json* frames = jsonread::present(json, "frames");
    if (!frames) return {};
    if (!frames->is_array()) throw JsonTypeError("\"frames\" is not an array");
    std::vector<FrameChoice> choices;
    for (const Json& element : *frames)
        if (std::optional<FrameChoice> choice = choiceOf(element)) choices.push_back(std::move(*choice));
    return choices;
}

KioskStyle::Beauty beautyOf(const Json& json) {
    KioskStyle::Beauty beauty;
    for (const auto& [name, amount] : jsonread::objectOrEmpty(json, "beauty").items())
        if (amount.is_number()) beauty[textOf(name)] = amount.get<double>();
    return beauty;
}

}  // namespace

FrameChoice EventSetup::current() const {
    return f_.slotFrame ? FrameChoice::ofSlot(*f_.slotFrame) : FrameChoice::ofBuiltIn(f_.frame);
}

// Never empty, so callers can count on at least one frame.
std::vector<FrameChoice> EventSetup::choices() const {
    if (!f_.frames.empty()) return f_.frames;
    return {current()};
}

std::optional<FrameText> EventSetup::frameText() const {
    // Trimming serves the test only: a caption of spaces gives none, while " Hi " is passed on
    // with its spaces.
    if (f_.caption.trimmed().isEmpty()) return std::nullopt;
    return FrameText{.text = f_.caption, .top = f_.textTop, .color = f_.textColor, .size = f_.textSize};
}

KioskStyle EventSetup::style() const {
    return KioskStyle(f_.lookId, f_.lookStrength, f_.exposure, f_.contrast, f_.beauty);
}

EventSetup EventSetup::_copy(const Patch& patch) const {
    Fields fields = f_;
    // A slot frame in the patch counts only together with a frame. That is how
    // EventController::chooseFrame clears an old slot frame: it always passes a frame, and an
    // empty slotFrame then overwrites the old one.
    if (patch.frame) {
        fields.frame = *patch.frame;
        fields.slotFrame = patch.slotFrame;
    }
    if (const std::optional<KioskStyle>& style = patch.style) {
        fields.lookId = style->lookId();
        fields.lookStrength = style->strength();
        fields.exposure = style->exposure();
        fields.contrast = style->contrast();
        fields.beauty = style->beauty();
    }
    return EventSetup(std::move(fields));
}

Json EventSetup::toJson() const {
    Json frames = Json::array();
    // Writes the stored list, not choices(), so the fallback to the current frame never becomes a
    // saved choice.
    for (const FrameChoice& choice : f_.frames) frames.push_back(choiceJson(choice));
    Json beauty = Json::object();
    for (const auto& [name, amount] : f_.beauty) beauty[name.toStdString()] = amount;
    // The ordered JSON type keeps insertion order, so the order of these assignments is the order
    // in the stored text.
    Json json = Json::object();
    json["frame"] = std::string(f_.frame.id);
    json["slotFrame"] = f_.slotFrame ? Json(f_.slotFrame->toJson()) : Json(nullptr);
    json["frames"] = std::move(frames);
    json["printLimit"] = f_.printLimit ? Json(*f_.printLimit) : Json(nullptr);
    json["caption"] = f_.caption.toStdString();
    json["textTop"] = f_.textTop;
    json["textColor"] = f_.textColor;
    json["textSize"] = f_.textSize;
    json["lookId"] = f_.lookId.toStdString();
    json["lookStrength"] = f_.lookStrength;
    json["exposure"] = f_.exposure;
    json["contrast"] = f_.contrast;
    json["beauty"] = std::move(beauty);
    return json;
}

EventSetup EventSetup::fromJson(const Json& json) {
    if (!json.is_object()) throw JsonTypeError("An event setup is not an object");
    const Fields defaults;
    Fields fields;
    // An id that byId doesn't know gives the default style, so a setup naming a style that no
    // longer exists still loads.
    if (const std::optional<std::string> id = jsonread::optionalText(json, "frame"))
        fields.frame = BoothFrameStyle::byId(*id).value_or(defaults.frame);
    if (const auto slot = json.find("slotFrame"); slot != json.end() && slot->is_object())
        fields.slotFrame = SlotFrame::fromJson(nlohmann::json(*slot));
    fields.frames = framesOf(json);
    // Presence is tested first because a missing limit means unlimited, while the fallback of 0
    // would allow no print at all.
    if (jsonread::present(json, "printLimit"))
        fields.printLimit = int(integerWithin(json, "printLimit", 0, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
    fields.caption = textOf(jsonread::text(json, "caption"));
    fields.textTop = jsonread::boolean(json, "textTop", defaults.textTop);
    fields.textColor = quint32(integerWithin(json, "textColor", defaults.textColor, 0,
                                             std::numeric_limits<std::uint32_t>::max()));
    fields.textSize = jsonread::real(json, "textSize", defaults.textSize);
    fields.lookId = textOf(jsonread::text(json, "lookId"));
    fields.lookStrength = jsonread::real(json, "lookStrength", defaults.lookStrength);
    fields.exposure = jsonread::real(json, "exposure", defaults.exposure);
    fields.contrast = jsonread::real(json, "contrast", defaults.contrast);
    fields.beauty = beautyOf(json);
    return EventSetup(std::move(fields));
}

QString nameOf(EventStep step) {
    return step == EventStep::print ? QStringLiteral("print") : QStringLiteral("shooting");
}

// Done and failed are the end states; EventController::printing counts the jobs that pass this
// test.
bool inProgress(EventPrintState state) {
    return state == EventPrintState::composing || state == EventPrintState::printing;
}
