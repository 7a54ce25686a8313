#include "tether/camera_worker.h"

#include <gtest/gtest.h>

#include <deque>

#include "sim_clock.h"

namespace tethra {
namespace {

using namespace std::chrono_literals;
using Answers = std::vector<std::optional<std::string>>;

// A live-view source that answers what the test lined up, then no picture.
class ScriptedSource final : public LiveViewSource {
public:
    std::optional<std::string> Start() override {
        ++starts;
        if (startErrors.empty()) return std::nullopt;
        auto error = startErrors.front();
        startErrors.pop_front();
        return error;
    }
    LiveViewFrame GrabFrame() override {
        ++grabs;
        if (frames.empty()) return LiveViewFrame::NoPicture();
        LiveViewFrame frame = frames.front();
        frames.pop_front();
        return frame;
    }
    void Stop() override { ++stops; }

    std::deque<LiveViewFrame> frames;
    std::deque<std::optional<std::string>> startErrors;
    int starts = 0, grabs = 0, stops = 0;
};

// The worker served on the test's own thread: every wait runs straight to its end.
class CameraWorkerTest : public testing::Test {
protected:
    CameraWorkerTest() {
        auto owned = std::make_unique<ScriptedSource>();
        source = owned.get();
        worker.source = std::move(owned);
        worker.liveViewSupport = kSupported;
        worker.captureSupport = kSupported;
        worker.frameSink = [this](std::vector<std::uint8_t>) { ++pictures; };
        worker.liveViewEnded = [this](const std::string& reason) { ended.push_back(reason); };
    }

    CameraWorker::Completion keep(Answers& answers) {
        return [&answers](const std::optional<std::string>& error) { answers.push_back(error); };
    }
    bool serve(Clock::Duration time = 1000ms) {
        return worker.WaitAndServe(time, [] { return true; });
    }
    void startLiveView() {
        Answers answers;
        worker.RequestStartLiveView(keep(answers));
        serve(1ms);
        ASSERT_EQ(answers, (Answers{std::nullopt}));
    }
    static LiveViewFrame picture() { return LiveViewFrame::Picture({0xFF, 0xD8, 0xFF, 0xD9}); }

