#pragma once

#include <exception>
#include <qcoro/qcorotask.h>
#include <vector>

// Awaits every task, so that none is left running, then rethrows the first failure.
inline QCoro::Task<> awaitAll(std::vector<QCoro::Task<>> tasks) {
    std::exception_ptr firstFailure;
    for (QCoro::Task<>& task : tasks) {
        try {
            co_await task;
        } catch (...) {
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    if (firstFailure) std::rethrow_exception(firstFailure);
}
