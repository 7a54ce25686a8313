#pragma once

#include <QTimer>
#include <chrono>
#include <functional>

// Runs one task once after a delay; starting again replaces the pending task. The program
// uses a Qt timer on the UI thread; tests drive their own.
class SingleShotScheduler {
public:
    virtual ~SingleShotScheduler() = default;
    // Cancels a pending task and schedules `task` to run once after `delay`.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    virtual void cancel() = 0;
    virtual bool isPending() const = 0;
};

class TimerScheduler final : public SingleShotScheduler {
public:
    TimerScheduler();
    void start(std::chrono::milliseconds delay, std::function<void()> task) override;
    void cancel() override;
    bool isPending() const override;

private:
    QTimer timer_;
    std::function<void()> task_;
};
