#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tethra::simcam {

using Bytes = std::vector<std::uint8_t>;

// The camera's own little-endian writing: it shares no code with the host side, so a
// mistake there cannot hide itself.
inline void put16(Bytes& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}
inline void put32(Bytes& bytes, std::uint32_t value) {
    put16(bytes, static_cast<std::uint16_t>(value & 0xFFFF));
    put16(bytes, static_cast<std::uint16_t>(value >> 16));
}
inline std::uint16_t get16(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}
inline std::uint32_t get32(const Bytes& bytes, std::size_t at) {
    return get16(bytes, at) | (std::uint32_t{get16(bytes, at + 2)} << 16);
}
inline void putString(Bytes& bytes, const std::u16string& text) {
    if (text.empty()) {
        bytes.push_back(0);
        return;
    }
    bytes.push_back(static_cast<std::uint8_t>(text.size() + 1));
    for (char16_t unit : text) put16(bytes, unit);
    put16(bytes, 0);
}
inline void putArray(Bytes& bytes, const std::vector<std::uint16_t>& values) {
    put32(bytes, static_cast<std::uint32_t>(values.size()));
    for (auto value : values) put16(bytes, value);
}
}  // namespace tethra::simcam
