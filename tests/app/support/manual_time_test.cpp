#include "tests/app/support/manual_time.h"

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "qt_task.h"

namespace {

using namespace std::chrono_literals;

QCoro::Task<> sleepThenNote(Sleep sleep, std::chrono::milliseconds duration, std::vector<QString>& woken, QString name) {
    auto slept = sleep(duration);
    co_await slept;
    woken.push_back(name);
}

TEST(ManualTimeTest, SleepsEndInDeadlineOrderOnlyWhenTheTimeIsPassed) {
    ManualTime time;
    std::vector<QString> woken;
    auto later = testsupport::startTask(sleepThenNote(time.sleeper(), 3s, woken, "later"));
    auto sooner = testsupport::startTask(sleepThenNote(time.sleeper(), 1s, woken, "sooner"));

    time.advance(999ms);
    EXPECT_TRUE(woken.empty());
    EXPECT_TRUE(time.hasPendingTask()) << "a sleep shows as a pending wait";
    time.advance(5s);
    EXPECT_EQ(woken, (std::vector<QString>{"sooner", "later"}));
    EXPECT_TRUE(sooner->done && later->done);
    EXPECT_FALSE(time.hasPendingTask());
}

TEST(ManualTimeTest, AWallClockStepMovesNeitherTheSteadyClockNorADeadline) {
    ManualTime time;
    const auto wallBefore = time.now();
    const auto steadyBefore = time.steady().now();
    std::vector<QString> woken;
    auto sleeping = testsupport::startTask(sleepThenNote(time.sleeper(), 2s, woken, "woke"));

    time.stepWallClock(1h);
    time.stepWallClock(-3h);
    EXPECT_EQ(wallBefore.secsTo(time.now()), -2 * 3600);
    EXPECT_EQ(time.steady().now(), steadyBefore);
    EXPECT_TRUE(woken.empty());

    time.advance(2s);
    EXPECT_EQ(woken, std::vector<QString>{"woke"});
    EXPECT_EQ(time.steady().now() - steadyBefore, 2s);
    EXPECT_EQ(wallBefore.secsTo(time.now()), -2 * 3600 + 2);
}

}  // namespace
