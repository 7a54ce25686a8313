#pragma once

#include <nlohmann/json.hpp>
#include <optional>

// The photo of a slot turned by an angle: a tiltW x tiltH rectangle (frame pixels) centred on
// the slot's centre, turned `tilt` degrees clockwise on a y-down canvas. The slot rectangle
// itself stays upright.
struct SlotTilt {
    double tilt = 0;
    double tiltW = 0;
    double tiltH = 0;

    // From one slot object of a slot frame's JSON ("tilt", "tiltW", "tiltH"; missing = 0):
    // a tilt only when "tilt" is not 0 and both sizes are above 0. A key holding something
    // other than a number reads as missing.
    static std::optional<SlotTilt> fromJson(const nlohmann::json& slot);
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const SlotTilt&, const SlotTilt&) = default;
};
