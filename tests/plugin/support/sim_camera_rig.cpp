#include "sim_camera_rig.h"

#include "device/usb_camera_finder.h"

namespace tethra::testing {
namespace {

// The finder owns its bus; the test keeps its hands on the same one through this.
class SharedBus final : public UsbBus {
public:
    explicit SharedBus(std::shared_ptr<simcam::SimBus> bus) : bus_(std::move(bus)) {}
    UsbError start() override { return bus_->start(); }
    std::vector<UsbDeviceEntry> devices() override { return bus_->devices(); }
    std::optional<UsbDeviceStrings> readStrings(const std::string& id) override { return bus_->readStrings(id); }
    UsbOpenResult open(const std::string& id) override { return bus_->open(id); }
    bool watchHotplug(HotplugHandler handler) override { return bus_->watchHotplug(std::move(handler)); }

private:
    std::shared_ptr<simcam::SimBus> bus_;
};

}  // namespace

PluginDevices SimCameraRig::make() {
    auto findCameras = [bus = bus_](LogFunction log, std::function<void()> deviceChanged) -> std::unique_ptr<CameraFinder> {
        return std::make_unique<UsbCameraFinder>(std::make_unique<SharedBus>(bus), std::move(log),
                                                 std::move(deviceChanged));
    };
    return {clock_, findCameras, std::make_unique<FakeVideoDevices>(cards_), threads.starter()};
}

std::shared_ptr<simcam::SimCamera> SimCameraRig::makeCamera(simcam::SimPersonality personality) {
    return std::make_shared<simcam::SimCamera>(std::move(personality), clock_);
}

std::string SimCameraRig::plug(const std::shared_ptr<simcam::SimCamera>& camera, std::uint8_t port) {
    simcam::SimDevice device = simcam::SimDevice::Camera(camera, port);
    const std::string id = device.entry.id;
    bus_->plug(std::move(device));
    return id;
}

}  // namespace tethra::testing
