#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "ptp/ptp_reader.h"

namespace ptp {

// The answer of GetDeviceInfo (0x1001), as far as the tethers read it.
struct DeviceInfo {
    std::uint32_t vendorExtensionId = 0;
    std::u16string vendorExtensionDesc;
    std::set<std::uint16_t> operations;
    std::set<std::uint16_t> events;
    std::set<std::uint16_t> properties;
    std::u16string manufacturer;
    std::u16string model;
};

// The answer of GetObjectInfo (0x1008), as far as the tethers read it.
struct ObjectInfo {
    std::uint16_t format = 0;
    std::uint32_t compressedSize = 0;
    std::u16string filename;
};

DeviceInfo ParseDeviceInfo(ByteView block);
ObjectInfo ParseObjectInfo(ByteView block);

// "Manufacturer Model", whichever of the two is present, else "Camera" (UTF-8).
std::string DisplayName(const DeviceInfo& info);

}  // namespace ptp
