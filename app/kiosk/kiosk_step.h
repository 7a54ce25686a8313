#pragma once

#include <optional>

// The step of a guest's session, in the order a session passes them.
enum class KioskStep { welcome, order, style, shooting, qr };

// The progress stage the screens' header shows: the style step is stage 0, shooting stage 1.
constexpr std::optional<int> stage(KioskStep step) {
    if (step == KioskStep::style) return 0;
    if (step == KioskStep::shooting) return 1;
    return std::nullopt;
}

// "welcome", "order", …, as usage reporting names the step.
const char* nameOf(KioskStep step);
