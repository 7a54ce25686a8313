#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "app/support/single_shot_scheduler.h"

// A task run every `period` on a single-shot scheduler, armed again before each run so the
// task may stop it. Destroying it stops it.
class RepeatingTimer {
public:
    explicit RepeatingTimer(std::unique_ptr<SingleShotScheduler> scheduler) : scheduler_(std::move(scheduler)) {}

    void start(std::chrono::milliseconds period, std::function<void()> task) {
        period_ = period;
        task_ = std::move(task);
        arm();
    }
    void stop() { scheduler_->cancel(); }
    bool running() const { return scheduler_->isPending(); }

private:
    void arm() {
        scheduler_->start(period_, [this] {
            arm();
            // A copy: the task may end this timer's owner, and the timer with it.
            const std::function<void()> task = task_;
            task();
        });
    }

    std::unique_ptr<SingleShotScheduler> scheduler_;
    std::chrono::milliseconds period_{0};
    std::function<void()> task_;
};
