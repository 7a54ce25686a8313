#include "device/libusb_bus.h"

#include <libusb.h>

#include <algorithm>
#include <condition_variable>
#include <optional>
#include <vector>

#include "device/usb_device_id.h"
#include "platform/text.h"

namespace tethra {
namespace {

constexpr std::uint8_t kStillImageClass = 6, kStillImageSubclass = 1, kPtpProtocol = 1;
constexpr int kMaxPortDepth = 7;  // USB 3 allows seven tiers of hubs
constexpr int kInterruptErrorsBeforeGivingUp = 3;
// An interrupt endpoint that does not say its packet size gets the largest full-speed one.
constexpr std::size_t kDefaultInterruptPacket = 64;
// libusb's own string helper asks for 255 bytes; some devices refuse a request of 256.
constexpr std::size_t kStringDescriptorRequest = 255;

UsbError toUsbError(int code) {
    switch (code) {
        case LIBUSB_SUCCESS: return UsbError::None;
        case LIBUSB_ERROR_IO: return UsbError::Io;
        case LIBUSB_ERROR_INVALID_PARAM: return UsbError::InvalidParam;
        case LIBUSB_ERROR_ACCESS: return UsbError::Access;
        case LIBUSB_ERROR_NO_DEVICE: return UsbError::NoDevice;
        case LIBUSB_ERROR_NOT_FOUND: return UsbError::NotFound;
        case LIBUSB_ERROR_BUSY: return UsbError::Busy;
        case LIBUSB_ERROR_TIMEOUT: return UsbError::Timeout;
        case LIBUSB_ERROR_OVERFLOW: return UsbError::Overflow;
        case LIBUSB_ERROR_PIPE: return UsbError::Pipe;
        case LIBUSB_ERROR_INTERRUPTED: return UsbError::Interrupted;
        case LIBUSB_ERROR_NO_MEM: return UsbError::NoMemory;
        case LIBUSB_ERROR_NOT_SUPPORTED: return UsbError::NotSupported;
        default: return UsbError::Other;
    }
}

UsbError transferStatusError(libusb_transfer_status status) {
    switch (status) {
        case LIBUSB_TRANSFER_COMPLETED: return UsbError::None;
        case LIBUSB_TRANSFER_TIMED_OUT: return UsbError::Timeout;
        case LIBUSB_TRANSFER_STALL: return UsbError::Pipe;
        case LIBUSB_TRANSFER_NO_DEVICE: return UsbError::NoDevice;
        case LIBUSB_TRANSFER_OVERFLOW: return UsbError::Overflow;
        case LIBUSB_TRANSFER_CANCELLED: return UsbError::Interrupted;
        case LIBUSB_TRANSFER_ERROR: break;
    }
    return UsbError::Io;
}

UsbOpenStatus openStatusOf(UsbError error) {
    switch (error) {
        case UsbError::None: return UsbOpenStatus::Ok;
        case UsbError::Access: return UsbOpenStatus::NoPermission;
        case UsbError::Busy: return UsbOpenStatus::Busy;
        case UsbError::NoDevice:
        case UsbError::NotFound: return UsbOpenStatus::Gone;
        default: return UsbOpenStatus::Failed;
    }
}

// The PTP interface of one configuration, with what the transport needs of it.
struct StillImageInterface {
    std::uint8_t number = 0;
    std::uint8_t altSetting = 0;
    std::uint8_t nameIndex = 0;
    std::uint8_t bulkIn = 0, bulkOut = 0, interruptIn = 0;
    std::size_t bulkInPacket = 0, bulkOutPacket = 0, interruptPacket = 0;
};

std::optional<StillImageInterface> findStillImage(const libusb_config_descriptor& config) {
    for (int i = 0; i < config.bNumInterfaces; ++i) {
        const libusb_interface& interface = config.interface[i];
        for (int a = 0; a < interface.num_altsetting; ++a) {
            const libusb_interface_descriptor& setting = interface.altsetting[a];
            if (setting.bInterfaceClass != kStillImageClass || setting.bInterfaceSubClass != kStillImageSubclass ||
                setting.bInterfaceProtocol != kPtpProtocol)
                continue;
            StillImageInterface found;
            found.number = setting.bInterfaceNumber;
            found.altSetting = setting.bAlternateSetting;
            found.nameIndex = setting.iInterface;
            for (int e = 0; e < setting.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
                const auto type = endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK;
                const bool in = (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN;
                const std::size_t packet = endpoint.wMaxPacketSize & 0x7FF;
                if (type == LIBUSB_TRANSFER_TYPE_BULK && in) {
                    found.bulkIn = endpoint.bEndpointAddress;
                    found.bulkInPacket = packet;
                } else if (type == LIBUSB_TRANSFER_TYPE_BULK) {
                    found.bulkOut = endpoint.bEndpointAddress;
                    found.bulkOutPacket = packet;
                } else if (type == LIBUSB_TRANSFER_TYPE_INTERRUPT && in) {
                    found.interruptIn = endpoint.bEndpointAddress;
                    found.interruptPacket = packet;
                }
            }
            if (found.bulkIn != 0 && found.bulkOut != 0) return found;
        }
    }
    return std::nullopt;
}

std::optional<StillImageInterface> activeStillImage(libusb_device* device) {
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != LIBUSB_SUCCESS) return std::nullopt;
    auto found = findStillImage(*config);
    libusb_free_config_descriptor(config);
    return found;
}

bool hasStillImage(libusb_device* device, const libusb_device_descriptor& descriptor) {
    for (std::uint8_t index = 0; index < descriptor.bNumConfigurations; ++index) {
        libusb_config_descriptor* config = nullptr;
        if (libusb_get_config_descriptor(device, index, &config) != LIBUSB_SUCCESS) continue;
        const bool found = findStillImage(*config).has_value();
        libusb_free_config_descriptor(config);
        if (found) return true;
    }
    return false;
}

std::string idOf(libusb_device* device, const libusb_device_descriptor& descriptor) {
    std::uint8_t ports[kMaxPortDepth];
    const int depth = libusb_get_port_numbers(device, ports, kMaxPortDepth);
    return UsbDeviceId(libusb_get_bus_number(device), {ports, ports + std::max(depth, 0)}, descriptor.idVendor,
                       descriptor.idProduct);
}

std::optional<std::string> idOf(libusb_device* device) {
    libusb_device_descriptor descriptor;
    if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS) return std::nullopt;
    return idOf(device, descriptor);
}

// The device list of one moment; the devices it holds stay valid while it lives.
class DeviceList {
public:
    explicit DeviceList(libusb_context* context) {
        const ssize_t count = context ? libusb_get_device_list(context, &list_) : 0;
        count_ = count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    ~DeviceList() {
        if (list_) libusb_free_device_list(list_, 1);
    }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;

    std::span<libusb_device*> devices() const { return {list_, count_}; }
    libusb_device* find(const std::string& id) const {
        for (libusb_device* device : devices())
            if (idOf(device) == id) return device;
        return nullptr;
    }

private:
    libusb_device** list_ = nullptr;
    std::size_t count_ = 0;
};

// A string descriptor as UTF-8; empty when it cannot be read.
std::string readString(libusb_device_handle* handle, std::uint8_t index, std::uint16_t language) {
    if (index == 0) return {};
    unsigned char buffer[kStringDescriptorRequest];
    const int length = libusb_get_string_descriptor(handle, index, language, buffer, sizeof buffer);
    if (length < 2 || buffer[1] != LIBUSB_DT_STRING) return {};
    const int end = std::min<int>(length, buffer[0]);
    std::u16string text;
    for (int at = 2; at + 1 < end; at += 2) text.push_back(static_cast<char16_t>(buffer[at] | buffer[at + 1] << 8));
    return platform::ToUtf8(text);
}

std::uint16_t firstLanguage(libusb_device_handle* handle) {
    unsigned char buffer[kStringDescriptorRequest];
    const int length = libusb_get_string_descriptor(handle, 0, 0, buffer, sizeof buffer);
    if (length < 4) return 0x0409;  // US English, what nearly every device offers
    return static_cast<std::uint16_t>(buffer[2] | buffer[3] << 8);
}

}  // namespace

// The claimed Still Image interface of one open device.
class LibusbEndpoints final : public PtpEndpoints {
public:
    LibusbEndpoints(LibusbBus& bus, std::string id, libusb_device_handle* handle, const StillImageInterface& interface)
        : bus_(bus), id_(std::move(id)), handle_(handle), interface_(interface) {}

