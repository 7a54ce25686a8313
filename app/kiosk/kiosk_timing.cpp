/*
 * Chooses, for each time source separately, between one passed in and the program's own, so a
 * caller may replace just the wall clock or just the timers.
 */
#include "app/kiosk/kiosk_timing.h"

namespace {

// At file scope because the accessors return references to them.
const SystemSteadyClock kSteady;
const SystemClock kWall;

}  // namespace

const SteadyClock& KioskSeams::steadyClock() const { return steady ? *steady : kSteady; }

const Clock& KioskSeams::wallClock() const { return wall ? *wall : kWall; }

QCoro::Task<> KioskSeams::pause(std::chrono::milliseconds duration) const {
    return sleep ? sleep(duration) : qtSleep(duration);
}

std::unique_ptr<SingleShotScheduler> KioskSeams::timer() const {
    return makeTimer ? makeTimer() : std::make_unique<TimerScheduler>();
}

// Copies only the sources that were set, so the other options keep what they held. The steady
// clock is not handed on.
void KioskSeams::handTo(AppController::Options& options) const {
    if (makeTimer) {
        options.makeTimer = makeTimer;
        options.drive.makeTimer = makeTimer;
    }
    if (wall) {
        options.clock = wall;
        options.drive.clock = wall;
        options.online.clock = wall;
        options.account.clock = wall;
    }
    if (sleep) {
        options.online.sleep = sleep;
        options.account.sleep = sleep;
    }
}
