#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ptp/ptp_reader.h"

namespace tethra {

// The first whole JPEG (from an FF D8 start marker to the first FF D9 end marker after
// it, both included) between the offsets `from` and `to` of a block a camera sent; `to`
// is limited to the block. Nothing without both markers in the range.
std::optional<std::vector<std::uint8_t>> FindJpeg(ptp::ByteView block, std::size_t from, std::size_t to);

// The picture of a Sony live-view object: its first u32 is the offset of the JPEG, taken
// only when a start marker lies there; otherwise the whole object is searched.
std::optional<std::vector<std::uint8_t>> SonyLiveViewJpeg(ptp::ByteView data);

}  // namespace tethra
