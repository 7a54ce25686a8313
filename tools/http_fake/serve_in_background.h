#pragma once

#include <httplib.h>

#include <chrono>
#include <thread>

namespace http_fake {

// Runs the accept loop of a server bound already on a thread of its own, and returns once
// the loop runs: cpp-httplib misses a stop() that comes before it, and the loop, with the
// fake's destructor joining it, would never end.
inline std::thread serveInBackground(httplib::Server& server) {
    std::thread loop([&server] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return loop;
}

}  // namespace http_fake
