#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ptp/ptp_reader.h"

namespace ptp {

// The generic container every PTP-over-USB phase travels in.
enum class ContainerType : std::uint16_t { Command = 1, Data = 2, Response = 3, Event = 4 };

inline constexpr std::size_t kContainerHeaderSize = 12;
inline constexpr std::size_t kMaxContainerParams = 5;
// A data container longer than 4 GiB announces this length and ends with a short packet.
inline constexpr std::uint32_t kUnknownContainerLength = 0xFFFFFFFF;

struct ContainerHeader {
    std::uint32_t length = 0;
    ContainerType type = ContainerType::Command;
    std::uint16_t code = 0;
    std::uint32_t transactionId = 0;
};

// A command, response or event container: the header and at most five parameters.
std::vector<std::uint8_t> EncodeContainer(ContainerType type, std::uint16_t code, std::uint32_t transactionId,
                                          const std::vector<std::uint32_t>& params);
// The 12-byte header of a data container carrying dataSize bytes.
std::vector<std::uint8_t> EncodeDataHeader(std::uint16_t code, std::uint32_t transactionId, std::uint64_t dataSize);

// Nothing when the bytes cannot start a container (fewer than 12, a length below the
// header, an unknown type).
std::optional<ContainerHeader> DecodeHeader(ByteView bytes);
// The parameters after the header, at most five, as far as the container holds them.
std::vector<std::uint32_t> ContainerParams(ByteView container);

}  // namespace ptp
