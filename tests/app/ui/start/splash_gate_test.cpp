// The splash over a start task the test finishes or fails itself, on animations it moves on.
#include <QPromise>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

#include "app/l10n/tr.h"
#include "app/ui/start/splash_gate.h"
#include "app/ui/start/splash_view.h"
#include "tests/app/support/manual_animations.h"
#include "tests/app/support/print_qstring.h"

namespace {

using namespace std::chrono_literals;

// The gate waits on the future of `task_`, and its animations move when a test calls
// animations_.advance(), so the end of the start and the end of the intro can come in either
// order. `gate_` is declared last and so destroyed first, while the promise and the animations it
// uses still exist.
class Splash : public ::testing::Test {
protected:
    Splash() {
        // One test switches to Vietnamese, so English is set again before each test.
        l10n::setVietnamese(false);
        task_.start();
    }

    // The gate, with the desktop asking for reduced motion at once when `reduced`; the
    // desktop's answer can also come later, through `answer_`.
    void open(bool reduced = false) {
        ReducedMotionQuery query = [this, reduced](QObject*, std::function<void()> whenReduced) {
            // The callback is called before it is moved, since a moved-from function can no longer
            // be relied on.
            if (reduced) whenReduced();
            answer_ = std::move(whenReduced);
        };
        // `built_` stays null until the gate calls this builder, which is how the tests see
        // whether the app was made.
        gate_ = std::make_unique<SplashGate>(task_.future(), [this] { return built_ = new QWidget; }, query);
        gate_->resize(800, 600);
        gate_->show();
    }

    void finish() {
        task_.finish();
        // The gate learns of the finished future through the event loop, so the events are
        // processed before a test checks anything.
        QCoreApplication::processEvents();
    }
    void fail(const char* error) {
        // Storing the exception does not end the task by itself, so finish() follows.
        task_.setException(std::make_exception_ptr(std::runtime_error(error)));
        finish();
    }

    ManualAnimations animations_;
    QPromise<void> task_;
    QWidget* built_ = nullptr;
    std::function<void()> answer_;
    std::unique_ptr<SplashGate> gate_;
};

TEST_F(Splash, AStartThatFinishesEarlyWaitsForTheIntroThenCrossFadesToTheApp) {
    open();
    finish();
    animations_.advance(1000ms);
    ASSERT_NE(gate_->splash(), nullptr);
    EXPECT_NEAR(gate_->splash()->progress(), 1000.0 / SplashGate::introMs, 0.02);
    EXPECT_EQ(built_, nullptr);

    // 1000 ms were not enough, but 1000 + 520 = 1520 ms pass the end of the intro. The start ended
    // long before, so the app is built at that moment.
    animations_.advance(520ms);
    ASSERT_NE(built_, nullptr);
    EXPECT_EQ(gate_->app(), built_);
    EXPECT_EQ(built_->objectName(), "app");
    EXPECT_TRUE(gate_->fading());
    animations_.advance(460ms);
    EXPECT_FALSE(gate_->fading());
    EXPECT_EQ(built_->graphicsEffect(), nullptr) << "drawn as it is once the fade is over";
    EXPECT_EQ(gate_->findChild<SplashView*>(), nullptr) << "never shown again";
}

TEST_F(Splash, AStartThatTakesLongerKeepsTheLastFrameUntilItEnds) {
    open();
    animations_.advance(3000ms);
    ASSERT_NE(gate_->splash(), nullptr);
    EXPECT_EQ(gate_->splash()->progress(), 1);
    EXPECT_EQ(built_, nullptr);
    // The intro is over by now, so the app appears within finish() without moving the animations.
    finish();
    EXPECT_NE(built_, nullptr);
}

TEST_F(Splash, AFailureShowsItsErrorOnlyOnceTheIntroEndedAndStaysThere) {
    open();
    fail("the folder is gone");
    animations_.advance(1000ms);
    EXPECT_FALSE(gate_->splash()->showsError());
    // The failure came first but waits for the intro: hidden at 1000 ms, shown at 1600 ms.
    animations_.advance(600ms);
    EXPECT_TRUE(gate_->splash()->showsError());
    auto* text = gate_->splash()->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), "Orvela could not start:\nthe folder is gone");
    // The view has to make its text anew on a language change. The heading is translated, while
    // the error stays as it was thrown.
    l10n::setVietnamese(true);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(gate_->splash(), &change);
    EXPECT_EQ(text->text(), "Orvela không khởi động được:\nthe folder is gone");
    animations_.advance(5000ms);
    EXPECT_EQ(built_, nullptr);
}

TEST_F(Splash, WithReducedMotionTheLastFrameShowsAtOnceAndTheAppFollowsTheStart) {
    open(/*reduced=*/true);
    // No time is advanced in this test, so the last frame and the start of the fade cannot come
    // from a running intro.
    EXPECT_EQ(gate_->splash()->progress(), 1);
    finish();
    ASSERT_NE(built_, nullptr);
    EXPECT_TRUE(gate_->fading());
}

TEST_F(Splash, TheIntroRunsWhileTheDesktopIsAskedAndALateAnswerEndsItAtOnce) {
    open();
    finish();
    animations_.advance(300ms);
    EXPECT_NEAR(gate_->splash()->progress(), 0.2, 0.02);
    // The start has already finished, so ending the intro builds the app within this very call.
    answer_();
    EXPECT_NE(built_, nullptr) << "the intro counts as ended";
    EXPECT_TRUE(gate_->fading());
}

}  // namespace
