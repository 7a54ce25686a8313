#pragma once

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "app/support/clock.h"
#include "app/support/single_shot_scheduler.h"

// A clock that moves only when the test says so, and single-shot schedulers that fire when
// it passes their deadline.
class ManualTime final : public Clock {
public:
    QDateTime now() const override { return start_.addMSecs(elapsed_.count()); }

    std::unique_ptr<SingleShotScheduler> makeScheduler() { return std::make_unique<Scheduler>(*this); }

    // Whether any of its schedulers holds a task, so a test can tell that a wait has begun.
    bool hasPendingTask() const {
        return std::any_of(schedulers_.begin(), schedulers_.end(), [](auto* s) { return s->isPending(); });
    }

    // Moves the clock on, running each task that falls due on the way at its own moment.
    void advance(std::chrono::milliseconds by) {
        const auto target = elapsed_ + by;
        while (Scheduler* due = nextDue(target)) {
            elapsed_ = due->deadline_;
            due->fire();
        }
        elapsed_ = target;
    }

private:
    class Scheduler final : public SingleShotScheduler {
    public:
        explicit Scheduler(ManualTime& time) : time_(time) { time_.schedulers_.push_back(this); }
        ~Scheduler() override { std::erase(time_.schedulers_, this); }
        void start(std::chrono::milliseconds delay, std::function<void()> task) override {
            deadline_ = time_.elapsed_ + delay;
            task_ = std::move(task);
        }
        void cancel() override { task_ = nullptr; }
        bool isPending() const override { return static_cast<bool>(task_); }
        void fire() {
            auto task = std::move(task_);
            task_ = nullptr;
            task();
        }

        ManualTime& time_;
        std::chrono::milliseconds deadline_{0};
        std::function<void()> task_;
    };

    Scheduler* nextDue(std::chrono::milliseconds target) const {
        Scheduler* first = nullptr;
        for (auto* s : schedulers_)
            if (s->isPending() && s->deadline_ <= target && (!first || s->deadline_ < first->deadline_)) first = s;
        return first;
    }

    QDateTime start_ = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
    std::chrono::milliseconds elapsed_{0};
    std::vector<Scheduler*> schedulers_;
};
