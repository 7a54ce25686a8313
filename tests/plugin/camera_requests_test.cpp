/*
 * Drives the plugin against a simulated Fujifilm camera and checks which requests its captures and
 * live view send, in what order and how far apart. A test scripts the camera, calls a plugin
 * method, waits for the events or log lines that follow, and then reads the record of requests the
 * camera kept. captureSteps cuts one capture out of that record, so it can be compared with an
 * expected list of Step values. The order matters: a script that must shape a connection or a
 * capture is set before it begins, and the record is read only after the awaited event.
 */
#include <algorithm>
#include <chrono>
#include <future>

#include "manual_clock.h"
#include "ptp/ptp_codes.h"
#include "session_test.h"

namespace tethra::testing {
namespace {

using simcam::SimReply;
using simcam::SimRequest;

constexpr std::uint16_t kPriorityMode = 0xD207, kCaptureControl = 0xD208, kAutoFocusStatus = 0xD209,
                        kChangeList = 0xD212;

// What a request did to the camera: its code, the property it names and the value written.
struct Step {
    std::uint16_t code;
    std::uint32_t property;
    int value;  // -1 where nothing was written
    // Lets EXPECT_EQ compare whole step lists element by element.
    bool operator==(const Step&) const = default;
};

// Used by the test framework to print a failed comparison. std::hex holds for all three numbers,
// so the -1 of a step without data prints as ffffffff.
std::ostream& operator<<(std::ostream& out, const Step& step) {
    return out << std::hex << step.code << " " << step.property << " " << step.value;
}

// The requests of one capture: from the first read of PriorityMode to its restore.
std::vector<Step> captureSteps(const std::vector<SimRequest>& requests) {
    std::vector<Step> steps;
    bool inCapture = false;
    for (const SimRequest& request : requests) {
        // A request without parameters counts as property 0, which matches none of the properties
        // looked for below.
        const std::uint32_t property = request.params.empty() ? 0 : request.params[0];
        // Whatever was sent before this read, such as the requests of the connection, is left out.
        if (request.code == ptp::kGetDevicePropValue && property == kPriorityMode) inCapture = true;
        if (!inCapture) continue;
        // The value is read as little-endian 16 bits: the bytes 04 03 give 0x0304. Data shorter
        // than two bytes counts as nothing written.
        const int value = request.data.size() >= 2 ? request.data[0] | request.data[1] << 8 : -1;
        // The first parameter of InitiateCapture is not a property code, so 0 is recorded in its
        // place.
        steps.push_back({request.code, request.code == ptp::kInitiateCapture ? 0 : property, value});
        // Writing 2 opens the capture and must not end the list; any other value is the restore.
        // Only the first capture of a record is therefore returned, and without a restore the list
        // runs to the end of the record.
        if (request.code == ptp::kSetDevicePropValue && property == kPriorityMode && value != 2) break;
    }
    return steps;
}

class CameraRequestsTest : public SessionTest {};

TEST_F(CameraRequestsTest, ACaptureFocusesShootsAndTheShotIsDownloaded) {
    // One entry for each read of the focus status: two reads answer 1, the third answers 2 and
    // lets the capture go on. The expected list below has three such reads for that reason.
    fuji->setAutoFocusScript({1, 1, 2});
    plugAndAwaitReady(fuji);
    EXPECT_EQ(answerText(camera().call("capture")), "");
    // The call's answer and the photo arrive separately: the answer is the return value, the photo
    // a later "shot" event.
    const Events events = awaitEvents([](const Events& all) { return ofType(all, "shot").size() == 1; });
    EXPECT_EQ(field(ofType(events, "shot")[0], "path"), folder + "/DSCF0001.JPG");
    // Focus is started with 0x0200 and the first InitiateCapture, the photo is taken with 0x0304
    // and the second, and PriorityMode goes back to 1 only after the change list was read.
    const std::vector<Step> expected{
        {ptp::kGetDevicePropValue, kPriorityMode, -1}, {ptp::kSetDevicePropValue, kPriorityMode, 2},
        {ptp::kSetDevicePropValue, kCaptureControl, 0x0200}, {ptp::kInitiateCapture, 0, -1},
        {ptp::kGetDevicePropValue, kAutoFocusStatus, -1}, {ptp::kGetDevicePropValue, kAutoFocusStatus, -1},
        {ptp::kGetDevicePropValue, kAutoFocusStatus, -1}, {ptp::kSetDevicePropValue, kCaptureControl, 0x0304},
        {ptp::kInitiateCapture, 0, -1}, {ptp::kGetDevicePropValue, kChangeList, -1},
        {ptp::kSetDevicePropValue, kPriorityMode, 1}};
    EXPECT_EQ(captureSteps(fuji->requestsReceived()), expected);
    const auto lines = logLines(events);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Remote capture: shutter released"), lines.end());
}

TEST_F(CameraRequestsTest, AShotThatNeverArrivesStillAnswersTheCaptureAndTheNextOneArrives) {
    plugAndAwaitReady(fuji);
    fuji->loseShots(1);
    EXPECT_EQ(answerText(camera().call("capture")), "");
    awaitLog("Fujifilm: no change reported after the shot");
    EXPECT_TRUE(ofType(camera().events(), "shot").empty());

    EXPECT_EQ(answerText(camera().call("capture")), "");
    // No shot had come after the first capture, so the single one awaited here belongs to the
    // second.
    const Events events = awaitEvents([](const Events& all) { return ofType(all, "shot").size() == 1; });
    EXPECT_EQ(field(ofType(events, "shot")[0], "path"), folder + "/DSCF0001.JPG");
}

TEST_F(CameraRequestsTest, AFailedFocusAnswersItsTextAndTakesNoPhoto) {
    // The second status read answers 3, which ends the focusing as failed.
    fuji->setAutoFocusScript({1, 3});
    plugAndAwaitReady(fuji);
    EXPECT_EQ(answerText(camera().call("capture")), "Fujifilm could not focus");
    const std::vector<Step> steps = captureSteps(fuji->requestsReceived());
    // The indexes below count back from the end; with fewer than three steps the unsigned
    // subtraction would wrap around.
    ASSERT_GE(steps.size(), 3u);
    // The focus is let go with 0x0004 and one more InitiateCapture, just ahead of the step that
    // ends the list. No 0x0304 is expected here.
    EXPECT_EQ(steps[steps.size() - 3], (Step{ptp::kSetDevicePropValue, kCaptureControl, 0x0004}));
    EXPECT_EQ(steps[steps.size() - 2], (Step{ptp::kInitiateCapture, 0, -1}));
    EXPECT_TRUE(ofType(camera().events(), "shot").empty());
}

TEST_F(CameraRequestsTest, ASecondCaptureWhileTheFirstIsQueuedIsRefused) {
    plugAndAwaitReady(fuji);
    // The camera thread is held in a download, so the first capture stays queued.
    fuji->holdNextObjectData(1);
    const std::uint32_t handle = addShot("DSCF0100.JPG", 600'000);
    fuji->injectEvent(ptp::kEventObjectAdded, {handle});
    ASSERT_TRUE(fuji->awaitHeld());
    // Must not block: the camera thread cannot answer this capture until the hold is released.
    auto first = camera().callAsync("capture");
    // This answer comes while the camera thread is still held, so the refusal cannot depend on
    // that thread getting to the request.
    EXPECT_EQ(answerText(camera().call("capture")), "The camera is busy taking a photo");
    fuji->releaseHold();
    EXPECT_EQ(answerText(first.get()), "");
}

TEST_F(CameraRequestsTest, LiveViewPicturesComeNoFasterThanTheirIntervalAndStopOnRequest) {
    plugAndAwaitReady(fuji);
    EXPECT_EQ(answerText(camera().call("startLiveView")), "");
    EXPECT_EQ(answerText(camera().call("startLiveView")), "");  // already on
    const Events events = awaitEvents([](const Events& all) { return ofType(all, "liveview").size() >= 3; });
    const Map picture = ofType(events, "liveview")[0];
    const auto* jpeg = channels::findKey(picture, "jpeg")->as<std::vector<std::uint8_t>>();
    // The pointer is null when the value has another type, so it is checked before the bytes are
    // read.
    ASSERT_NE(jpeg, nullptr);
    // A JPEG begins with FF D8 and its end marker closes with D9, so these three checks show that
    // a whole picture was passed on.
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);
    EXPECT_EQ(jpeg->back(), 0xD9);
    EXPECT_EQ(answerText(camera().call("stopLiveView")), "");
    // The log line marks the end of live view; the camera's state is looked at only after it.
    awaitLog("Live view stopped");
    EXPECT_FALSE(fuji->liveViewOpen());

    std::vector<Clock::TimePoint> grabs;
    int opens = 0;
    for (const SimRequest& request : fuji->requestsReceived()) {
        if (request.code == ptp::kInitiateOpenCapture) ++opens;
        // Live view pictures are fetched under this one handle, which keeps photo downloads out of
        // the timing.
        if (request.code == ptp::kGetObject && request.params.at(0) == 0x80000001) grabs.push_back(request.at);
    }
    // The second startLiveView was answered with success but opened nothing on the camera.
    EXPECT_EQ(opens, 1);
    ASSERT_GE(grabs.size(), 3u);
    // At least 83 ms between pictures means about 12 a second at the most.
    for (std::size_t i = 1; i < grabs.size(); ++i) EXPECT_GE(grabs[i] - grabs[i - 1], std::chrono::milliseconds(83));
}

TEST_F(CameraRequestsTest, OneLiveViewPictureWaitsWhileTheApplicationIsBusy) {
    plugAndAwaitReady(fuji);
    EXPECT_EQ(answerText(camera().call("startLiveView")), "");
    awaitEvents([](const Events& all) { return ofType(all, "liveview").size() >= 1; });
    std::promise<void> busyStarts, busyEnds;
    // Blocks the thread that delivers events to the application until busyEnds is set. The shared
    // future is captured by value, which keeps the task copyable.
    camera().ui().post([&busyStarts, ends = busyEnds.get_future().share()] {
        busyStarts.set_value();
        ends.wait();
    });
    // Counting may start only once the task is running, because until then events are still
    // delivered.
    busyStarts.get_future().wait();
    // The condition holds at once, so this simply takes the events received so far.
    const std::size_t before = ofType(awaitEvents([](const Events&) { return true; }), "liveview").size();
    const int sent = fuji->liveViewFramesSent();
    // Ten further pictures leave the camera while none can be delivered. Were each one queued, the
    // limit of before + 3 below would be broken.
    eventually([&] { return fuji->liveViewFramesSent() >= sent + 10; }, "sent more pictures");
    // From here on the camera has nothing new, until live view ends for want of pictures.
    fuji->setOperation(ptp::kGetObjectInfo, [](const SimRequest&) { return SimReply{0x2009, {}, nullptr}; });
    eventually([&] { return !fuji->liveViewOpen(); }, "ended live view");
    // Live view has ended by now, so the waiting picture and the end event are delivered together.
    busyEnds.set_value();
    const Events events = awaitEvents([](const Events& all) {
        // Pictures carry a "jpeg" key, while the end of live view is the event with "active".
        return std::any_of(all.begin(), all.end(), [](const auto& e) { return channels::findKey(e, "active"); });
    });
    const Events liveView = ofType(events, "liveview");
    // Of the pictures of the busy time one waited; one taken just before may still have
    // been on its way to the application. Then the end.
    EXPECT_LE(liveView.size(), before + 3);
    EXPECT_EQ(liveView.back(), (Map{{"type", "liveview"},
                                    {"active", false},
                                    {"error", "the camera sent no live view picture for 8 s"}}));
}

TEST_F(CameraRequestsTest, RepeatedFailuresEndLiveViewWithTheLastText) {
    fuji->setOperation(ptp::kGetObjectInfo, [](const SimRequest&) { return SimReply{0x2002, {}, nullptr}; });
    plugAndAwaitReady(fuji);
    EXPECT_EQ(answerText(camera().call("startLiveView")), "");
    const std::string reason = "Fujifilm GetObjectInfo 0x80000001 -> 0x2002";
    // No picture can be fetched, so the first live view event is already the end.
    const Events events = awaitEvents([](const Events& all) { return !ofType(all, "liveview").empty(); });
    const auto lines = logLines(events);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Live view stopped: " + reason), lines.end());
    // Five failures are logged one by one, and the fifth also ends live view with the same text.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Live view: " + reason), 5);
    EXPECT_EQ(ofType(events, "liveview").back(), (Map{{"type", "liveview"}, {"active", false}, {"error", reason}}));
}

// Builds its own rig instead of using the fixture, because it needs a clock that stands still.
TEST(CameraShutdownTest, DestroyingThePluginReturnsSoonWhileTheCameraNeverAnswersACapture) {
    ManualClock clock;  // never moves: only the cancel ends the wait for the camera
    SimCameraRig rig(clock);
    auto fuji = rig.makeCamera();
    fuji->neverAnswer(ptp::kInitiateCapture);
    rig.plug(fuji);
    PluginHarness camera(rig.make());
    camera.listen();
    camera.call("start", Map{{"destination", "/nonexistent-orvela-shots"}});
    camera.awaitEvents([](const Events& all) {
        const auto statuses = statusesOf(all);
        return std::find(statuses.begin(), statuses.end(), "ready") != statuses.end();
    });
    auto capture = camera.callAsync("capture");
    // The plugin must be destroyed while it waits for the camera's answer, so the request has to
    // have reached the camera first.
    SessionTest::eventually(
        [&] {
            const auto codes = fuji->operationsReceived();
            return std::find(codes.begin(), codes.end(), ptp::kInitiateCapture) != codes.end();
        },
        "asked the camera to focus");
    // Real time is measured here, since the manual clock would show no time passing however long
    // the destruction took.
    const auto start = std::chrono::steady_clock::now();
    camera.destroyPlugin();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace tethra::testing
