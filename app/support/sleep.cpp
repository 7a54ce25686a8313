#include "app/support/sleep.h"

#include <qcoro/qcorotimer.h>

QCoro::Task<> qtSleep(std::chrono::milliseconds duration) {
    auto slept = QCoro::sleepFor(duration);
    co_await slept;
}
