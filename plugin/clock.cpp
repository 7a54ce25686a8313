#include "clock.h"

#include <thread>

namespace tethra {
namespace {

class MachineClock final : public Clock {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
    std::chrono::system_clock::time_point wallTime() override { return std::chrono::system_clock::now(); }

    void sleepFor(Duration time) override { std::this_thread::sleep_for(time); }

    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& signal, TimePoint deadline,
                   const std::function<bool()>& done) override {
        signal.wait_until(lock, deadline, done);
    }
};

}  // namespace

Clock& SteadyClock() {
    static MachineClock clock;
    return clock;
}

}  // namespace tethra
