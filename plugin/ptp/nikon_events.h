#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ptp/ptp_reader.h"

// Readers of what a Nikon camera answers about its events and its live view.
namespace tethra {

// GetEvent lists each event with one u32 parameter; GetEventEx with a u16 parameter count
// and that many. Both start with a u16 event count.
enum class NikonEventForm { Fixed, Extended };

// The handles of the ObjectAdded events, in list order.
std::vector<std::uint32_t> NikonNewObjects(ptp::ByteView block, NikonEventForm form);

// Why the camera refuses live view, from its prohibit-condition bits: "Live view cannot
// start: " and the first reason that applies; nothing when no bit forbids it.
std::optional<std::string> LiveViewProhibitText(std::uint32_t condition);

}  // namespace tethra
