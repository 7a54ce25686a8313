#pragma once

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

#include "app/support/clock.h"
#include "app/support/single_shot_scheduler.h"
#include "app/support/sleep.h"

// A wall clock and a steady clock that move only when the test says so, with single-shot
// schedulers and sleeps that end when the time passes their deadline. Schedulers and sleeps
// go by the steady clock: a step of the wall clock alone moves no deadline.
class ManualTime final : public Clock {
public:
    QDateTime now() const override { return start_.addMSecs((elapsed_ + wallStep_).count()); }

    const SteadyClock& steady() const { return steady_; }

    std::unique_ptr<SingleShotScheduler> makeScheduler() { return std::make_unique<Scheduler>(*this); }

    // A sleep that ends when `advance` reaches its deadline.
    Sleep sleeper() {
        return [this](std::chrono::milliseconds duration) { return sleepFor(duration); };
    }

    // Sets the wall clock forward (or back, with a negative step) as a user or a time server
    // would, leaving the steady clock where it is.
    void stepWallClock(std::chrono::milliseconds by) { wallStep_ += by; }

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
    class Steady final : public SteadyClock {
    public:
        explicit Steady(const ManualTime& time) : time_(time) {}
        std::chrono::steady_clock::time_point now() const override {
            return std::chrono::steady_clock::time_point(time_.elapsed_);
        }

    private:
        const ManualTime& time_;
    };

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

    // Resumes the sleeping coroutine from its scheduler's task, as a Qt timer would from the
    // event loop.
    struct Wake {
        Scheduler& scheduler;
        std::chrono::milliseconds duration;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> sleeping) {
            scheduler.start(duration, [sleeping] { sleeping.resume(); });
        }
        void await_resume() const noexcept {}
    };

    QCoro::Task<> sleepFor(std::chrono::milliseconds duration) {
        Scheduler wake(*this);
        co_await Wake{wake, duration};
    }

    Scheduler* nextDue(std::chrono::milliseconds target) const {
        Scheduler* first = nullptr;
        for (auto* s : schedulers_)
            if (s->isPending() && s->deadline_ <= target && (!first || s->deadline_ < first->deadline_)) first = s;
        return first;
    }

    QDateTime start_ = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
    std::chrono::milliseconds elapsed_{0};
    std::chrono::milliseconds wallStep_{0};
    Steady steady_{*this};
    std::vector<Scheduler*> schedulers_;
};
