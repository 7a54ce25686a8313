// What the real plug-in never sends, played by a native end of the test's own: statuses it
// does not know, a failing event stream, and no plug-in at all.
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "tests/app/support/print_qstring.h"
#include "app/channels/channel_exceptions.h"
#include "app/channels/qt_task_poster.h"
#include "app/services/camera/camera_service.h"
#include "app/services/settings/language.h"
#include "channels/event_channel.h"
#include "channels/method_channel.h"
#include "qt_task.h"
#include "tests/app/support/manual_time.h"
#include "tests/app/support/ui_queue.h"

namespace {

using channels::EncodableMap;
using channels::EncodableValue;
using testsupport::outcomeOf;
using testsupport::waitForTask;


using testsupport::drainUiQueue;

// Lets a test play the native side of the camera channels. serveEvents() and serveMethods()
// install the handlers, makeService() connects the service to them, and send() pushes events
// through the sink the service opened. Handlers are installed before the service is made, so that
// its first calls find them; a test that installs none stands for a missing plug-in.
class CameraBridgeTest : public ::testing::Test {
protected:
    // The native end's event stream: the sink of the listening service.
    class Stream : public channels::StreamHandler {
    public:
        // Holds a reference to the fixture's pointer, because the channel owns this handler while
        // the tests send through `sink`. Listening fills the pointer and cancelling empties it.
        explicit Stream(std::unique_ptr<channels::EventSink>& sink) : sink_(sink) {}
        std::optional<channels::MethodError> onListen(const EncodableValue&,
                                                      std::unique_ptr<channels::EventSink> sink) override {
            sink_ = std::move(sink);
            return std::nullopt;
        }
        std::optional<channels::MethodError> onCancel(const EncodableValue&) override {
            sink_.reset();
            return std::nullopt;
        }

    private:
        std::unique_ptr<channels::EventSink>& sink_;
    };

    void serveEvents() {
        channels::EventChannel(hub.nativeEnd(), "caprivo/camera/events").setStreamHandler(std::make_unique<Stream>(sink));
    }

    // A camera channel that knows only `methods`, answering them with null, and
    // "videoInputs" with `inputs`.
    void serveMethods(std::set<std::string> methods, EncodableValue inputs = channels::EncodableList{
                                                          EncodableMap{{"id", "/dev/video0"}, {"name", "Cam Link 4K"}}}) {
        channels::MethodChannel(hub.nativeEnd(), "caprivo/camera")
            .setMethodCallHandler([methods, inputs](const channels::MethodCall& call,
                                                    std::unique_ptr<channels::MethodResult> result) {
                // A method outside the set is answered as not implemented, which the application's
                // end sees just as if no plug-in were there. The set and the inputs are captured
                // by copy, since the handler outlives this call.
                if (!methods.contains(call.method)) return result->notImplemented();
                if (call.method == "videoInputs") return result->success(inputs);
                result->success();
            });
    }

    void makeService() {
        camera = std::make_unique<CameraService>(hub.appEnd(), time.makeScheduler());
        // Lets the service's request to listen reach the native end; until then `sink` is empty
        // and send() would fail.
        drainUiQueue();
    }

    void send(EncodableMap event) {
        // A failed ASSERT leaves only this function, not the test that called it, but it does keep
        // the null sink from being used.
        ASSERT_TRUE(sink) << "the service does not listen";
        sink->success(event);
        drainUiQueue();
    }

    // As in the camera fixture: no call is left waiting when the hub goes.
    ~CameraBridgeTest() override {
        // Done here and not left to the members' own destruction, because the queue must be
        // drained after the service is gone and while the hub still exists.
        camera.reset();
        drainUiQueue();
    }