    simcam::SimClock clock;
    std::vector<std::string> log;
    CameraWorker worker{clock, [this](const std::string& line) { log.push_back(line); }};
    ScriptedSource* source = nullptr;
    int pictures = 0;
    std::vector<std::string> ended;
};

TEST_F(CameraWorkerTest, StartingTwiceStartsTheSourceOnceAndAnswersBoth) {
    startLiveView();
    startLiveView();
    EXPECT_EQ(source->starts, 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Live view started"), 1);
}

TEST_F(CameraWorkerTest, StoppingWhileOffDoesNothing) {
    worker.RequestStopLiveView();
    serve(1ms);
    EXPECT_EQ(source->stops, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(CameraWorkerTest, PicturesAreTakenEvery83Milliseconds) {
    for (int i = 0; i < 20; ++i) source->frames.push_back(picture());
    startLiveView();
    serve(1000ms);
    // The first at once, then one every 83 ms of the second.
    EXPECT_EQ(pictures, 13);
}

TEST_F(CameraWorkerTest, FiveFailuresWithoutAPictureEndLiveView) {
    for (int i = 0; i < 4; ++i) source->frames.push_back(LiveViewFrame::Failure("busy " + std::to_string(i)));
    source->frames.push_back(LiveViewFrame::NoPicture());
    source->frames.push_back(LiveViewFrame::Failure("last"));
    startLiveView();
    serve(2000ms);
    EXPECT_EQ(ended, (std::vector<std::string>{"last"}));
    EXPECT_FALSE(worker.active);
    EXPECT_EQ(source->stops, 1);
}

TEST_F(CameraWorkerTest, APictureBetweenFailuresStartsTheCountAgain) {
    for (int i = 0; i < 4; ++i) source->frames.push_back(LiveViewFrame::Failure("busy"));
    source->frames.push_back(picture());
    for (int i = 0; i < 4; ++i) source->frames.push_back(LiveViewFrame::Failure("busy"));
    startLiveView();
    serve(2000ms);
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(worker.active);
}

TEST_F(CameraWorkerTest, EightSecondsWithoutAPictureEndLiveViewUnlessTheTetherWasBusyElsewhere) {
    startLiveView();
    // Busy downloading between the passes: each gap restarts the silence.
    for (int pass = 0; pass < 12; ++pass) {
        serve(900ms);
        clock.sleepFor(1500ms);
    }
    EXPECT_TRUE(ended.empty());
    for (int pass = 0; pass < 9; ++pass) serve(1000ms);
    EXPECT_EQ(ended, (std::vector<std::string>{"the camera sent no live view picture for 8 s"}));
}

TEST_F(CameraWorkerTest, ACaptureDuringLiveViewPausesTheSourceAndResumesIt) {
    worker.pauseForCapture = true;
    worker.remoteCapture = [this]() -> std::optional<std::string> {
        EXPECT_EQ(source->stops, 1);
        return std::nullopt;
    };
    startLiveView();
    Answers answers;
    worker.RequestCapture(keep(answers));
    EXPECT_TRUE(serve());
    EXPECT_EQ(answers, (Answers{std::nullopt}));
    EXPECT_EQ(source->starts, 2);
    EXPECT_EQ(log.back(), "Live view resumed");
}

TEST_F(CameraWorkerTest, AFailedRestartAfterACaptureEndsLiveViewWithItsText) {
    worker.pauseForCapture = true;
    worker.remoteCapture = [] { return std::optional<std::string>("Fujifilm could not focus"); };
    startLiveView();
    source->startErrors.push_back("Fujifilm InitiateOpenCapture -> 0x2019");
    Answers answers;
    worker.RequestCapture(keep(answers));
    serve();
    EXPECT_EQ(answers, (Answers{"Fujifilm could not focus"}));
    EXPECT_EQ(ended, (std::vector<std::string>{"Fujifilm InitiateOpenCapture -> 0x2019"}));
    EXPECT_FALSE(worker.active);
}

TEST_F(CameraWorkerTest, RequestsAreRefusedByWhatTheCameraCanDo) {
    struct Case {
        std::int32_t support;
        bool hasCapture;
        const char* capture;
        const char* liveView;
    };
    for (const Case& c : {Case{kSupportUnknown, true, "The camera is not ready yet", "The camera is not ready yet"},
                          Case{kUnsupported, true, "Remote capture is not supported by this camera",
                               "Live view is not supported by this camera"},
                          Case{kSupported, false, "Remote capture is not supported by this camera", nullptr}}) {
        CameraWorker fresh(clock, [](const std::string&) {});
        fresh.captureSupport = c.support;
        fresh.liveViewSupport = c.support;
        if (c.hasCapture) fresh.remoteCapture = [] { return std::nullopt; };
        Answers answers;
        fresh.RequestCapture(keep(answers));
        fresh.RequestStartLiveView(keep(answers));
        EXPECT_EQ(answers.at(0), c.capture);
        if (c.liveView) {
            EXPECT_EQ(answers.at(1), c.liveView);
        }
    }
}

TEST_F(CameraWorkerTest, LiveViewWithoutASourceIsAnsweredAndNothingRuns) {
    worker.source.reset();
    Answers answers;
    worker.RequestStartLiveView(keep(answers));
    serve(1ms);
    EXPECT_EQ(answers, (Answers{"Live view is not supported by this camera"}));
    EXPECT_FALSE(worker.active);
}

TEST_F(CameraWorkerTest, AWakeIsQueuedOnceAndEndsTheWaitWithoutAPicture) {
    startLiveView();
    const int grabs = source->grabs;
    worker.Wake();
    worker.Wake();
    EXPECT_TRUE(serve());
    EXPECT_EQ(source->grabs, grabs);
    EXPECT_FALSE(serve(1ms));  // the second wake was never queued
}

TEST_F(CameraWorkerTest, ClosingAnswersWhatWaitsAndEveryLaterRequest) {
    worker.remoteCapture = [] { return std::nullopt; };
    Answers answers;
    worker.RequestCapture(keep(answers));
    worker.RequestStartLiveView(keep(answers));
    worker.Close("The camera disconnected");
    worker.RequestCapture(keep(answers));
    EXPECT_EQ(answers, (Answers{"The camera disconnected", "The camera disconnected", "The camera disconnected"}));
}

}  // namespace
}  // namespace tethra
