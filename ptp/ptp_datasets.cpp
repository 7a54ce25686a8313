#include "ptp/ptp_datasets.h"

#include <vector>

#include "platform/text.h"

namespace ptp {
namespace {

std::set<std::uint16_t> toSet(const std::vector<std::uint16_t>& codes) {
    return {codes.begin(), codes.end()};
}

}  // namespace

DeviceInfo ParseDeviceInfo(ByteView block) {
    PtpReader reader(block);
    DeviceInfo info;
    reader.ReadU16();  // StandardVersion
    info.vendorExtensionId = reader.ReadU32();
    reader.ReadU16();  // VendorExtensionVersion
    info.vendorExtensionDesc = reader.ReadString();
    reader.ReadU16();  // FunctionalMode
    info.operations = toSet(reader.ReadU16Array());
    info.events = toSet(reader.ReadU16Array());
    info.properties = toSet(reader.ReadU16Array());
    reader.ReadU16Array();  // CaptureFormats
    reader.ReadU16Array();  // ImageFormats
    info.manufacturer = reader.ReadString();
    info.model = reader.ReadString();
    return info;
}

ObjectInfo ParseObjectInfo(ByteView block) {
    // Thumbnail format, size and dimensions, image dimensions and bit depth, parent,
    // association type and description, sequence number: not needed here.
    constexpr std::size_t kFieldsBeforeFilename = 40;
    PtpReader reader(block);
    ObjectInfo info;
    reader.ReadU32();  // StorageID
    info.format = reader.ReadU16();
    reader.ReadU16();  // ProtectionStatus
    info.compressedSize = reader.ReadU32();
    reader.Skip(kFieldsBeforeFilename);
    info.filename = reader.ReadString();
    return info;
}

std::string DisplayName(const DeviceInfo& info) {
    const std::string manufacturer = platform::ToUtf8(info.manufacturer);
    const std::string model = platform::ToUtf8(info.model);
    if (!manufacturer.empty() && !model.empty()) return manufacturer + " " + model;
    if (!manufacturer.empty()) return manufacturer;
    if (!model.empty()) return model;
    return "Camera";
}

}  // namespace ptp
