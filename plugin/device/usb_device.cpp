#include "device/usb_device.h"

#include <algorithm>

#include "platform/text.h"
#include "ptp/ptp_codes.h"
#include "ptp/ptp_container.h"

namespace tethra {
namespace {

std::string openErrorText(const UsbOpenResult& result) {
    switch (result.status) {
        case UsbOpenStatus::NoPermission:
            return "No permission to use the camera over USB: the udev rule 70-orvela-camera.rules in "
                   "/etc/udev/rules.d grants it (scripts/run installs it); plug the camera in again afterwards";
        case UsbOpenStatus::Busy:
            return "Another program is using the camera, typically the desktop's camera volume monitor "
                   "(gvfs-gphoto2-volume-monitor): quit that program";
        case UsbOpenStatus::Ok:
        case UsbOpenStatus::Gone:
        case UsbOpenStatus::Failed: break;
    }
    return "Could not open the camera (" + std::string(UsbErrorName(result.error)) + ")";
}

std::string eventsUnavailableText(UsbError error) {
    return "Camera events are not available (" + std::string(UsbErrorName(error)) + "); polling only";
}

}  // namespace

std::optional<UsbDevice::Event> EventFromContainer(ptp::ByteView container) {
    const auto header = ptp::DecodeHeader(container);
    if (!header || header->type != ptp::ContainerType::Event) return std::nullopt;
    UsbDevice::Event event;
    if (header->code == ptp::kEventObjectAdded) {
        event.kind = EventKind::ObjectAdded;
    } else if (header->code >= ptp::kFirstVendorEvent) {
        event.kind = EventKind::VendorEvent;
        event.code = header->code;
        const std::size_t end = std::min<std::size_t>(header->length, container.size());
        ptp::PtpReader reader(container.subspan(ptp::kContainerHeaderSize, end - ptp::kContainerHeaderSize));
        while (reader.remaining() >= 4) event.params.push_back(reader.ReadU32());
    }
    return event;
}

UsbDevice::UsbDevice(UsbBus& bus, Clock& clock, LogFunction log) : bus_(bus), clock_(clock), log_(std::move(log)) {}

UsbDevice::~UsbDevice() { Close(); }

std::string UsbDevice::Open(const CameraInfo& info) {
    Close();
    UsbOpenResult opened = bus_.open(info.id);
    if (opened.status != UsbOpenStatus::Ok || !opened.endpoints) return openErrorText(opened);
    {
        const std::lock_guard lock(endpointsMutex_);
        endpoints_ = std::move(opened.endpoints);
        if (cancelled_) endpoints_->cancel();
    }
    transport_ = std::make_unique<PtpTransport>(*endpoints_, clock_);

    // A session left open by an earlier program is as good as a new one.
    const PtpTransportResult session = transport_->openSession(info.vendor);
    std::string error;
    if (session.failure) error = "Could not open a PTP session with the camera (" + session.failure->reason + ")";
    else if (session.code != ptp::kResponseOk && session.code != ptp::kResponseSessionAlreadyOpen)
        error = "Could not open a PTP session with the camera (" + platform::HexText(session.code, 4) + ")";
    if (!error.empty()) {
        transport_.reset();
        const std::lock_guard lock(endpointsMutex_);
        endpoints_.reset();
    }
    return error;
}

void UsbDevice::SubscribeEvents(EventHandler handler) {
    if (!endpoints_ || subscribed_) return;
    handler_ = std::move(handler);
    assembler_.emplace(endpoints_->packetSize(Endpoint::InterruptIn));
    const UsbError error = endpoints_->startInterrupts([this](const InterruptPacket& packet) { OnInterrupt(packet); });
    if (error != UsbError::None) {
        handler_ = nullptr;
        log_(eventsUnavailableText(error));
        return;
    }
    subscribed_ = true;
}

void UsbDevice::OnInterrupt(const InterruptPacket& packet) {
    if (packet.error == UsbError::NoDevice) {
        if (!removed_.exchange(true)) handler_({EventKind::DeviceRemoved, 0, {}});
        return;
    }
    if (packet.error != UsbError::None) {
        log_(eventsUnavailableText(packet.error));
        return;
    }
    assembler_->Add(packet.bytes, [this](ptp::ByteView container) {
        if (auto event = EventFromContainer(container)) handler_(*event);
    });
}

void UsbDevice::Close() {
    if (!endpoints_) return;
    if (subscribed_) endpoints_->stopInterrupts();
    if (!removed_) transport_->closeSession();
    transport_.reset();
    {
        const std::lock_guard lock(endpointsMutex_);
        endpoints_.reset();
    }
    handler_ = nullptr;
    assembler_.reset();
    subscribed_ = false;
    removed_ = false;
}

void UsbDevice::Cancel() {
    const std::lock_guard lock(endpointsMutex_);
    cancelled_ = true;
    if (endpoints_) endpoints_->cancel();
}

}  // namespace tethra