    ~LibusbEndpoints() override {
        stopInterrupts();
        bus_.forget(id_, this);
        libusb_release_interface(handle_, interface_.number);
        libusb_close(handle_);
    }

    TransferResult bulkOut(std::span<const std::uint8_t> data, Timeout timeout) override {
        // libusb does not write through the pointer of an outgoing transfer.
        return bulk(interface_.bulkOut, const_cast<std::uint8_t*>(data.data()), data.size(), timeout);
    }
    TransferResult bulkIn(std::span<std::uint8_t> buffer, Timeout timeout) override {
        return bulk(interface_.bulkIn, buffer.data(), buffer.size(), timeout);
    }
    std::size_t packetSize(Endpoint endpoint) const override {
        switch (endpoint) {
            case Endpoint::BulkOut: return interface_.bulkOutPacket;
            case Endpoint::BulkIn: return interface_.bulkInPacket;
            case Endpoint::InterruptIn: break;
        }
        return interface_.interruptPacket;
    }

    TransferResult controlOut(std::uint8_t request, std::span<const std::uint8_t> data, Timeout timeout) override {
        return control(LIBUSB_ENDPOINT_OUT, request, const_cast<std::uint8_t*>(data.data()), data.size(), timeout);
    }
    TransferResult controlIn(std::uint8_t request, std::span<std::uint8_t> buffer, Timeout timeout) override {
        return control(LIBUSB_ENDPOINT_IN, request, buffer.data(), buffer.size(), timeout);
    }
    UsbError clearHalt(Endpoint endpoint) override {
        const std::uint8_t address = endpoint == Endpoint::BulkOut  ? interface_.bulkOut
                                     : endpoint == Endpoint::BulkIn ? interface_.bulkIn
                                                                    : interface_.interruptIn;
        return toUsbError(libusb_clear_halt(handle_, address));
    }