    ManualTime time;
    channels::MessageHub hub{qtTaskPoster()};
    std::unique_ptr<channels::EventSink> sink;
    std::unique_ptr<CameraService> camera;
};

TEST_F(CameraBridgeTest, AStatusOfNoKnownNameChangesNothing) {
    serveEvents();
    makeService();
    send({{"type", "status"}, {"status", "connecting"}, {"name", "X-T5"}});
    // Made after the first event, so that only signals caused by the unknown status are counted.
    // That event is dropped whole: its name and error are not taken over either.
    QSignalSpy changes(camera.get(), &CameraService::changed);
    send({{"type", "status"}, {"status", "sleeping"}, {"name", "Other"}, {"error", "late"}});
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(camera->status(), CameraStatus::connecting);
    EXPECT_EQ(camera->cameraName(), QStringLiteral("X-T5"));
    EXPECT_EQ(camera->error(), std::nullopt);
}

TEST_F(CameraBridgeTest, AReadyThatDoesNotSayKeepsWhatTheCameraCanDoAndOtherStatusesForgetIt) {
    serveEvents();
    makeService();
    send({{"type", "status"}, {"status", "ready"}, {"name", "X-T5"}, {"supportsLiveView", false}, {"canCapture", true}});
    // Same status without the two abilities. The missing keys leave the earlier values alone, so
    // false and true both survive; the "connecting" below resets them to nullopt, meaning not
    // known.
    send({{"type", "status"}, {"status", "ready"}, {"name", "X-T5"}});
    EXPECT_EQ(camera->supportsLiveView(), false);
    EXPECT_EQ(camera->canCapture(), true);
    send({{"type", "status"}, {"status", "connecting"}, {"name", "X-T5"}});
    EXPECT_EQ(camera->supportsLiveView(), std::nullopt);
    EXPECT_EQ(camera->canCapture(), std::nullopt);
}

TEST_F(CameraBridgeTest, UnsupportedIsTakenAsReported) {
    serveEvents();
    makeService();
    send({{"type", "status"}, {"status", "unsupported"}, {"error", "USB camera access is not available"}});
    EXPECT_EQ(camera->status(), CameraStatus::unsupported);
    EXPECT_EQ(camera->error(), QStringLiteral("USB camera access is not available"));
    // The event carried no name, so none is reported.
    EXPECT_EQ(camera->cameraName(), std::nullopt);
}

TEST_F(CameraBridgeTest, AnErrorOfTheEventStreamIsLoggedAndTheStreamGoesOn) {
    serveEvents();
    makeService();
    sink->error("bridge", "The engine dropped a message");
    // Without a message the code takes its place in the log line. Neither error is drained here;
    // the send() below delivers all three in order and also shows that an error does not end the
    // stream.
    sink->error("no-message");
    send({{"type", "log"}, {"message", "still listening"}});
    EXPECT_EQ(camera->log(), QStringList({"Camera bridge error: The engine dropped a message",
                                          "Camera bridge error: no-message", "still listening"}));
}

TEST_F(CameraBridgeTest, WithoutAPluginEveryCallAnswersUnsupportedOrFailsToItsCaller) {
    makeService();
    Language::instance().set(AppLanguage::en);
    // The calls differ in how they report a missing plug-in: capture() and startLiveView() return
    // a text for the user, videoInputs() returns an empty list, and start(), setDestination() and
    // stopLiveView() throw to the caller.
    EXPECT_EQ(waitForTask(camera->capture()), QStringLiteral("Remote capture is not supported on Linux"));
    EXPECT_EQ(waitForTask(camera->videoInputs()), std::vector<VideoInput>());
    EXPECT_EQ(waitForTask(camera->startLiveView()), QStringLiteral("Live view is not supported on Linux"));
    // Only the live view failure is logged; the failed capture and the event stream nobody serves
    // leave no line.
    EXPECT_EQ(camera->log(), QStringList({"Live view: Live view is not supported on Linux"}));
    // No card was listed, so HDMI was not tried and there is no problem to show for it.
    EXPECT_EQ(camera->hdmiProblem(), std::nullopt);
    EXPECT_TRUE(outcomeOf(camera->start("/photos"))->thrown<MissingPluginException>());
    EXPECT_TRUE(outcomeOf(camera->setDestination("/photos"))->thrown<MissingPluginException>());
    EXPECT_TRUE(outcomeOf(camera->stopLiveView())->thrown<MissingPluginException>());

    Language::instance().set(AppLanguage::vi);
    // The text is chosen when the call is made, so the same service answers in the new language at
    // once.
    EXPECT_EQ(waitForTask(camera->capture()), QStringLiteral("Chụp từ xa không được hỗ trợ trên Linux"));
}

TEST_F(CameraBridgeTest, AMissingCardStartIsAnHdmiProblemAndUsbIsTried) {
    Language::instance().set(AppLanguage::en);
    // The card is listed but "startHdmi" is not known. The service notes the HDMI problem under
    // the card's name and goes on to USB, which is missing as well, so the returned text is the
    // USB one.
    serveMethods({"videoInputs"});
    makeService();
    EXPECT_EQ(waitForTask(camera->startLiveView()), QStringLiteral("Live view is not supported on Linux"));
    EXPECT_EQ(camera->hdmiProblem(),
              (HdmiProblem{"Cam Link 4K", false, "HDMI live view is not supported on Linux"}));
    EXPECT_TRUE(camera->log().contains(
        "HDMI live view (Cam Link 4K): HDMI live view is not supported on Linux. Using USB."));
}

TEST_F(CameraBridgeTest, VideoInputsTakeEveryMapAsTextAndSkipTheRest) {
    serveMethods({"videoInputs"}, channels::EncodableList{EncodableMap{{"id", int32_t{3}}, {"name", true}},
                                                          "not a map", EncodableMap{{"name", "No id"}}});
    makeService();
    // Values are turned into text instead of being refused: 3 becomes "3", true becomes "true",
    // and a missing id becomes "null". Only the entry that is not a map is left out.
    EXPECT_EQ(waitForTask(camera->videoInputs()),
              (std::vector<VideoInput>{{"3", "true"}, {"null", "No id"}}));
    // Replaces the handler, so the same service now gets null where it expects a list and treats
    // it as no inputs.
    serveMethods({"videoInputs"}, EncodableValue());
    EXPECT_EQ(waitForTask(camera->videoInputs()), std::vector<VideoInput>());
}

TEST_F(CameraBridgeTest, StoppingACardLiveViewWithoutAPluginIsNoFailure) {
    Language::instance().set(AppLanguage::en);
    serveEvents();
    serveMethods({"videoInputs", "startHdmi"});
    makeService();
    // Started without waiting, because the call cannot finish until the test has sent a picture.
    // The pending timer shows that the service is now waiting for it, and as the clock is never
    // moved, that wait cannot run out.
    auto start = testsupport::startTask(camera->startLiveView());
    ASSERT_TRUE(QTest::qWaitFor([&] { return time.hasPendingTask(); }));
    sink->success(EncodableMap{{"type", "hdmi"}, {"jpeg", channels::Bytes{0xFF, 0xD8}}});
    ASSERT_TRUE(start->waitUntilDone());
    ASSERT_EQ(camera->liveViewSource(), LiveViewSource::hdmi);
    // From here no method is known, so the request to stop the card fails as not implemented. With
    // a card as the source that failure is swallowed and live view still goes off, unlike
    // stopLiveView() with no live view running, which throws.
    serveMethods({});
    EXPECT_FALSE(outcomeOf(camera->stopLiveView())->error);
    EXPECT_FALSE(camera->liveViewOn());
}

}  // namespace
