#pragma once

#include <functional>
#include <thread>

namespace tethra {

// Starts a thread that runs `body`; throws std::system_error when the system cannot make
// one. The plug-in's threads start through it, so that tests can make that fail.
using StartThread = std::function<std::thread(std::function<void()> body)>;

// Threads of the machine.
inline StartThread SystemThreads() {
    return [](std::function<void()> body) { return std::thread(std::move(body)); };
}

}  // namespace tethra