    UsbError startInterrupts(InterruptHandler handler) override {
        std::lock_guard lock(mutex_);
        if (interface_.interruptIn == 0) return UsbError::NotSupported;
        if (active_) return UsbError::Busy;
        transfer_ = libusb_alloc_transfer(0);
        if (!transfer_) return UsbError::NoMemory;
        // One packet per transfer: a container that fills its packet exactly completes the
        // transfer at once, without the zero-length packet many cameras leave out.
        buffer_.assign(interface_.interruptPacket > 0 ? interface_.interruptPacket : kDefaultInterruptPacket, 0);
        libusb_fill_interrupt_transfer(transfer_, handle_, interface_.interruptIn, buffer_.data(),
                                       static_cast<int>(buffer_.size()), &LibusbEndpoints::interruptDone, this, 0);
        const UsbError error = toUsbError(libusb_submit_transfer(transfer_));
        if (error != UsbError::None) {
            libusb_free_transfer(transfer_);
            transfer_ = nullptr;
            return error;
        }
        handler_ = std::move(handler);
        active_ = true;
        stopping_ = false;
        errorsInRow_ = 0;
        return UsbError::None;
    }

    void stopInterrupts() override {
        std::unique_lock lock(mutex_);
        if (active_) {
            stopping_ = true;
            libusb_cancel_transfer(transfer_);
            ended_.wait(lock, [&] { return !active_; });
        }
        if (transfer_) libusb_free_transfer(transfer_);
        transfer_ = nullptr;
        handler_ = nullptr;
    }

    // Hotplug saw the device leave; on the event thread.
    void markGone() {
        std::lock_guard lock(mutex_);
        deliverGone();
    }

    void cancel() override {
        std::lock_guard lock(callMutex_);
        cancelled_ = true;
        if (call_) libusb_cancel_transfer(call_);
    }

private:
    // Bulk and control calls run as asynchronous transfers completed on the event
    // thread, so that cancel can end the one that waits.
    TransferResult bulk(std::uint8_t address, std::uint8_t* data, std::size_t size, Timeout timeout) {
        libusb_transfer* transfer = libusb_alloc_transfer(0);
        if (!transfer) return {UsbError::NoMemory, 0};
        libusb_fill_bulk_transfer(transfer, handle_, address, data, static_cast<int>(size), &LibusbEndpoints::callDone,
                                  this, static_cast<unsigned>(timeout.count()));
        const TransferResult result = await(transfer);
        libusb_free_transfer(transfer);
        return result;
    }

    TransferResult control(std::uint8_t direction, std::uint8_t request, std::uint8_t* data, std::size_t size,
                           Timeout timeout) {
        std::vector<std::uint8_t> setup(LIBUSB_CONTROL_SETUP_SIZE + size);
        libusb_fill_control_setup(setup.data(), direction | LIBUSB_REQUEST_TYPE_CLASS | LIBUSB_RECIPIENT_INTERFACE,
                                  request, 0, interface_.number, static_cast<std::uint16_t>(size));
        if (direction == LIBUSB_ENDPOINT_OUT) std::copy_n(data, size, setup.begin() + LIBUSB_CONTROL_SETUP_SIZE);
        libusb_transfer* transfer = libusb_alloc_transfer(0);
        if (!transfer) return {UsbError::NoMemory, 0};
        libusb_fill_control_transfer(transfer, handle_, setup.data(), &LibusbEndpoints::callDone, this,
                                     static_cast<unsigned>(timeout.count()));
        TransferResult result = await(transfer);
        if (direction == LIBUSB_ENDPOINT_IN && result.error == UsbError::None) {
            result.transferred = std::min(result.transferred, size);
            std::copy_n(libusb_control_transfer_get_data(transfer), result.transferred, data);
        }
        libusb_free_transfer(transfer);
        return result;
    }

