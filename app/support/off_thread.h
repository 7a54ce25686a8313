#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <thread>
#include <type_traits>
#include <utility>

namespace off_thread_detail {

// Runs `work` once through `launch` (which runs the job it is given on some other thread)
// and resumes the awaiting coroutine on its own thread with the result, or with the
// exception `work` threw.
template <typename F, typename Launch>
QCoro::Task<std::invoke_result_t<F>> awaitWork(F work, Launch launch) {
    using Result = std::invoke_result_t<F>;
    // The exception travels beside the result: a QFuture holding one would rethrow it on
    // its own terms.
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    launch([promise, work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        promise->addResult(std::move(outcome));
        promise->finish();
    });
    Outcome outcome = co_await future;
    if (outcome.error) std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

}  // namespace off_thread_detail

// Runs `work` (which returns a value) once on Qt's global thread pool and resumes the awaiting coroutine on its own
// thread with the result, or with the exception `work` threw. For blocking file work that
// must not stall the UI; `work` shares nothing with the caller but what it captured.
template <typename F>
QCoro::Task<std::invoke_result_t<F>> offThread(F work) {
    return off_thread_detail::awaitWork(std::move(work),
                                        [](auto job) { QThreadPool::globalInstance()->start(std::move(job)); });
}

// `offThread` on `pool`, for work that must not run on the global pool's threads: Qt runs its
// own image scaling in parallel on the global pool only when called from outside it.
template <typename F>
QCoro::Task<std::invoke_result_t<F>> offThreadOn(QThreadPool& pool, F work) {
    return off_thread_detail::awaitWork(std::move(work), [&pool](auto job) { pool.start(std::move(job)); });
}

// `offThread` on a thread started for this call alone, for long work that must not hold
// one of the global pool's few threads (thumbnails and hashes wait on those).
template <typename F>
QCoro::Task<std::invoke_result_t<F>> onThreadOfItsOwn(F work) {
    return off_thread_detail::awaitWork(std::move(work), [](auto job) { std::thread(std::move(job)).detach(); });
}
