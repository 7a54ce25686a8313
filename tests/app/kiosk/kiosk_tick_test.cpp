// The kiosk's 250 ms tick: idle prompt, time-left warnings, the end of time, live view and
// the camera's wake-up, the automatic sample; and the session's edges around it.
#include "tests/app/kiosk/kiosk_fixture.h"

#include "tests/app/support/file_helpers.h"

namespace kiosktest {
namespace {

class KioskTickTest : public KioskTest {
protected:
    std::vector<std::uint16_t> operations() const { return fujifilm->operationsReceived(); }
    // Counts what the simulated camera has received so far, not since the last call. A test
    // interested in one stretch takes a count before it and compares. The local copy matters:
    // operations() returns by value, so begin() and end() of two calls would belong to different
    // vectors.
    int countOf(std::uint16_t code) const {
        const auto received = operations();
        return int(std::count(received.begin(), received.end(), code));
    }
};

TEST_F(KioskTickTest, TheWelcomeStepNeverNotifiesNorAsksWhetherTheGuestIsThere) {
    start(false);
    pass(10min);
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(kiosk->idlePrompt());
}

TEST_F(KioskTickTest, TheIdlePromptShowsOnlyOnTheBookingAndResetsAfterTenSeconds) {
    kioskSettings({{"idleSeconds", 30}});
    book();
    start(false);
    ASSERT_EQ(testsupport::waitForTask(kiosk->enterPin(qtext(kPin))), std::nullopt);
    ASSERT_EQ(kiosk->step(), KioskStep::order);
    // One second short of the 30 set above; the next pass() reaches it, so both sides of the limit
    // are checked.
    pass(29s);
    EXPECT_FALSE(kiosk->idlePrompt());
    pass(1s);
    ASSERT_TRUE(kiosk->idlePrompt());
    EXPECT_EQ(kiosk->idlePromptLeft(), 10s);
    kiosk->touch();
    EXPECT_FALSE(kiosk->idlePrompt()) << "a touch clears it";
    // The touch started the count again, so it takes another full 30 seconds and not a remainder.
    pass(30s);
    ASSERT_TRUE(kiosk->idlePrompt());
    // One 250 ms tick short of the prompt's ten seconds. The tick after it goes back to welcome
    // and drops the PIN.
    pass(9750ms);
    EXPECT_EQ(kiosk->step(), KioskStep::order);
    pass(250ms);
    EXPECT_EQ(kiosk->step(), KioskStep::welcome);
    EXPECT_FALSE(kiosk->pin());

    // During a session nobody's touch is needed.
    kioskSettings({{"idleSeconds", 30}, {"themeId", "velmoor"}});
    // Velmoor has customerStyle off, so enter() goes straight to shooting and does not stop at the
    // style step.
    app->kiosk().update({.themeId = QStringLiteral("velmoor")});
    ASSERT_NO_FATAL_FAILURE(enter());
    // Ten times the idle limit of 30 seconds.
    pass(5min);
    EXPECT_FALSE(kiosk->idlePrompt());
    EXPECT_EQ(kiosk->step(), KioskStep::shooting);
}

// The warnings shown during a session: when each begins (seconds left) and how long it lasts.
TEST_F(KioskTickTest, EachThresholdWarnsOnceForTenSeconds) {
    struct Row {
        const char* name;
        int sessionSeconds;
        int warnMinutes;
        std::vector<int> warnedAt;
    };
    // Warnings begin at warnMinutes and at 30 seconds left: 2 minutes give 120 and 30. A 90-second
    // session is already below 120 when it starts, so its first warning comes at 90. Zero minutes
    // leaves only the one at 30.
    const std::vector<Row> rows{
        {"two minutes and half a minute", 180, 2, {120, 30}},
        {"a session shorter than the first threshold warns at once", 90, 2, {90, 30}},
        {"no minutes warning", 180, 0, {30}},
    };
    start(false);
    app->kiosk().update({.themeId = QStringLiteral("velmoor")});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Built from the row's numbers so that each row has its own order: 180 seconds and 2
        // minutes give PIN "51802" and id "ord-51802".
        const std::string pin = std::string("5") + std::to_string(row.sessionSeconds) + std::to_string(row.warnMinutes);
        const std::string id = "ord-" + pin;
        Json order = orderJson(1min, id, "W-" + pin);
        // Replaces the end that orderJson() set with the row's length in seconds, counted from the
        // test's clock.
        order["endsAt"] = time.now().addSecs(row.sessionSeconds).toUTC().toString(Qt::ISODate).toStdString();
        studio.addOrder({.pin = pin, .preview = Json::object(), .order = order});
        redeemWith(order, row.warnMinutes);
        ASSERT_NO_FATAL_FAILURE(enter(pin));
        std::vector<int> warnedAt;
        std::vector<std::chrono::milliseconds> shown;
        bool was = false;
        std::chrono::milliseconds since{0};
        // Each pass reads the state first and then moves the clock by one tick. The loop ends by
        // itself when the time is up and the step leaves shooting.
        while (kiosk->step() == KioskStep::shooting) {
            const bool warning = kiosk->warning();
            if (warning && !was) {
                // Rounds up to whole seconds, so a warning seen up to one tick late still matches:
                // 29750 ms left gives 30.
                warnedAt.push_back(int((kiosk->timeLeft() + 999ms) / 1s));
                since = 0ms;
            }
            // A duration is noted only when its warning goes away, so one still showing at the end
            // of the session would be absent here and fail the size comparison. Ten seconds are 40
            // ticks of 250 ms.
            if (!warning && was) shown.push_back(since);
            was = warning;
            pass(250ms);
            since += 250ms;
        }
        EXPECT_EQ(warnedAt, row.warnedAt);
        EXPECT_EQ(shown, std::vector<std::chrono::milliseconds>(row.warnedAt.size(), 10s));
        kiosk->reset();
    }
}

// A step of the system clock moves no deadline of a session.
TEST_F(KioskTickTest, AWallClockStepChangesNothing) {
    book(10min);
    start(false);
    app->kiosk().update({.themeId = QStringLiteral("velmoor")});
    ASSERT_NO_FATAL_FAILURE(enter());
    for (const auto step : {1h, -2h}) {
        // Taken anew for each step, so the time left has to drop by exactly the one tick passed,
        // whether the wall clock jumps an hour forward or two back.
        const auto left = kiosk->timeLeft();
        time.stepWallClock(step);
        pass(250ms);
        EXPECT_EQ(kiosk->step(), KioskStep::shooting);
        EXPECT_EQ(kiosk->timeLeft(), left - 250ms);
    }
}

TEST_F(KioskTickTest, TimeUpDuringACountdownEndsAfterTheShot) {
    book(1min);
    start();
    readyCamera();
    app->tetherSettings().setCountdown(5);
    app->kiosk().update({.themeId = QStringLiteral("velmoor")});
    ASSERT_NO_FATAL_FAILURE(enter());
    // Leaves 3 seconds of the one-minute session, less than the 5-second countdown, so the time
    // runs out while it is counting.
    pass(57s);
    kiosk->shoot();
    ASSERT_TRUE(app->shutter().countdown());
    // Now 61 seconds in: the time left stays at zero and does not go negative, and the countdown
    // still has a second to go.
    pass(4s);
    EXPECT_EQ(kiosk->timeLeft(), 0ms);
    EXPECT_EQ(kiosk->step(), KioskStep::shooting) << "ended during the countdown";
    ASSERT_TRUE(tickUntil([&] { return kiosk->step() == KioskStep::qr; }));
    ASSERT_TRUE(tickUntil([&] { return !requestsTo("/orders/ord-7/finish").empty(); }));
    // The shot taken after the time was up is counted in what the studio is told.
    EXPECT_EQ(Json::parse(requestsTo("/orders/ord-7/finish").front().body)["shots"], 1);
}

TEST_F(KioskTickTest, LiveViewThatFailsIsTriedAgainEveryTwoSeconds) {
    book();
    start();
    readyCamera();
    fujifilm->setOperation(ptp::kInitiateOpenCapture, [](const tethra::simcam::SimRequest&) {
        return tethra::simcam::SimReply{.code = 0x2019};
    });
    app->kiosk().update({.themeId = QStringLiteral("velmoor")});
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_TRUE(tickUntil([&] { return kiosk->liveViewError().has_value(); }));
    // Taken once the first failure is known, so the tries that led to it are left out.
    const int first = countOf(ptp::kInitiateOpenCapture);
    for (int second = 0; second < 8; ++second) {
        (void)passTimeUntil([] { return false; }, 100ms);
        pass(1s);
    }
    const int tries = countOf(ptp::kInitiateOpenCapture) - first;
    // Eight seconds at one try every two give four. The last can fall just outside the loop,
    // depending on when the first failure came, so three are accepted too.
    EXPECT_GE(tries, 3);
    EXPECT_LE(tries, 4);
    EXPECT_TRUE(kiosk->liveViewError());
}

// An idle ready camera gets live view for 2 s every 60 s; a guest reaching the style step
// meanwhile keeps it.
TEST_F(KioskTickTest, TheIdleCameraIsWokenEveryMinuteAndKeptAwakeOnReachingStyle) {
    book();
    start();
    readyCamera();
    pass(59s);
    EXPECT_FALSE(app->camera().liveViewOn());
    // Brings the total to 60.25 seconds, one tick past the minute.
    pass(1250ms);
    ASSERT_TRUE(tickUntil([&] { return app->camera().liveViewOn(); }, 1s));
    ASSERT_TRUE(tickUntil([&] { return !app->camera().liveViewOn(); }, 3s));
    EXPECT_FALSE(kiosk->liveViewOn());

    pass(59s);
    ASSERT_TRUE(tickUntil([&] { return app->camera().liveViewOn(); }, 2s));
    // The guest has to arrive while the wake-up is still running, so this follows directly on live
    // view coming on.
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_EQ(kiosk->step(), KioskStep::style);
    // Live view during the wake-up would prove nothing. Once it has ended, live view that is still
    // on belongs to the style step.
    ASSERT_TRUE(tickUntil([&] { return !kiosk->waking(); }, 3s));
    EXPECT_TRUE(kiosk->liveViewOn());
    EXPECT_TRUE(app->camera().liveViewOn());
}

// The style step's automatic sample: the camera once, then live-view frames every 3 s.
TEST_F(KioskTickTest, OnlyTheFirstAutomaticSampleFiresTheCamera) {
    book();
    start();
    readyCamera();
    // With the capture refused, a sample can only come from a live-view frame. The attempt itself
    // is still counted below.
    fujifilm->setOperation(ptp::kInitiateCapture, [](const tethra::simcam::SimRequest&) {
        return tethra::simcam::SimReply{.code = 0x2019};
    });
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_EQ(kiosk->step(), KioskStep::style);
    ASSERT_TRUE(tickUntil([&] { return kiosk->sample() != nullptr; }));
    EXPECT_EQ(countOf(ptp::kInitiateCapture), 1);
    EXPECT_EQ(kiosk->sample()->path().extension(), ".jpg");
    EXPECT_TRUE(logHas("Sample shot: "));
    // The guest's own refresh tries the camera first.
    const int before = countOf(ptp::kInitiateCapture);
    const auto refreshing = testsupport::startTask(kiosk->refreshSample());
    ASSERT_TRUE(tickUntil([&] { return refreshing->done; }));
    EXPECT_EQ(countOf(ptp::kInitiateCapture), before + 1);
}

// A reset or the page closed while the order is redeemed: nothing goes on after it.
TEST_F(KioskTickTest, AResetOrDisposeDuringTheRedeemWins) {
    book();
    start(false);
    // The reset goes first because disposing ends the controller that both passes use.
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "dispose" : "reset");
        if (!kiosk) open();
        ASSERT_EQ(testsupport::waitForTask(kiosk->enterPin(qtext(kPin))), std::nullopt);
        // Holds back one reply for 300 ms, so the reset or disposal falls while the redeem is
        // still under way.
        studio.setFault("POST /kiosk/redeem", {.beforeHeaders = 300ms, .times = 1});
        const auto redeeming = testsupport::startTask(kiosk->startOnlineSession());
        // Waits until the request has arrived; acting sooner could leave nothing in flight to
        // interrupt.
        ASSERT_TRUE(eventually([&] { return !requestsTo("/kiosk/redeem").empty(); }));
        // Turns null by itself when the controller is deleted, which the plain checks on `kiosk`
        // could not show.
        const QPointer<KioskController> watched = kiosk;
        if (closing) {
            kiosk->dispose();
        } else {
            kiosk->reset();
        }
        // The late reply has to be dealt with before the checks below mean anything: they look for
        // a route or live view it might still have started.
        ASSERT_TRUE(eventually([&] { return redeeming->done; }));
        testsupport::drainUiQueue();
        EXPECT_TRUE(app->drive().routes().empty());
        EXPECT_FALSE(app->camera().liveViewOn());
        if (closing) {
            kiosk = nullptr;
            ASSERT_TRUE(eventually([&] {
                // Deferred deletions are asked for by name, since processing ordinary events can
                // leave them waiting.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return watched.isNull();
            }));
            EXPECT_EQ(app->library().folder(), studioFolder) << "the studio's folder is open again";
        } else {
            EXPECT_EQ(kiosk->step(), KioskStep::welcome);
            EXPECT_FALSE(kiosk->order());
        }
        // Otherwise the wait for the redeem in the second pass would be met at once by the request
        // of the first.
        studio.clearRequests();
    }
}