    // Submits the transfer and waits for its completion; one call at a time.
    TransferResult await(libusb_transfer* transfer) {
        std::unique_lock lock(callMutex_);
        if (cancelled_) return {UsbError::Interrupted, 0};
        callFinished_ = false;
        if (const int submitted = libusb_submit_transfer(transfer); submitted != LIBUSB_SUCCESS)
            return {toUsbError(submitted), 0};
        call_ = transfer;
        callEnded_.wait(lock, [&] { return callFinished_; });
        call_ = nullptr;
        return {transferStatusError(transfer->status), static_cast<std::size_t>(std::max(transfer->actual_length, 0))};
    }

    static void LIBUSB_CALL callDone(libusb_transfer* transfer) {
        auto& self = *static_cast<LibusbEndpoints*>(transfer->user_data);
        std::lock_guard lock(self.callMutex_);
        self.callFinished_ = true;
        self.callEnded_.notify_all();
    }

    void deliverGone() {
        if (!handler_ || goneDelivered_) return;
        goneDelivered_ = true;
        handler_({UsbError::NoDevice, {}});
    }

    void finish() {
        active_ = false;
        ended_.notify_all();
    }

    static void LIBUSB_CALL interruptDone(libusb_transfer* transfer) {
        static_cast<LibusbEndpoints*>(transfer->user_data)->onInterrupt(transfer);
    }

    void onInterrupt(libusb_transfer* transfer) {
        std::lock_guard lock(mutex_);
        const UsbError error = transferStatusError(transfer->status);
        if (stopping_ || transfer->status == LIBUSB_TRANSFER_CANCELLED) return finish();
        if (error == UsbError::NoDevice) {
            deliverGone();
            return finish();
        }
        if (error == UsbError::None) {
            errorsInRow_ = 0;
            if (transfer->actual_length > 0 && handler_)
                handler_({UsbError::None, {buffer_.begin(), buffer_.begin() + transfer->actual_length}});
        } else {
            if (error == UsbError::Pipe) libusb_clear_halt(handle_, interface_.interruptIn);
            if (++errorsInRow_ >= kInterruptErrorsBeforeGivingUp) {
                if (handler_) handler_({error, {}});
                return finish();
            }
        }
        const UsbError resubmitted = toUsbError(libusb_submit_transfer(transfer));
        if (resubmitted == UsbError::None) return;
        if (resubmitted == UsbError::NoDevice) deliverGone();
        else if (handler_) handler_({resubmitted, {}});
        finish();
    }

    LibusbBus& bus_;
    const std::string id_;
    libusb_device_handle* const handle_;
    const StillImageInterface interface_;

    std::mutex callMutex_;  // guards what follows, up to mutex_
    std::condition_variable callEnded_;
    libusb_transfer* call_ = nullptr;  // the bulk or control transfer under way
    bool callFinished_ = false;
    bool cancelled_ = false;

    std::mutex mutex_;
    std::condition_variable ended_;
    libusb_transfer* transfer_ = nullptr;
    std::vector<std::uint8_t> buffer_;
    InterruptHandler handler_;
    bool active_ = false;
    bool stopping_ = false;
    bool goneDelivered_ = false;
    int errorsInRow_ = 0;
};

LibusbBus::~LibusbBus() {
    if (!context_) return;
    if (hotplugRegistered_) libusb_hotplug_deregister_callback(context_, hotplugHandle_);
    running_ = false;
    libusb_interrupt_event_handler(context_);
    if (eventThread_.joinable()) eventThread_.join();
    libusb_exit(context_);
}

UsbError LibusbBus::start() {
    if (context_) return UsbError::None;
    const UsbError error = toUsbError(libusb_init(&context_));
    if (error != UsbError::None) {
        context_ = nullptr;
        return error;
    }
    running_ = true;
    eventThread_ = std::thread([this] { runEvents(); });
    return UsbError::None;
}

void LibusbBus::runEvents() {
    while (running_) {
        timeval wait{1, 0};
        libusb_handle_events_timeout_completed(context_, &wait, nullptr);
    }
}

std::vector<UsbDeviceEntry> LibusbBus::devices() {
    std::vector<UsbDeviceEntry> entries;
    DeviceList list(context_);
    for (libusb_device* device : list.devices()) {
        libusb_device_descriptor descriptor;
        if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS) continue;
        entries.push_back(
            {idOf(device, descriptor), descriptor.idVendor, descriptor.idProduct, hasStillImage(device, descriptor)});
    }
    return entries;
}

