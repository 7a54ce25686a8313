#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ptp {

using ByteView = std::span<const std::uint8_t>;

// Standard PTP data type codes.
inline constexpr std::uint16_t kPtpTypeArrayFlag = 0x4000;
inline constexpr std::uint16_t kPtpTypeString = 0xFFFF;

// Byte size of one scalar value of a PTP data type (INT8 to UINT128); nothing for
// arrays, strings and unknown codes.
std::optional<std::size_t> DataTypeSize(std::uint16_t dataType);

// Bounds-safe little-endian reading of a block a camera sent. Never reads outside the
// block: a value that does not fit reads as 0 and moves the position to the end.
// A view only: the block must outlive the reader.
class PtpReader {
public:
    explicit PtpReader(ByteView block) : block_(block) {}

    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    // A PTP string: a count byte of UTF-16 units (terminator included), then the units.
    std::u16string ReadString();
    // A u32 count, then the elements; never more elements than the block can hold.
    std::vector<std::uint16_t> ReadU16Array();
    std::vector<std::uint32_t> ReadU32Array();
    // Passes one value of the given data type; false (without moving) for a type that
    // has no size.
    bool SkipValue(std::uint16_t dataType);
    // Passes up to count bytes, stopping at the end.
    void Skip(std::size_t count);

    std::size_t position() const { return position_; }
    std::size_t remaining() const { return block_.size() - position_; }

private:
    template <typename Element>
    std::vector<Element> readArray();
    std::uint64_t readLittleEndian(std::size_t size);

    ByteView block_;
    std::size_t position_ = 0;
};

// The u16 or u32 at a byte offset; 0 when the block ends before the value does.
std::uint16_t U16At(ByteView block, std::size_t offset);
std::uint32_t U32At(ByteView block, std::size_t offset);

// Little-endian writers for the data of set operations.
void AppendU16(std::vector<std::uint8_t>& bytes, std::uint16_t value);
void AppendU32(std::vector<std::uint8_t>& bytes, std::uint32_t value);

}  // namespace ptp
