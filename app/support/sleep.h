#pragma once

#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

// A pause inside a coroutine, injected where a service waits between attempts, so that
// tests pass the time themselves.
using Sleep = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

// On a Qt timer, the program's own.
QCoro::Task<> qtSleep(std::chrono::milliseconds duration);
