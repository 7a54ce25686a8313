#pragma once

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <thread>

// Timing and waiting on the Qt loop, for the benchmarks that drive the application's services.
namespace benchwaits {

using Steady = std::chrono::steady_clock;

inline double seconds(Steady::duration time) { return std::chrono::duration<double>(time).count(); }

// Serves the loop until `done` holds; the benchmark's own clock measures how long.
inline void runUntil(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents();
        std::this_thread::yield();
    }
}

// Serves the loop until `done` holds, asleep while no event comes: for what only the loop's
// events bring about (a paint), so that the wait takes no core from the work it waits on.
inline void serveUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace benchwaits
