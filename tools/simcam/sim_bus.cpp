#include "sim_bus.h"

#include <algorithm>

#include "device/usb_device_id.h"

namespace tethra::simcam {
namespace {

SimDevice device(std::uint16_t vendorId, std::uint16_t productId, std::string manufacturer, std::string product,
                 std::uint8_t port, bool stillImage) {
    SimDevice device;
    device.entry = {UsbDeviceId(1, {port}, vendorId, productId), vendorId, productId, stillImage};
    device.strings.manufacturer = std::move(manufacturer);
    device.strings.product = std::move(product);
    if (stillImage) device.strings.interfaceName = "PTP";
    return device;
}

UsbOpenResult failed(UsbOpenStatus status) {
    UsbOpenResult result;
    result.status = status;
    switch (status) {
        case UsbOpenStatus::NoPermission: result.error = UsbError::Access; break;
        case UsbOpenStatus::Busy: result.error = UsbError::Busy; break;
        case UsbOpenStatus::Gone: result.error = UsbError::NoDevice; break;
        case UsbOpenStatus::Ok:
        case UsbOpenStatus::Failed: result.error = UsbError::Io; break;
    }
    return result;
}

}  // namespace

SimDevice SimDevice::Camera(std::shared_ptr<SimCamera> camera, std::uint8_t port) {
    const SimPersonality& personality = camera->personality();
    SimDevice result = device(personality.vendorId, personality.productId, personality.usbManufacturer,
                              personality.usbProduct, port, true);
    result.camera = std::move(camera);
    return result;
}

SimDevice SimDevice::Plain(std::uint16_t vendorId, std::uint16_t productId, std::string manufacturer,
                           std::string product, std::uint8_t port) {
    return device(vendorId, productId, std::move(manufacturer), std::move(product), port, false);
}

SimDevice SimDevice::StillImage(std::uint16_t vendorId, std::uint16_t productId, std::string manufacturer,
                                std::string product, std::uint8_t port) {
    return device(vendorId, productId, std::move(manufacturer), std::move(product), port, true);
}

void SimBus::plug(SimDevice device) {
    const std::string id = device.entry.id;
    if (device.camera) device.camera->plugIn();
    {
        std::lock_guard lock(mutex_);
        devices_.push_back(std::move(device));
    }
    notify(id, HotplugChange::Arrived);
}

void SimBus::unplug(const std::string& id) {
    std::shared_ptr<SimCamera> camera;
    {
        std::lock_guard lock(mutex_);
        SimDevice* found = find(id);
        if (!found) return;
        camera = found->camera;
        devices_.erase(devices_.begin() + (found - devices_.data()));
    }
    if (camera) camera->unplug();
    notify(id, HotplugChange::Left);
}

void SimBus::notify(const std::string& id, HotplugChange change) {
    HotplugHandler handler;
    {
        std::lock_guard lock(mutex_);
        handler = handler_;
    }
    if (handler) handler(id, change);
}

int SimBus::opens(const std::string& id) const {
    std::lock_guard lock(mutex_);
    auto found = opens_.find(id);
    return found == opens_.end() ? 0 : found->second;
}

SimDevice* SimBus::find(const std::string& id) {
    auto found = std::find_if(devices_.begin(), devices_.end(), [&](const SimDevice& d) { return d.entry.id == id; });
    return found == devices_.end() ? nullptr : &*found;
}

UsbOpenStatus SimBus::takeOpenStatus(SimDevice& device) {
    ++opens_[device.entry.id];
    if (device.busyOpens > 0) {
        --device.busyOpens;
        return UsbOpenStatus::Busy;
    }
    return device.openStatus;
}

std::vector<UsbDeviceEntry> SimBus::devices() {
    std::lock_guard lock(mutex_);
    std::vector<UsbDeviceEntry> entries;
    for (const SimDevice& device : devices_) entries.push_back(device.entry);
    return entries;
}

std::optional<UsbDeviceStrings> SimBus::readStrings(const std::string& id) {
    std::lock_guard lock(mutex_);
    SimDevice* device = find(id);
    if (!device) return std::nullopt;
    ++opens_[id];
    if (device->openStatus != UsbOpenStatus::Ok && device->openStatus != UsbOpenStatus::Busy) return std::nullopt;
    return device->strings;
}

UsbOpenResult SimBus::open(const std::string& id) {
    std::lock_guard lock(mutex_);
    SimDevice* device = find(id);
    if (!device) return failed(UsbOpenStatus::Gone);
    const UsbOpenStatus status = takeOpenStatus(*device);
    if (status != UsbOpenStatus::Ok) return failed(status);
    if (!device->camera) return failed(UsbOpenStatus::Failed);
    UsbOpenResult result;
    result.status = UsbOpenStatus::Ok;
    result.endpoints = device->camera->endpoints();
    return result;
}

bool SimBus::watchHotplug(HotplugHandler handler) {
    if (!hotplug_) return false;
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
    return true;
}

}  // namespace tethra::simcam
