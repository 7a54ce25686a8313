#include "capture/v4l2_video_devices.h"
#include "device/libusb_bus.h"
#include "device/usb_camera_finder.h"
#include "plugin_devices.h"

namespace tethra {

PluginDevices SystemDevices() {
    auto findUsbCameras = [](LogFunction log, std::function<void()> deviceChanged) -> std::unique_ptr<CameraFinder> {
        return std::make_unique<UsbCameraFinder>(std::make_unique<LibusbBus>(), std::move(log),
                                                 std::move(deviceChanged));
    };
    return {SteadyClock(), findUsbCameras, MakeV4l2VideoDevices(), SystemThreads()};
}

}  // namespace tethra
