#include "ptp/jpeg_finder.h"

#include <algorithm>
#include <cstring>

namespace tethra {
namespace {

// The offset of the first `first`, `second` pair that lies wholly in [from, to); `to` when none.
// Pictures of a megabyte arrive many times a second: the search jumps from one `first`
// byte to the next.
std::size_t findPair(ptp::ByteView block, std::size_t from, std::size_t to, std::uint8_t first, std::uint8_t second) {
    for (std::size_t at = from; at + 1 < to;) {
        const void* found = std::memchr(block.data() + at, first, to - 1 - at);
        if (!found) return to;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - block.data());
        if (block[at + 1] == second) return at;
        ++at;
    }
    return to;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> FindJpeg(ptp::ByteView block, std::size_t from, std::size_t to) {
    to = std::min(to, block.size());
    const std::size_t start = findPair(block, from, to, 0xFF, 0xD8);
    if (start >= to) return std::nullopt;
    const std::size_t end = findPair(block, start + 1, to, 0xFF, 0xD9);
    if (end >= to) return std::nullopt;
    return std::vector<std::uint8_t>(block.begin() + static_cast<std::ptrdiff_t>(start),
                                     block.begin() + static_cast<std::ptrdiff_t>(end + 2));
}

std::optional<std::vector<std::uint8_t>> SonyLiveViewJpeg(ptp::ByteView data) {
    std::size_t from = 0;
    if (data.size() >= 5) {
        const std::uint32_t offset = ptp::U32At(data, 0);
        if (offset < data.size() - 1 && data[offset] == 0xFF && data[offset + 1] == 0xD8) from = offset;
    }
    return FindJpeg(data, from, data.size());
}

}  // namespace tethra
