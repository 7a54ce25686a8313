#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "device/usb_device.h"
#include "tether/camera_worker.h"
#include "tether/shot_save.h"
#include "tether/tether_context.h"

namespace tethra {

// Speaks one maker's dialect to the connected camera for one camera session: Connect
// once, then Run until the link ends. Events of the camera come through OnEvent on the
// USB event thread; everything else runs on the camera thread.
class CameraTether {
public:
    explicit CameraTether(TetherContext context);
    virtual ~CameraTether() = default;
    CameraTether(const CameraTether&) = delete;
    CameraTether& operator=(const CameraTether&) = delete;

    // The camera's name when it can be used; the worker's support states are settled then.
    virtual std::optional<std::string> Connect() = 0;
    // Serves the camera until the link ends.
    virtual void Run() = 0;
    // A new object wakes the worker; other events are not looked at.
    virtual void OnEvent(const UsbDevice::Event& event);

    CameraWorker& worker() { return worker_; }

protected:
    // The test of every loop: the plug-in keeps running and the camera is still there.
    bool KeepGoing() const;
    // Sleeps while KeepGoing holds, in steps of at most 100 ms; false when it stopped holding.
    bool SleepWhileRunning(Clock::Duration time);
    // Streams the object into "." + name + ".part" in the destination folder and moves it
    // to the first free name there. Logs its own failures to write the file, once per handle
    // until a save of that handle succeeds.
    SaveResult SaveObjectToFile(std::uint32_t handle, const std::string& name);
    // The handles of every object on the camera's cards; nothing when the camera gave no
    // listing. An OK without the handle count is no empty card: taken for one, it would make
    // every photo left on the card look new at the next listing.
    std::optional<std::vector<std::uint32_t>> ListObjects();
    void Log(const std::string& text) const { context_.logFunction(text); }

    TetherContext context_;
    CameraWorker worker_;

private:
    void LogSaveFailure(std::uint32_t handle, const std::string& text);

    std::set<std::uint32_t> saveFailuresLogged_;
};

}  // namespace tethra
