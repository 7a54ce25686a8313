#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace tethra {

// The plug-in's one source of time: every wait of its own (the search interval, tether
// polls, live-view and capture-card limits) goes through it, so that tests can drive time.
class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    virtual ~Clock() = default;

    // Monotonic.
    virtual TimePoint now() = 0;
    // The calendar's time, for what is named after the date; it may jump.
    virtual std::chrono::system_clock::time_point wallTime() = 0;
    virtual void sleepFor(Duration time) = 0;
    // With `lock` held: waits on `signal` until `done()` (tested with the lock held) or until
    // now() reaches `deadline`. Whoever makes `done()` true notifies `signal`.
    virtual void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& signal, TimePoint deadline,
                           const std::function<bool()>& done) = 0;
};

// The machine's monotonic clock.
Clock& SteadyClock();

}  // namespace tethra
