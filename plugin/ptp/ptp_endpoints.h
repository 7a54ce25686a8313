#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "ptp/usb_error.h"

namespace tethra {

enum class Endpoint { BulkOut, BulkIn, InterruptIn };

struct TransferResult {
    UsbError error = UsbError::None;
    std::size_t transferred = 0;
};

// One completed read of the interrupt endpoint; NoDevice means the camera is gone and
// no further packet follows.
struct InterruptPacket {
    UsbError error = UsbError::None;
    std::vector<std::uint8_t> bytes;
};

// The still-image interface of one opened, claimed camera: what the PTP transport needs
// of USB. Bulk and control calls block for at most their time-out and come from one
// thread at a time; cancel may come from any other.
class PtpEndpoints {
public:
    using Timeout = std::chrono::milliseconds;
    using InterruptHandler = std::function<void(const InterruptPacket&)>;

    virtual ~PtpEndpoints() = default;

    virtual TransferResult bulkOut(std::span<const std::uint8_t> data, Timeout timeout) = 0;
    // Ends when the buffer is full or the camera ends its transfer with a short packet.
    virtual TransferResult bulkIn(std::span<std::uint8_t> buffer, Timeout timeout) = 0;
    // wMaxPacketSize of the endpoint.
    virtual std::size_t packetSize(Endpoint endpoint) const = 0;

    // Class requests of the still-image interface.
    virtual TransferResult controlOut(std::uint8_t request, std::span<const std::uint8_t> data, Timeout timeout) = 0;
    virtual TransferResult controlIn(std::uint8_t request, std::span<std::uint8_t> buffer, Timeout timeout) = 0;
    virtual UsbError clearHalt(Endpoint endpoint) = 0;

    // Interrupt packets go to the handler on the USB event thread until
    // stopInterrupts, which returns once no delivery is under way.
    virtual UsbError startInterrupts(InterruptHandler handler) = 0;
    virtual void stopInterrupts() = 0;

    // Ends the bulk or control call under way at once, and fails every later one with
    // Interrupted: the connection is being given up. Any thread.
    virtual void cancel() = 0;
};

}  // namespace tethra
