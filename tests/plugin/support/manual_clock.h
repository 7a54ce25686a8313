#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "clock.h"

namespace tethra::testing {

// A clock that moves only when the test says so. A test can wait until every thread that
// waits on the clock has seen the time it was moved to and gone on waiting, so that it can
// tell that nothing fell due.
class ManualClock final : public Clock {
public:
    TimePoint now() override;
    // The calendar starts at the epoch and moves with the clock.
    std::chrono::system_clock::time_point wallTime() override;
    void sleepFor(Duration time) override;
    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& signal, TimePoint deadline,
                   const std::function<bool()>& done) override;

    void advance(Duration by);
    // Until `count` threads wait on the clock and all of them have seen its time.
    void awaitWaiters(std::size_t count);
    // Whether that holds now.
    bool waiting(std::size_t count);
    // Until every thread waiting on the clock has seen its time.
    void awaitSettled();

private:
    struct Waiter {
        TimePoint seen;
    };

    void enter(Waiter& waiter);
    void leave(Waiter& waiter);
    // Notes that `waiter` has seen the time; true when `deadline` has come.
    bool observe(Waiter& waiter, TimePoint deadline);
    bool settled() const;
    bool waitingLocked(std::size_t count) const;

    std::mutex mutex_;
    std::condition_variable changed_;
    TimePoint now_{};
    std::vector<Waiter*> waiters_;
};

}  // namespace tethra::testing
