#include "manual_clock.h"

#include <algorithm>

#include "patience.h"

namespace tethra::testing {
namespace {

// How often a waiter looks at the time again: the waker of `signal` does not know this
// clock, so its moves are noticed by looking.
constexpr auto kLookAgain = std::chrono::milliseconds(1);

}  // namespace

Clock::TimePoint ManualClock::now() {
    const std::lock_guard lock(mutex_);
    return now_;
}

std::chrono::system_clock::time_point ManualClock::wallTime() {
    const std::lock_guard lock(mutex_);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(now_.time_since_epoch()));
}

void ManualClock::sleepFor(Duration time) {
    std::unique_lock lock(mutex_);
    const TimePoint deadline = now_ + time;
    Waiter self{now_};
    waiters_.push_back(&self);
    changed_.notify_all();
    changed_.wait(lock, [&] {
        self.seen = now_;
        return now_ >= deadline;
    });
    std::erase(waiters_, &self);
    changed_.notify_all();
}

void ManualClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& signal, TimePoint deadline,
                            const std::function<bool()>& done) {
    Waiter self{};
    enter(self);
    while (!done() && !observe(self, deadline)) signal.wait_for(lock, kLookAgain);
    leave(self);
}

void ManualClock::advance(Duration by) {
    const std::lock_guard lock(mutex_);
    now_ += by;
    changed_.notify_all();
}

void ManualClock::awaitWaiters(std::size_t count) {
    std::unique_lock lock(mutex_);
    awaitOrThrow(
        changed_, lock, [&] { return waitingLocked(count); }, "clock waiters");
}

bool ManualClock::waiting(std::size_t count) {
    const std::lock_guard lock(mutex_);
    return waitingLocked(count);
}

void ManualClock::awaitSettled() {
    std::unique_lock lock(mutex_);
    awaitOrThrow(
        changed_, lock, [&] { return settled(); }, "clock waiters to settle");
}

void ManualClock::enter(Waiter& waiter) {
    const std::lock_guard lock(mutex_);
    waiter.seen = now_ - Duration(1);  // not seen yet
    waiters_.push_back(&waiter);
    changed_.notify_all();
}

void ManualClock::leave(Waiter& waiter) {
    const std::lock_guard lock(mutex_);
    std::erase(waiters_, &waiter);
    changed_.notify_all();
}

bool ManualClock::observe(Waiter& waiter, TimePoint deadline) {
    const std::lock_guard lock(mutex_);
    if (now_ >= deadline) return true;
    if (waiter.seen != now_) {
        waiter.seen = now_;
        changed_.notify_all();
    }
    return false;
}

bool ManualClock::waitingLocked(std::size_t count) const { return waiters_.size() >= count && settled(); }

bool ManualClock::settled() const {
    return std::all_of(waiters_.begin(), waiters_.end(), [this](const Waiter* waiter) { return waiter->seen == now_; });
}

}  // namespace tethra::testing
