#include "ptp/ptp_container.h"

#include <algorithm>

namespace ptp {
namespace {

void appendHeader(std::vector<std::uint8_t>& bytes, std::uint32_t length, ContainerType type, std::uint16_t code,
                  std::uint32_t transactionId) {
    AppendU32(bytes, length);
    AppendU16(bytes, static_cast<std::uint16_t>(type));
    AppendU16(bytes, code);
    AppendU32(bytes, transactionId);
}

}  // namespace

std::vector<std::uint8_t> EncodeContainer(ContainerType type, std::uint16_t code, std::uint32_t transactionId,
                                          const std::vector<std::uint32_t>& params) {
    const std::size_t count = std::min(params.size(), kMaxContainerParams);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kContainerHeaderSize + 4 * count);
    appendHeader(bytes, static_cast<std::uint32_t>(kContainerHeaderSize + 4 * count), type, code, transactionId);
    for (std::size_t i = 0; i < count; ++i) AppendU32(bytes, params[i]);
    return bytes;
}

std::vector<std::uint8_t> EncodeDataHeader(std::uint16_t code, std::uint32_t transactionId, std::uint64_t dataSize) {
    const std::uint64_t length = dataSize + kContainerHeaderSize;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kContainerHeaderSize);
    const auto announced =
        length >= kUnknownContainerLength ? kUnknownContainerLength : static_cast<std::uint32_t>(length);
    appendHeader(bytes, announced, ContainerType::Data, code, transactionId);
    return bytes;
}

std::optional<ContainerHeader> DecodeHeader(ByteView bytes) {
    if (bytes.size() < kContainerHeaderSize) return std::nullopt;
    ContainerHeader header;
    header.length = U32At(bytes, 0);
    const std::uint16_t type = U16At(bytes, 4);
    if (header.length < kContainerHeaderSize || type < 1 || type > 4) return std::nullopt;
    header.type = static_cast<ContainerType>(type);
    header.code = U16At(bytes, 6);
    header.transactionId = U32At(bytes, 8);
    return header;
}

std::vector<std::uint32_t> ContainerParams(ByteView container) {
    const std::size_t end = std::min<std::size_t>(container.size(), U32At(container, 0));
    std::vector<std::uint32_t> params;
    for (std::size_t at = kContainerHeaderSize; at + 4 <= end && params.size() < kMaxContainerParams; at += 4)
        params.push_back(U32At(container, at));
    return params;
}

}  // namespace ptp
