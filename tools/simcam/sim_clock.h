#pragma once

#include <atomic>

#include "clock.h"

namespace tethra::simcam {

// Time that passes only when someone waits: a sleep moves it on at once, and a wait
// whose condition is not met runs straight to its deadline. Time-outs of minutes take
// no real time, and what they add up to can be read back.
class SimClock final : public Clock {
public:
    TimePoint now() override { return TimePoint(Duration(elapsed_.load())); }
    // The calendar moves with the simulated time, from the moment setWallTime names.
    std::chrono::system_clock::time_point wallTime() override {
        return std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(Duration(wallStart_.load() + elapsed_.load())));
    }
    void setWallTime(std::chrono::system_clock::time_point at) {
        wallStart_ = std::chrono::duration_cast<Duration>(at.time_since_epoch()).count() - elapsed_.load();
    }
    void sleepFor(Duration time) override { elapsed_ += time.count(); }
    void waitUntil(std::unique_lock<std::mutex>&, std::condition_variable&, TimePoint deadline,
                   const std::function<bool()>& done) override {
        if (done()) return;
        const auto target = deadline.time_since_epoch().count();
        auto current = elapsed_.load();
        while (current < target && !elapsed_.compare_exchange_weak(current, target)) {
        }
    }

    Duration elapsed() const { return Duration(elapsed_.load()); }

private:
    std::atomic<Duration::rep> elapsed_{0};
    std::atomic<Duration::rep> wallStart_{0};
};

}  // namespace tethra::simcam
