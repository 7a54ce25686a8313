#pragma once

#include <QTimer>
#include <chrono>
#include <coroutine>
#include <list>
#include <memory>
#include <qcoro/qcorotask.h>

namespace ptpip {

// Coroutines waiting for something to happen on a socket, resumed directly by `wake` (not
// through the event queue, as QCoro's signal waits are): closing a connection thus ends
// every wait on it before the one who closed it goes on, while its owner is still whole.
class Wakeup {
public:
    Wakeup() = default;
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    // True when woken, false when the time-out passed first; a negative one never passes.
    QCoro::Task<bool> wait(std::chrono::milliseconds timeout);
    void wake();

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        bool woken = false;
    };
    // Trivial, so that the compiler may copy and destroy it as it likes inside co_await.
    struct Suspend {
        Wakeup* wakeup;
        Waiter* waiter;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const;
        void await_resume() const noexcept {}
    };

    std::list<Waiter*> waiters_;
};

}  // namespace ptpip
