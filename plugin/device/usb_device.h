#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "camera_finder.h"
#include "clock.h"
#include "device/event_assembler.h"
#include "device/usb_bus.h"
#include "log_function.h"
#include "ptp/ptp_transport.h"

namespace tethra {

enum class EventKind : std::int32_t { ObjectAdded = 0, DeviceRemoved = 1, VendorEvent = 2, Other = 3 };

// One opened camera for the length of one connection: the claimed interface, its PTP
// session with the camera, and its events.
class UsbDevice {
public:
    struct Event {
        EventKind kind = EventKind::Other;
        std::uint16_t code = 0;  // the PTP event code of a VendorEvent, else 0
        std::vector<std::uint32_t> params;
    };
    using EventHandler = std::function<void(const Event&)>;

    UsbDevice(UsbBus& bus, Clock& clock, LogFunction log);
    ~UsbDevice();
    UsbDevice(const UsbDevice&) = delete;
    UsbDevice& operator=(const UsbDevice&) = delete;

    // Opens the camera `info.id` names and its PTP session; an error text, empty on success.
    std::string Open(const CameraInfo& info);
    // Events go to the handler on the USB event thread until Close. Once per opening.
    void SubscribeEvents(EventHandler handler);
    void Close();
    // Gives the camera up from another thread: the transfer under way ends at once and
    // every later one fails, so Open, the session and Close return without waiting for it.
    void Cancel();

    // The transport the connection's PtpSession speaks through; null while closed.
    PtpTransport* transport() { return transport_.get(); }

private:
    void OnInterrupt(const InterruptPacket& packet);

    UsbBus& bus_;
    Clock& clock_;
    LogFunction log_;
    std::mutex endpointsMutex_;  // guards endpoints_ against Cancel; the owner's thread reads it freely
    bool cancelled_ = false;
    std::unique_ptr<PtpEndpoints> endpoints_;
    std::unique_ptr<PtpTransport> transport_;
    EventHandler handler_;
    std::optional<EventAssembler> assembler_;
    bool subscribed_ = false;
    std::atomic<bool> removed_{false};
};

// The event a container of the interrupt pipe carries; nothing when it is not an event.
std::optional<UsbDevice::Event> EventFromContainer(ptp::ByteView container);

}  // namespace tethra
