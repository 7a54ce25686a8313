#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "app/services/app_controller.h"
#include "app/support/clock.h"
#include "app/support/single_shot_scheduler.h"
#include "app/support/sleep.h"

// Every duration of a guest's session, in one place.
struct KioskDurations {
    std::chrono::milliseconds tick{250};
    // The idle prompt's countdown and how long a time-left warning shows.
    std::chrono::milliseconds idlePrompt{10'000};
    std::chrono::milliseconds warning{10'000};
    // The last time-left warning, before the session end; the first is the server's minutes.
    std::chrono::milliseconds lastWarning{30'000};
    // No new live-view start this soon after a failed one.
    std::chrono::milliseconds liveViewRetry{2'000};
    // An idle ready camera is woken this often, by live view for `wakeHold`.
    std::chrono::milliseconds wakeEvery{60'000};
    std::chrono::milliseconds wakeHold{2'000};
    // Between two automatic sample attempts of the style step.
    std::chrono::milliseconds autoSampleEvery{3'000};
    // The longest wait for a live-view frame as the sample.
    std::chrono::milliseconds frameWait{4'000};
    // Before the phone's shutter is asked again: network trouble, and a refusal of the server.
    std::chrono::milliseconds phoneRetry{3'000};
    std::chrono::milliseconds phoneServerRetry{30'000};
};

// Where the booth's time comes from: the clocks, the pauses and the single-shot timers of the
// kiosk and of the services it drives (shutter, sample limit, Drive retries, upload report,
// the studio server's waits). The program's own unless a test passes its time itself.
struct KioskSeams {
    using TimerFactory = std::function<std::unique_ptr<SingleShotScheduler>()>;

    // Session deadlines; the wall clock only turns the server's end time into one.
    const SteadyClock* steady = nullptr;
    const Clock* wall = nullptr;
    Sleep sleep = nullptr;
    TimerFactory makeTimer = nullptr;
    // A 250 ms timer calls `tick`; a test that calls it itself turns this off.
    bool tickTimer = true;

    const SteadyClock& steadyClock() const;
    const Clock& wallClock() const;
    QCoro::Task<> pause(std::chrono::milliseconds duration) const;
    std::unique_ptr<SingleShotScheduler> timer() const;
    // The same time for the services the application controller makes.
    void handTo(AppController::Options& options) const;
};
