#include "app/camera/wakeup.h"

#include <utility>

namespace ptpip {

void Wakeup::Suspend::await_suspend(std::coroutine_handle<> handle) const {
    waiter->handle = handle;
    wakeup->waiters_.push_back(waiter);
}

QCoro::Task<bool> Wakeup::wait(std::chrono::milliseconds timeout) {
    Waiter waiter;
    std::unique_ptr<QTimer, void (*)(QTimer*)> timer(nullptr, [](QTimer* t) {
        t->stop();
        t->deleteLater();
    });
    if (timeout.count() >= 0) {
        timer.reset(new QTimer());
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &QTimer::timeout, [this, &waiter] {
            waiters_.remove(&waiter);
            waiter.handle.resume();
        });
        timer->start(timeout);
    }
    const Suspend suspend{this, &waiter};
    co_await suspend;
    co_return waiter.woken;
}

void Wakeup::wake() {
    // Whoever is resumed may wait again, or end this object's owner.
    const std::list<Waiter*> waiting = std::exchange(waiters_, {});
    for (Waiter* waiter : waiting) {
        waiter->woken = true;
        waiter->handle.resume();
    }
}

}  // namespace ptpip