std::optional<UsbDeviceStrings> LibusbBus::readStrings(const std::string& id) {
    DeviceList list(context_);
    libusb_device* device = list.find(id);
    libusb_device_descriptor descriptor;
    libusb_device_handle* handle = nullptr;
    if (!device || libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS ||
        libusb_open(device, &handle) != LIBUSB_SUCCESS)
        return std::nullopt;
    const std::uint16_t language = firstLanguage(handle);
    UsbDeviceStrings strings;
    strings.product = readString(handle, descriptor.iProduct, language);
    strings.manufacturer = readString(handle, descriptor.iManufacturer, language);
    if (const auto interface = activeStillImage(device))
        strings.interfaceName = readString(handle, interface->nameIndex, language);
    libusb_close(handle);
    return strings;
}

UsbOpenResult LibusbBus::open(const std::string& id) {
    UsbOpenResult result;
    DeviceList list(context_);
    libusb_device* device = list.find(id);
    if (!device) {
        result.status = UsbOpenStatus::Gone;
        result.error = UsbError::NoDevice;
        return result;
    }
    auto fail = [&](UsbError error, libusb_device_handle* handle) {
        if (handle) libusb_close(handle);
        result.status = openStatusOf(error);
        result.error = error;
        return std::move(result);
    };

    libusb_device_handle* handle = nullptr;
    if (const UsbError error = toUsbError(libusb_open(device, &handle)); error != UsbError::None)
        return fail(error, nullptr);
    const auto interface = activeStillImage(device);
    if (!interface) return fail(UsbError::NotFound, handle);
    // A kernel driver bound to the interface is set aside while we hold it, and back after.
    libusb_set_auto_detach_kernel_driver(handle, 1);
    if (const UsbError error = toUsbError(libusb_claim_interface(handle, interface->number)); error != UsbError::None)
        return fail(error, handle);
    if (interface->altSetting != 0) {
        const UsbError error =
            toUsbError(libusb_set_interface_alt_setting(handle, interface->number, interface->altSetting));
        if (error != UsbError::None) {
            libusb_release_interface(handle, interface->number);
            return fail(error, handle);
        }
    }
    auto endpoints = std::make_unique<LibusbEndpoints>(*this, id, handle, *interface);
    {
        std::lock_guard lock(openMutex_);
        open_[id] = endpoints.get();
    }
    result.status = UsbOpenStatus::Ok;
    result.endpoints = std::move(endpoints);
    return result;
}

void LibusbBus::forget(const std::string& id, LibusbEndpoints* endpoints) {
    std::lock_guard lock(openMutex_);
    auto found = open_.find(id);
    if (found != open_.end() && found->second == endpoints) open_.erase(found);
}

void LibusbBus::deviceLeft(const std::string& id) {
    std::lock_guard lock(openMutex_);
    auto found = open_.find(id);
    if (found != open_.end()) found->second->markGone();
}

bool LibusbBus::watchHotplug(HotplugHandler handler) {
    if (!context_ || hotplugRegistered_ || !libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) return false;
    hotplugHandler_ = std::move(handler);
    auto callback = [](libusb_context*, libusb_device* device, libusb_hotplug_event event, void* self) -> int {
        auto& bus = *static_cast<LibusbBus*>(self);
        const auto id = idOf(device);
        if (!id) return 0;
        const bool left = event == LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT;
        if (left) bus.deviceLeft(*id);
        bus.hotplugHandler_(*id, left ? HotplugChange::Left : HotplugChange::Arrived);
        return 0;  // stay registered
    };
    const int result = libusb_hotplug_register_callback(
        context_,
        static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
        static_cast<libusb_hotplug_flag>(0), LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
        LIBUSB_HOTPLUG_MATCH_ANY, callback, this, &hotplugHandle_);
    hotplugRegistered_ = result == LIBUSB_SUCCESS;
    if (!hotplugRegistered_) hotplugHandler_ = nullptr;
    return hotplugRegistered_;
}

}  // namespace tethra
