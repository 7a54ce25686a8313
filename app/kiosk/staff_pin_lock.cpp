#include "app/kiosk/staff_pin_lock.h"

#include <algorithm>

StaffPinLock::StaffPinLock(const SteadyClock& clock) : clock_(clock) {}

StaffPinLock& StaffPinLock::program() {
    static const SystemSteadyClock clock;
    static StaffPinLock lock(clock);
    return lock;
}

std::chrono::milliseconds StaffPinLock::waitLeft() const {
    if (!until_) return {};
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(*until_ - clock_.now()),
                    std::chrono::milliseconds{});
}

void StaffPinLock::miss() {
    ++misses_;
    if (misses_ < freeMisses) return;
    // Doubling stops at the longest wait, long before the shift could overflow.
    std::chrono::milliseconds wait = firstWait;
    for (int extra = misses_ - freeMisses; extra > 0 && wait < longestWait; --extra) wait *= 2;
    until_ = clock_.now() + std::min(wait, longestWait);
}

void StaffPinLock::pass() {
    misses_ = 0;
    until_.reset();
}
