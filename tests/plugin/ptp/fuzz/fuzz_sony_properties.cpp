#include <cstddef>
#include <cstdint>

#include "ptp/sony_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the wanted property; the rest is the block.
    const auto code = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    const ptp::ByteView block(data + 2, size - 2);
    tethra::FindSonyProperty(block, code);
    tethra::SonyPropertyValue(block, code);
    tethra::SonyPendingShots(block);
    return 0;
}
