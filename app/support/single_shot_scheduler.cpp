#include "app/support/single_shot_scheduler.h"

TimerScheduler::TimerScheduler() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // The task may start the timer again, so it runs from its own copy.
        auto task = std::move(task_);
        task_ = nullptr;
        if (task) task();
    });
}

void TimerScheduler::start(std::chrono::milliseconds delay, std::function<void()> task) {
    task_ = std::move(task);
    timer_.start(delay);
}

void TimerScheduler::cancel() {
    timer_.stop();
    task_ = nullptr;
}

bool TimerScheduler::isPending() const { return timer_.isActive(); }
