#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "ptp/ptp_reader.h"

namespace tethra {

// Joins the packets of the interrupt pipe into whole event containers. A container may
// span several packets (a 16-byte event on an 8-byte endpoint) and a packet may carry
// several containers; each container ends at its announced length. A short packet ends
// the transfer, so a container still incomplete then is taken as the camera sent it.
class EventAssembler {
public:
    using ContainerHandler = std::function<void(ptp::ByteView container)>;

    explicit EventAssembler(std::size_t packetSize) : packetSize_(packetSize) {}

    // Hands every container the packet completes to `handler`, in order.
    void Add(ptp::ByteView packet, const ContainerHandler& handler);

private:
    std::size_t packetSize_;
    std::vector<std::uint8_t> pending_;
};

}  // namespace tethra
