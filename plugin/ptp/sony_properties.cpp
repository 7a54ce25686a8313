#include "ptp/sony_properties.h"

#include "tether/sony_codes.h"

namespace tethra {
namespace {

constexpr std::size_t kDescriptorsOffset = 8;
constexpr std::size_t kMaxDescriptors = 4096;
constexpr std::size_t kMinDescriptorBytes = 6;
constexpr std::uint16_t kTypeUint16 = 4;

enum class FormFlag : std::uint8_t { Range = 1, Enumeration = 2 };

// Passes the form that follows a descriptor's current value.
bool skipForm(ptp::PtpReader& reader, std::uint16_t dataType) {
    const auto form = static_cast<FormFlag>(reader.ReadU8());
    std::size_t values = 0;
    if (form == FormFlag::Range) values = 3;
    else if (form == FormFlag::Enumeration) values = reader.ReadU16();
    // Past the end there is nothing left to pass: a damaged count costs no time.
    for (std::size_t i = 0; i < values && reader.remaining() > 0; ++i)
        if (!reader.SkipValue(dataType)) return false;
    return true;
}

std::uint32_t readCurrentValue(ptp::PtpReader& reader, std::uint16_t dataType) {
    if (dataType <= 2) return reader.ReadU8();
    if (dataType <= 4) return reader.ReadU16();
    return reader.ReadU32();
}

}  // namespace

SonyProperty FindSonyProperty(ptp::ByteView block, std::uint16_t propertyCode) {
    SonyProperty result;
    ptp::PtpReader reader(block);
    const std::uint32_t stored = reader.ReadU32();
    reader.Skip(kDescriptorsOffset - 4);
    const std::size_t count = std::min<std::size_t>(stored, kMaxDescriptors);
    for (std::size_t i = 0; i < count; ++i) {
        if (reader.remaining() < kMinDescriptorBytes) return result;
        const std::uint16_t code = reader.ReadU16();
        const std::uint16_t dataType = reader.ReadU16();
        reader.Skip(2);  // get/set flag, second flag
        if (!reader.SkipValue(dataType)) return result;  // factory default
        if (code == propertyCode) {
            if (dataType < 1 || dataType > 6) return result;
            result.type = dataType;
            result.value = readCurrentValue(reader, dataType);
            result.found = true;
            return result;
        }
        if (!reader.SkipValue(dataType) || !skipForm(reader, dataType)) return result;
    }
    return result;
}

std::optional<std::uint32_t> SonyPropertyValue(ptp::ByteView block, std::uint16_t propertyCode) {
    const SonyProperty property = FindSonyProperty(block, propertyCode);
    if (!property.found) return std::nullopt;
    return property.value;
}

std::optional<std::uint32_t> SonyPendingShots(ptp::ByteView block) {
    std::optional<std::uint32_t> raw;
    const SonyProperty property = FindSonyProperty(block, sony::kPendingShots);
    if (property.found && property.type == kTypeUint16) {
        raw = property.value;
    } else {
        // Some bodies send descriptors the walk cannot pass; the descriptor itself is
        // still recognisable by its code and type.
        for (std::size_t offset = 0; offset + 10 <= block.size(); ++offset) {
            if (ptp::U16At(block, offset) == sony::kPendingShots && ptp::U16At(block, offset + 2) == kTypeUint16) {
                raw = ptp::U16At(block, offset + 8);
                break;
            }
        }
    }
    if (!raw) return std::nullopt;
    return *raw > sony::kPendingShotsBase ? *raw - sony::kPendingShotsBase : 0;
}

}  // namespace tethra
