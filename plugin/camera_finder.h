#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera_maker.h"
#include "log_function.h"

namespace tethra {

class UsbBus;

// The camera a search chose.
struct CameraInfo {
    std::string id;  // the device id: "usb:BUS-PORTPATH:vid_XXXX&pid_YYYY"
    std::string name;
    std::string manufacturer;
    std::uint16_t usbVendorId = 0;
    CameraVendor vendor = CameraVendor::Other;
};

// Finds the camera to connect among the devices present. Made and used on the camera
// thread only, for the whole life of that thread.
class CameraFinder {
public:
    using SkipTest = std::function<bool(const std::string& deviceId)>;

    virtual ~CameraFinder() = default;

    // Prepares the device layer; false when it cannot be used, and then no search is made.
    virtual bool Init() = 0;
    // Chooses a camera among the devices present, passing over those `skip` names; fills
    // `info` and answers true, or answers false and leaves `info` as it was.
    virtual bool FindCamera(CameraInfo& info, const SkipTest& skip) = 0;
    // The ids of every device present at the last FindCamera, in the bus's order.
    virtual const std::vector<std::string>& PresentDeviceIds() const = 0;
    // The bus the chosen camera is opened on.
    virtual UsbBus& bus() const = 0;
};

// Makes the finder on the camera thread. `log` writes to the camera log; `deviceChanged`,
// callable from any thread, ends the camera thread's wait so that it searches at once.
using CameraFinderFactory =
    std::function<std::unique_ptr<CameraFinder>(LogFunction log, std::function<void()> deviceChanged)>;

}  // namespace tethra
