#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ptp::test {

// Builds little-endian PTP blocks byte by byte, including damaged ones.
class BlockBuilder {
public:
    BlockBuilder& u8(std::uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }
    BlockBuilder& u16(std::uint16_t value) { return u8(value & 0xFF).u8(value >> 8); }
    BlockBuilder& u32(std::uint32_t value) { return u16(value & 0xFFFF).u16(value >> 16); }
    // A PTP string with its count byte and terminator; empty text is the single byte 0.
    BlockBuilder& str(const std::u16string& text) {
        if (text.empty()) return u8(0);
        u8(static_cast<std::uint8_t>(text.size() + 1));
        for (char16_t unit : text) u16(unit);
        return u16(0);
    }
    BlockBuilder& u16Array(const std::vector<std::uint16_t>& values) {
        u32(static_cast<std::uint32_t>(values.size()));
        for (auto value : values) u16(value);
        return *this;
    }
    BlockBuilder& zeros(std::size_t count) {
        bytes_.insert(bytes_.end(), count, 0);
        return *this;
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    operator const std::vector<std::uint8_t>&() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace ptp::test
