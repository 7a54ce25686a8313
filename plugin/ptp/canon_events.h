#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ptp/ptp_reader.h"

// Readers of the blocks a Canon EOS camera answers to GetEvent and GetViewFinderData: a
// run of records, each a u32 size (header included), a u32 type and its payload; a record
// of type 0 ends the events. Nothing is read outside the block; what does not fit is left.
namespace tethra {

inline constexpr std::uint32_t kCanonObjectAdded = 0xC181;
inline constexpr std::uint32_t kCanonObjectAddedEx = 0xC1A7;
inline constexpr std::uint32_t kCanonPropertyValue = 0xC189;
inline constexpr std::uint32_t kCanonAllowedValues = 0xC18A;
inline constexpr std::uint32_t kCanonCameraStatus = 0xC18B;
inline constexpr std::uint32_t kCanonFieldRecord = 0xC1A5;

// The handles of the objects the camera added, in block order.
std::vector<std::uint32_t> CanonNewObjects(ptp::ByteView block);
// Property code to value; a later record of a property wins.
std::map<std::uint32_t, std::uint32_t> CanonPropertyValues(ptp::ByteView block);
// Property code to the values the camera allows; a later record of a property wins.
std::map<std::uint32_t, std::vector<std::uint32_t>> CanonAllowedValues(ptp::ByteView block);
// The value of the last camera-status record.
std::optional<std::uint32_t> CanonStatusRecord(ptp::ByteView block);

struct CanonFields {
    std::vector<std::uint16_t> firstValues;  // field 0 of each record: the button state
    std::vector<std::string> hexTexts;       // field 8 of each record, "%02x" per byte: the focus report
};
// The extended-status records, laid out by the row the camera's layout version picks
// (rows above 20 read as 20; rows 0 to 6 hold no fields).
CanonFields CanonFieldRecord(ptp::ByteView block, std::uint32_t row);
// The block starts with a real record (not only the closing one).
bool CanonEventsPresent(ptp::ByteView block);

// The JPEG of a view-finder answer: the first picture inside a record of type 1, 9 or 11,
// else the first anywhere in the block.
std::optional<std::vector<std::uint8_t>> CanonViewFinderJpeg(ptp::ByteView block);

}  // namespace tethra