// Leaving the booth gives the studio its folder back, unless the staff opened another.
TEST_F(KioskTickTest, ClosingThePageReopensTheStudiosFolder) {
    book();
    start(false);
    app->kiosk().update({.themeId = QStringLiteral("velmoor")});
    ASSERT_NO_FATAL_FAILURE(enter());
    // Makes sure the session really moved to another folder, or the last check would hold without
    // anything being reopened.
    ASSERT_NE(app->library().folder(), studioFolder);
    kiosk->endSession();
    ASSERT_EQ(kiosk->step(), KioskStep::qr);
    kiosk->dispose();
    ASSERT_NO_FATAL_FAILURE(gone());
    ASSERT_TRUE(eventually([&] { return app->library().folder() == studioFolder; }));
}

// Only the order's own unfinished session is resumed: "A1" is not the session of "A12".
TEST_F(KioskTickTest, AnOrderResumesOnlyItsOwnSession) {
    book(30min, "1212", "ord-a12", "A12");
    book(30min, "1111", "ord-a1", "A1");
    start(false);
    app->kiosk().update({.themeId = QStringLiteral("velmoor")});
    // A12 goes first so that its unfinished session exists when A1 looks for one. A search by the
    // beginning of the number would match it, as "A12" starts with "A1".
    ASSERT_NO_FATAL_FAILURE(enter("1212"));
    // A copy, needed after the controller it came from is gone.
    const fs::path a12 = *kiosk->sessionFolder();
    kiosk->dispose();
    ASSERT_NO_FATAL_FAILURE(gone());

    // A new controller has no memory of the earlier session, so it has to find it again from what
    // was left behind.
    open();
    ASSERT_NO_FATAL_FAILURE(enter("1111"));
    EXPECT_NE(*kiosk->sessionFolder(), a12);
    EXPECT_TRUE(kiosk->sessionFolder()->filename().string().ends_with(" – A1 Thu Hà"));
    // The upload route is looked up by the session's folder and has to lead to this order's id,
    // not that of A12.
    EXPECT_EQ(app->drive().routes().at(*kiosk->sessionFolder()).route(), "ord-a1");
    kiosk->reset();

    ASSERT_NO_FATAL_FAILURE(enter("1212"));
    EXPECT_EQ(*kiosk->sessionFolder(), a12) << "the order's own session goes on";
}

}  // namespace
}  // namespace kiosktest
