#pragma once

#include <cstdint>
#include <optional>

#include "ptp/ptp_reader.h"

namespace tethra {

// One property found in the Sony all-properties block (the answer of 0x9209).
struct SonyProperty {
    std::uint16_t type = 0;
    std::uint32_t value = 0;
    bool found = false;
};

// The current value of a property of an integer type of at most 32 bits.
SonyProperty FindSonyProperty(ptp::ByteView block, std::uint16_t propertyCode);
std::optional<std::uint32_t> SonyPropertyValue(ptp::ByteView block, std::uint16_t propertyCode);
// The number of shots waiting in the camera's buffer (property 0xD215).
std::optional<std::uint32_t> SonyPendingShots(ptp::ByteView block);

}  // namespace tethra
