#pragma once

#include <QFuture>
#include <QPromise>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <utility>

// Runs asynchronous steps strictly one after another, in the order they were added: each
// starts when every earlier one has ended, however it ended. UI thread only.
class TaskChain {
public:
    TaskChain() {
        QPromise<void> done;
        done.start();
        done.finish();
        last_ = done.future();
    }

    // `start` (a callable giving a QCoro::Task) runs once the earlier steps have ended; the
    // step's result or failure reaches the caller and never the later steps.
    template <typename Start>
    auto then(Start start) -> decltype(start()) {
        QFuture<void> previous = last_;
        auto ended = std::make_shared<QPromise<void>>();
        ended->start();
        last_ = ended->future();
        return _run(std::move(start), std::move(previous), std::move(ended));
    }

private:
    struct Ends {
        std::shared_ptr<QPromise<void>> promise;
        ~Ends() { promise->finish(); }
    };

    template <typename Start>
    static auto _run(Start start, QFuture<void> previous, std::shared_ptr<QPromise<void>> ended)
        -> decltype(start()) {
        const Ends ends{std::move(ended)};
        co_await previous;
        auto step = start();
        co_return co_await step;
    }

    QFuture<void> last_;
};
