#pragma once

#include <functional>
#include <string>

#include "clock.h"
#include "log_function.h"
#include "ptp/ptp_session.h"

namespace tethra {

// What the camera session hands every tether.
struct TetherContext {
    // The session's; it outlives the tether's Connect and Run.
    PtpSession* session = nullptr;
    LogFunction logFunction;
    // The folder the next shot is saved to, read anew for every shot.
    std::function<std::string()> currentDestination;
    // Announces a saved shot by its full path.
    std::function<void(const std::string& path)> onShotSaved;
    // False once the plug-in stops or the camera was unplugged.
    std::function<bool()> keepRunning;
    // Every wait of the tether and its worker.
    Clock* clock = nullptr;
};

}  // namespace tethra
