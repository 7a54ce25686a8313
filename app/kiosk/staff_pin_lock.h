#pragma once

#include <chrono>
#include <optional>

#include "app/support/clock.h"

// Keeps a guest from guessing the staff PIN: after five wrong PINs in a row the PIN is not
// taken for 30 seconds, and each further miss doubles the wait, up to 15 minutes. A right
// PIN forgives every miss. One lock serves the program for its whole run, whichever dialog
// asks; a restart forgets it.
class StaffPinLock {
public:
    static constexpr int freeMisses = 5;
    static constexpr std::chrono::milliseconds firstWait{30'000};
    static constexpr std::chrono::milliseconds longestWait{15 * 60'000};

    // `clock` must outlive the lock.
    explicit StaffPinLock(const SteadyClock& clock);

    // The program's lock, on the system's steady clock.
    static StaffPinLock& program();

    // How long until a PIN is taken again; zero when it is taken now.
    std::chrono::milliseconds waitLeft() const;
    void miss();
    void pass();

private:
    const SteadyClock& clock_;
    int misses_ = 0;
    std::optional<std::chrono::steady_clock::time_point> until_;
};
