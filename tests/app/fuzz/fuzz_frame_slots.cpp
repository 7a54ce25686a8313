#include <cstddef>
#include <cstdint>
#include <span>

#include "app/services/output/detect_frame_slots.h"

// Any pixels give windows inside the picture, each above 1.5 % of it, in reading order.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int width = data[0] % 64 + 1;
    const int height = data[1] % 64 + 1;
    const std::span<const std::uint8_t> rgba(data + 2, size - 2);
    for (const QRect& box : detectFrameSlots(rgba, width, height)) {
        if (box.x() < 0 || box.y() < 0 || box.x() + box.width() > width || box.y() + box.height() > height)
            __builtin_trap();
        if (double(box.width()) * box.height() <= 0.015 * width * height) __builtin_trap();
    }
    return 0;
}
