#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>
#include <chrono>

// Qt's animations, moved on only when the test says so, one 16 ms frame at a time, with the
// Qt loop run between frames (animations start at its next turn).
class ManualAnimations final : public QAnimationDriver {
public:
    static constexpr std::chrono::milliseconds frame{16};

    ManualAnimations() { install(); }
    ~ManualAnimations() override { uninstall(); }

    // Qt counts from each start of the driver (it stops whenever no animation runs).
    qint64 elapsed() const override { return elapsed_ - startedAt_; }

    void advance(std::chrono::milliseconds by) {
        QCoreApplication::processEvents();
        for (std::chrono::milliseconds passed(0); passed < by; passed += frame) {
            elapsed_ += std::min(frame, by - passed).count();
            QAnimationDriver::advance();
            QCoreApplication::processEvents();
        }
    }

protected:
    void start() override {
        startedAt_ = elapsed_;
        QAnimationDriver::start();
    }

private:
    qint64 elapsed_ = 0;
    qint64 startedAt_ = 0;
};
