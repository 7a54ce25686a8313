#include "ptp/ptp_reader.h"

#include <algorithm>

namespace ptp {

std::optional<std::size_t> DataTypeSize(std::uint16_t dataType) {
    switch (dataType) {
        case 1: case 2: return 1;
        case 3: case 4: return 2;
        case 5: case 6: return 4;
        case 7: case 8: return 8;
        case 9: case 10: return 16;
        default: return std::nullopt;
    }
}

std::uint64_t PtpReader::readLittleEndian(std::size_t size) {
    if (remaining() < size) {
        position_ = block_.size();
        return 0;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= std::uint64_t{block_[position_ + i]} << (8 * i);
    position_ += size;
    return value;
}

std::uint8_t PtpReader::ReadU8() { return static_cast<std::uint8_t>(readLittleEndian(1)); }
std::uint16_t PtpReader::ReadU16() { return static_cast<std::uint16_t>(readLittleEndian(2)); }
std::uint32_t PtpReader::ReadU32() { return static_cast<std::uint32_t>(readLittleEndian(4)); }

void PtpReader::Skip(std::size_t count) { position_ += std::min(count, remaining()); }

std::u16string PtpReader::ReadString() {
    std::u16string text;
    const std::size_t units = ReadU8();
    bool ended = false;
    for (std::size_t i = 0; i < units; ++i) {
        if (remaining() < 2) {
            position_ = block_.size();
            break;
        }
        const char16_t unit = ReadU16();
        if (unit == 0) ended = true;
        if (!ended) text.push_back(unit);
    }
    return text;
}

template <typename Element>
std::vector<Element> PtpReader::readArray() {
    // The count field itself is part of what limits the elements: a damaged count can
    // never make the list longer than the block allows.
    const std::size_t limit = remaining() / sizeof(Element);
    const std::size_t count = std::min<std::size_t>(ReadU32(), limit);
    std::vector<Element> elements;
    elements.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        elements.push_back(static_cast<Element>(readLittleEndian(sizeof(Element))));
    return elements;
}

std::vector<std::uint16_t> PtpReader::ReadU16Array() { return readArray<std::uint16_t>(); }
std::vector<std::uint32_t> PtpReader::ReadU32Array() { return readArray<std::uint32_t>(); }

bool PtpReader::SkipValue(std::uint16_t dataType) {
    if (dataType == kPtpTypeString) {
        ReadString();
        return true;
    }
    if (dataType & kPtpTypeArrayFlag) {
        const auto elementSize = DataTypeSize(dataType & 0x0FFF);
        if (!elementSize) return false;
        const std::uint64_t count = ReadU32();
        const std::uint64_t bytes = count * *elementSize;
        position_ += static_cast<std::size_t>(std::min<std::uint64_t>(bytes, remaining()));
        return true;
    }
    const auto size = DataTypeSize(dataType);
    if (!size) return false;
    Skip(*size);
    return true;
}

std::uint16_t U16At(ByteView block, std::size_t offset) {
    if (offset > block.size() || block.size() - offset < 2) return 0;
    return static_cast<std::uint16_t>(block[offset] | block[offset + 1] << 8);
}

std::uint32_t U32At(ByteView block, std::size_t offset) {
    if (offset > block.size() || block.size() - offset < 4) return 0;
    return std::uint32_t{U16At(block, offset)} | std::uint32_t{U16At(block, offset + 2)} << 16;
}

void AppendU16(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    AppendU16(bytes, static_cast<std::uint16_t>(value));
    AppendU16(bytes, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace ptp
