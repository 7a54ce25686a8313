#include "app/engine/slot_tilt.h"

namespace {

double numberAt(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<double>() : 0.0;
}

}  // namespace

std::optional<SlotTilt> SlotTilt::fromJson(const nlohmann::json& slot) {
    if (!slot.is_object()) return std::nullopt;
    const SlotTilt tilt{numberAt(slot, "tilt"), numberAt(slot, "tiltW"), numberAt(slot, "tiltH")};
    if (tilt.tilt == 0 || !(tilt.tiltW > 0) || !(tilt.tiltH > 0)) return std::nullopt;
    return tilt;
}

nlohmann::ordered_json SlotTilt::toJson() const {
    return {{"tilt", tilt}, {"tiltW", tiltW}, {"tiltH", tiltH}};
}
