/*
 * Checks the life of the plugin's camera thread with a fake device finder, a manual clock and a
 * thread maker that can be told to fail. Time moves only when a test advances the clock, so each
 * test first waits until the thread itself is waiting, then advances and counts searches.
 * Destruction is tested in the middle of a wait, with events still queued, and with no thread ever
 * started.
 */
#include <cerrno>
#include <chrono>

#include "plugin_test.h"

namespace tethra::testing {
namespace {

using namespace std::chrono_literals;

class CameraThreadTest : public PluginTest {
protected:
    // After `start`, once the first search is made and the thread waits for the next.
    void startAndAwaitTheWait() {
        // The order matters: time advanced before the thread has begun its wait would not count
        // towards that wait.
        camera().call("start");
        devices.finder.awaitSearches(1);
        devices.clock.awaitWaiters(1);
    }
};

TEST_F(CameraThreadTest, SearchesAtOnceThenEveryTwoSeconds) {
    startAndAwaitTheWait();
    // Stops 1 ms short of the two seconds; the single millisecond that follows must then bring the
    // second search.
    devices.clock.advance(1999ms);
    devices.clock.awaitSettled();
    EXPECT_EQ(devices.finder.searches(), 1);
    devices.clock.advance(1ms);
    devices.finder.awaitSearches(2);
    devices.clock.awaitWaiters(1);
    devices.clock.advance(2000ms);
    devices.finder.awaitSearches(3);
    // The searches share one finder instead of making a new one each time.
    EXPECT_EQ(devices.finder.findersMade(), 1);
}

TEST_F(CameraThreadTest, ADeviceChangeEndsTheWaitAtOnce) {
    startAndAwaitTheWait();
    devices.finder.deviceChanged();
    devices.finder.awaitSearches(2);
    // The wake was used up: the next wait lasts its 2 s again.
    devices.clock.awaitWaiters(1);
    // Without a further change, 1999 ms are again too short for another search.
    devices.clock.advance(1999ms);
    devices.clock.awaitSettled();
    EXPECT_EQ(devices.finder.searches(), 2);
}

TEST_F(CameraThreadTest, WithoutUsbTheThreadFailsOnceAndNeverSearches) {
    devices.finder.setInitFails(true);
    camera().listen();
    camera().call("start");
    const Events statuses = ofType(
        camera().awaitEvents([](const Events& events) { return ofType(events, "status").size() == 2; }), "status");
    EXPECT_EQ(statuses[0], (Map{{"type", "status"}, {"status", "waiting"}}));
    EXPECT_EQ(statuses[1],
              (Map{{"type", "status"}, {"status", "failed"}, {"error", "USB camera access is not available"}}));
    // A second start after the failure is accepted but does not try USB again.
    camera().call("start");
    EXPECT_EQ(devices.finder.findersMade(), 1);
    EXPECT_EQ(devices.finder.searches(), 0);
}

TEST_F(CameraThreadTest, DestroyingThePluginWhileTheThreadWaitsJoinsAtOnce) {
    camera().listen();
    startAndAwaitTheWait();
    const std::size_t before = camera().events().size();
    // The clock never moves: only the stop can end the wait.
    camera().destroyPlugin();
    EXPECT_EQ(devices.finder.searches(), 1);
    EXPECT_EQ(camera().events().size(), before);
}

TEST_F(CameraThreadTest, NothingQueuedIsDeliveredAfterTheDestruction) {
    camera().listen();
    camera().call("start");
    devices.finder.awaitSearches(1);
    const Events before = camera().events();
    // The function runs on the plugin as it is being destroyed and queues a log line, a shot and a
    // frame, none of which may reach the listener.
    camera().destroyPlugin([](TethraPlugin& plugin) {
        plugin.Log("queued before the end");
        plugin.SendShot("/shots/late.jpg");
        plugin.SendHdmiFrame({1, 2, 3});
    });
    EXPECT_EQ(camera().events(), before);
    // Its handlers went with it.
    EXPECT_EQ(camera().call("capture").kind, channels::MethodReply::Kind::notImplemented);
}

TEST_F(CameraThreadTest, AThreadThatCannotBeMadeIsAnsweredAndALaterStartTriesAgain) {
    camera().listen();
    // The failure applies to both threads, the camera's and the capture card's, and each is named
    // in its own text.
    devices.threads.failWith(EAGAIN);
    const std::string error = "Could not start the camera thread: EAGAIN: Resource temporarily unavailable";
    EXPECT_EQ(answerText(camera().call("start")), error);
    EXPECT_EQ(answerText(camera().call("startHdmi", Map{{"id", devices.cards[0]->id()}})),
              "Could not start the capture card thread: EAGAIN: Resource temporarily unavailable");
    const Events statuses = ofType(camera().events(), "status");
    // Only the camera thread's failure becomes a status. The failed startHdmi adds none, so there
    // are two: "waiting" and "failed".
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[1], (Map{{"type", "status"}, {"status", "failed"}, {"error", error}}));

    // With 0 threads can be made again, and the earlier failure must not block this start.
    devices.threads.failWith(0);
    EXPECT_EQ(answerText(camera().call("start")), "");
    devices.finder.awaitSearches(1);
}

TEST_F(CameraThreadTest, DestroyingAPluginNeverStartedNeedsNoThread) {
    camera().destroyPlugin();
    EXPECT_EQ(devices.finder.findersMade(), 0);
}

}  // namespace
}  // namespace tethra::testing
