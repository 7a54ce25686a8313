#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera_finder.h"
#include "device/usb_bus.h"

namespace tethra {

// The camera search over the USB bus: Still Image devices are the candidates, the maker
// rules choose among them, and a device of another maker is probed once while present.
class UsbCameraFinder final : public CameraFinder {
public:
    // The bus is started by Init, so that its event thread runs from the first search on;
    // `deviceChanged` is called for every device that arrives or leaves.
    UsbCameraFinder(std::unique_ptr<UsbBus> bus, LogFunction log, std::function<void()> deviceChanged);

    bool Init() override;
    bool FindCamera(CameraInfo& info, const SkipTest& skip) override;
    const std::vector<std::string>& PresentDeviceIds() const override { return presentIds_; }

    // Whether the device can be used as a camera; probed once while it stays present.
    bool IsCamera(const std::string& deviceId);

    UsbBus& bus() const override { return *bus_; }

private:
    struct ProbeEntry {
        std::string id;
        bool isCamera = false;
    };
    void PruneProbeCache();
    CameraInfo Describe(const std::string& deviceId);

    LogFunction log_;
    std::function<void()> deviceChanged_;
    std::unique_ptr<UsbBus> bus_;
    std::vector<std::string> presentIds_;
    std::vector<ProbeEntry> probeCache_;
    bool started_ = false;
};

}  // namespace tethra
