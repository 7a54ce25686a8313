#include <filesystem>
#include <fstream>

#include "event_session_test.h"
#include "ptp/ptp_codes.h"
#include "ptp/ptp_timeouts.h"
#include "sim_nikon.h"
#include "tether/event_tether.h"
#include "test_environment.h"

namespace tethra::testing {
namespace {

using simcam::SimNikonBody;
using simcam::SimPersonality;
using simcam::SimReply;
using simcam::SimRequest;

// Nikon's codes as the tests name them.
constexpr std::uint16_t kChangeCameraMode = 0x90C2, kGetEvent = 0x90C7, kDeviceReady = 0x90C8,
                        kStartLiveView = 0x9201, kGetLiveViewImg = 0x9203, kInMedia = 0x9207,
                        kGetEventEx = 0x941C;

class NikonSessionTest : public EventSessionTest {
protected:
    std::shared_ptr<simcam::SimCamera> makeNikon(const std::vector<std::uint16_t>& without = {}) {
        SimPersonality personality = SimNikonBody::Personality();
        for (const std::uint16_t code : without) std::erase(personality.operations, code);
        auto body = rig.makeCamera(personality);
        body->attachBody(nikon);
        return body;
    }

    std::shared_ptr<SimNikonBody> nikon = std::make_shared<SimNikonBody>();
};

struct ConnectCase {
    const char* name;
    std::vector<std::uint16_t> without;
    const char* line;
    bool canCapture;
    bool liveView;
};

class NikonConnectTest : public NikonSessionTest, public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(NikonConnectTest, ChoosesTheEventQueueAndSaysWhatTheCameraCanDo) {
    auto body = makeNikon(GetParam().without);
    plugAndAwaitListed(body);
    const Events events = awaitLog(GetParam().line);
    EXPECT_EQ(ofType(events, "status").back(), (Map{{"type", "status"},
                                                    {"status", "ready"},
                                                    {"name", "Nikon Corporation D850"},
                                                    {"supportsLiveView", GetParam().liveView},
                                                    {"canCapture", GetParam().canCapture}}));
}

INSTANTIATE_TEST_SUITE_P(
    Variants, NikonConnectTest,
    ::testing::Values(ConnectCase{"both_queues", {}, "Nikon: events 0x941C", true, true},
                    ConnectCase{"get_event_only", {kGetEventEx}, "Nikon: events 0x90C7", true, true},
                    ConnectCase{"no_queue", {kGetEventEx, kGetEvent}, "Nikon: no event queue, comparing the file list",
                                true, true},
                    ConnectCase{"initiate_capture_only", {kInMedia}, "Nikon: events 0x941C", true, true},
                    ConnectCase{"no_capture_no_live_view", {kInMedia, ptp::kInitiateCapture, kStartLiveView},
                                "Nikon: events 0x941C", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NikonSessionTest, PhotosOnTheCardAtConnectionAreLeftThere) {
    auto body = makeNikon();
    for (int i = 0; i < 120; ++i) addShotTo(*body, "DSC_" + std::to_string(i) + ".JPG", 100);
    plugAndAwaitListed(body);
    awaitLog("Leaving 120 photo(s) already on the card");
    const std::size_t listings = countOf(*body, ptp::kGetObjectHandles);
    eventually([&] { return countOf(*body, ptp::kGetObjectHandles) >= listings + 2; }, "listed again");
    EXPECT_EQ(countOf(*body, ptp::kGetObject), 0u);
    EXPECT_TRUE(ofType(camera().events(), "shot").empty());
}

TEST_F(NikonSessionTest, AShotOnTheCameraGoesThroughAPartFileAndIsAnnouncedOnce) {
    auto body = makeNikon();
    plugAndAwaitListed(body);
    body->holdNextObjectData(1);
    nikon->shootOnCamera(*body);
    ASSERT_TRUE(body->awaitHeld());
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{".DSC_0001.JPG.part"}));
    body->releaseHold();
    const Events events = awaitShots(1);
    EXPECT_EQ(field(ofType(events, "shot")[0], "path"), folder + "/DSC_0001.JPG");
    EXPECT_TRUE(hasLine(events, "✓ Saved DSC_0001.JPG"));
    // The queue reported it, and the listings that follow find it too: still one download.
    const std::size_t listings = countOf(*body, ptp::kGetObjectHandles);
    eventually([&] { return countOf(*body, ptp::kGetObjectHandles) >= listings + 2; }, "listed again");
    EXPECT_EQ(countOf(*body, ptp::kGetObject), 1u);
    EXPECT_EQ(ofType(camera().events(), "shot").size(), 1u);
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"DSC_0001.JPG"}));
    EXPECT_TRUE(body->hasObject(1)) << "the card keeps its photos";
}

TEST_F(NikonSessionTest, WithoutAnEventQueueTheListingFindsTheShot) {
    auto body = makeNikon({kGetEventEx, kGetEvent});
    plugAndAwaitListed(body);
    nikon->shootOnCamera(*body);
    const Events events = awaitShots(1);
    EXPECT_EQ(field(ofType(events, "shot")[0], "path"), folder + "/DSC_0001.JPG");
    EXPECT_EQ(countOf(*body, kGetEvent) + countOf(*body, kGetEventEx), 0u);
}

TEST_F(NikonSessionTest, ARefusedDownloadIsTriedThreeTimesAndAFolderIsSkipped) {
    auto body = makeNikon();
    plugAndAwaitListed(body);
    simcam::SimObject folderObject;
    folderObject.format = 0x3001;
    folderObject.filename = u"100NIKON";
    const std::uint32_t skipped = body->addObject(folderObject);
    const std::uint32_t refused = addShotTo(*body, "DSC_0009.JPG", 3000);
    body->setOperation(ptp::kGetObject, [](const SimRequest&) { return SimReply{0x2002, {}, nullptr}; });
    const Events events = awaitLog("✗ GetObject DSC_0009.JPG -> 0x2002, giving up");
    EXPECT_EQ(linesEndingWith(events, "DSC_0009.JPG -> 0x2002, retrying"), 2u);
    EXPECT_EQ(linesEndingWith(events, "giving up"), 1u);
    EXPECT_EQ(countOf(*body, ptp::kGetObject), 3u);
    const auto infos = requestsOf(*body, ptp::kGetObjectInfo);
    EXPECT_EQ(std::count_if(infos.begin(), infos.end(), [&](const SimRequest& r) { return r.params[0] == skipped; }), 1);
    EXPECT_EQ(std::count_if(infos.begin(), infos.end(), [&](const SimRequest& r) { return r.params[0] == refused; }), 3);
    EXPECT_TRUE(ofType(events, "shot").empty());
}

TEST_F(NikonSessionTest, ASaveThatFailedHereIsOfferedAgainAtAListingAfterFiveSeconds) {
    const auto root = testsupport::makeTempDir();
    std::ofstream(root / "blocker") << "a file where the folder should be";
    folder = (root / "blocker" / "shots").string();
    auto body = makeNikon();
    plugAndAwaitListed(body);
    nikon->shootOnCamera(*body);
    awaitEvents([](const Events& all) {
        const auto lines = logLines(all);
        return std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l.starts_with("✗ Saving DSC_0001.JPG"); });
    });
    std::filesystem::remove(root / "blocker");
    const Events events = awaitShots(1);
    EXPECT_EQ(field(ofType(events, "shot")[0], "path"), folder + "/DSC_0001.JPG");
    const auto offers = requestsOf(*body, ptp::kGetObjectInfo);
    ASSERT_GE(offers.size(), 2u);
    for (std::size_t i = 1; i < offers.size(); ++i) EXPECT_GE(offers[i].at - offers[i - 1].at, std::chrono::seconds(5));
    const auto lines = logLines(events);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const auto& l) { return l.starts_with("✗ Saving"); }), 1);
}

TEST_F(NikonSessionTest, UnpluggedMidDownloadLeavesNoFileAndThePhotoOnTheCamera) {
    auto body = makeNikon();
    plugAndAwaitListed(body);
    body->holdNextObjectData(1);
    nikon->shootOnCamera(*body);
    ASSERT_TRUE(body->awaitHeld());
    rig.unplug(cameraId);
    awaitStatus("waiting", 2);
    EXPECT_TRUE(filesIn(folder).empty());
    EXPECT_TRUE(body->hasObject(1));
    EXPECT_TRUE(ofType(camera().events(), "shot").empty());
    EXPECT_EQ(linesEndingWith(camera().events(), "giving up"), 0u);
}

TEST_F(NikonSessionTest, ChangeCameraModeAcceptedOnceIsNotAskedAgainARefusalIs) {
    auto body = makeNikon();
    plugAndAwaitListed(body);
    nikon->setChangeModeAnswer(0x2005);
    EXPECT_EQ(answerText(camera().call("capture")), "Nikon ChangeCameraMode -> 0x2005");
    nikon->setChangeModeAnswer(0xA003);
    EXPECT_EQ(answerText(camera().call("capture")), "");
    EXPECT_EQ(answerText(camera().call("capture")), "");
    EXPECT_EQ(countOf(*body, kChangeCameraMode), 2u);
    EXPECT_EQ(countOf(*body, kInMedia), 2u);
    awaitShots(2);
}

TEST_F(NikonSessionTest, TwoParametersRefusedMeansOneFromThenOn) {
    auto body = makeNikon();
    plugAndAwaitListed(body);
    nikon->setSingleParameterOnly(true);
    EXPECT_EQ(answerText(camera().call("capture")), "");
    EXPECT_EQ(answerText(camera().call("capture")), "");
    std::vector<std::vector<std::uint32_t>> sent;
    for (const SimRequest& request : requestsOf(*body, kInMedia)) sent.push_back(request.params);
    EXPECT_EQ(sent, (std::vector<std::vector<std::uint32_t>>{{0xFFFFFFFF, 0}, {0xFFFFFFFF}, {0xFFFFFFFF}}));
    awaitShots(2);
}

TEST_F(NikonSessionTest, InitiateCaptureIsSentElevenTimesWhileTheCameraIsBusy) {
    auto body = makeNikon({kInMedia});
    plugAndAwaitListed(body);
    nikon->answerCapture(0x2019, 100);
    EXPECT_EQ(answerText(camera().call("capture")), "Nikon InitiateCapture: the camera is busy");
    EXPECT_EQ(countOf(*body, ptp::kInitiateCapture), 11u);
}

TEST_F(NikonSessionTest, RecInMediaIsRepeatedTwoHundredTimesWhileBusy) {
    auto body = makeNikon();
    plugAndAwaitListed(body);
    nikon->answerCapture(0xA207, 1000);
    EXPECT_EQ(answerText(camera().call("capture")), "Nikon InitiateCaptureRecInMedia: 0xA207");
    EXPECT_EQ(countOf(*body, kInMedia), 201u);
    nikon->answerCapture(0x2019, 200);
    EXPECT_EQ(answerText(camera().call("capture")), "");
    awaitShots(1);
}

struct ReasonCase {
    const char* name;
    std::uint16_t code;
    const char* text;
};

class NikonRefusalTest : public NikonSessionTest, public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(NikonRefusalTest, TheCapturesRefusalIsAnsweredInWords) {
    auto body = makeNikon();
    plugAndAwaitListed(body);
    nikon->answerCapture(GetParam().code);
    const std::string text = std::string("Nikon InitiateCaptureRecInMedia: ") + GetParam().text;
    EXPECT_EQ(answerText(camera().call("capture")), text);
    EXPECT_TRUE(hasLine(camera().events(), "Remote capture failed: " + text));
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, NikonRefusalTest,
    ::testing::Values(ReasonCase{"card_full", 0x200C, "the card is full"}, ReasonCase{"no_card", 0x2014, "no card"},
                    ReasonCase{"store_not_available", 0x2013, "no card"},
                    ReasonCase{"out_of_focus", 0xA002, "out of focus"},
                    ReasonCase{"bulb", 0xA008, "the shutter speed is Bulb"},
                    ReasonCase{"mirror_up", 0xA009, "mirror-up sequence"},
                    ReasonCase{"card_error", 0xA021, "card error or unformatted card"},
                    ReasonCase{"unformatted", 0xA022, "card error or unformatted card"},
                    ReasonCase{"other", 0x2002, "0x2002"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NikonErrorTextTest, NamesBusyInvalidStatusAndNoResponse) {
    EXPECT_EQ(NikonErrorText("DeviceReady", 0xA200), "Nikon DeviceReady: the camera is busy");
    EXPECT_EQ(NikonErrorText("InitiateCapture", 0x2019), "Nikon InitiateCapture: the camera is busy");
    EXPECT_EQ(NikonErrorText("InitiateCapture", 0xA004), "Nikon InitiateCapture: the camera is not ready (invalid status)");
    EXPECT_EQ(NikonErrorText("InitiateCapture", 0), "Nikon InitiateCapture: 0x0000");
}

TEST_F(NikonSessionTest, TheWaitAfterTheShotEndsAfterAMinuteAndThePhotoStillArrives) {
    auto body = makeNikon();
    plugAndAwaitListed(body);
    nikon->setStoringAnswers(0xA200, 100'000);
    EXPECT_EQ(answerText(camera().call("capture")), "Nikon DeviceReady after the shot: the camera is busy");
    const Clock::TimePoint shot = requestsOf(*body, kInMedia).back().at;
    const Clock::TimePoint lastAsked = requestsOf(*body, kDeviceReady).back().at;
    EXPECT_GE(lastAsked - shot, ptp_timeouts::kNikonShotStoredLimit);
    EXPECT_LE(lastAsked - shot, ptp_timeouts::kNikonShotStoredLimit + std::chrono::milliseconds(100));
    awaitShots(1);
}

struct PauseCase {
    const char* name;
    std::vector<std::uint16_t> without;
    bool paused;
};

class NikonCapturePauseTest : public NikonSessionTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(NikonCapturePauseTest, LiveViewPausesForACaptureOnlyWithoutRecInMedia) {
    auto body = makeNikon(GetParam().without);
    plugAndAwaitListed(body);
    EXPECT_EQ(answerText(camera().call("startLiveView")), "");
    awaitEvents([](const Events& all) { return ofType(all, "liveview").size() >= 2; });
    EXPECT_EQ(answerText(camera().call("capture")), "");
    if (GetParam().paused) awaitLog("Live view resumed");
    const std::size_t grabs = countOf(*body, kGetLiveViewImg);
    eventually([&] { return countOf(*body, kGetLiveViewImg) >= grabs + 3; }, "streamed after the capture");
    EXPECT_EQ(hasLine(camera().events(), "Live view resumed"), GetParam().paused);
    EXPECT_EQ(countOf(*body, 0x9202), GetParam().paused ? 1u : 0u) << "EndLiveView";
}

INSTANTIATE_TEST_SUITE_P(Variants, NikonCapturePauseTest,
                         ::testing::Values(PauseCase{"rec_in_media", {}, false},
                                           PauseCase{"initiate_capture", {kInMedia}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NikonSessionTest, LiveViewDropsTheFirstPictureOfEachStartAndComesNoFasterThanItsInterval) {
    auto body = makeNikon();
    plugAndAwaitListed(body);
    EXPECT_EQ(answerText(camera().call("startLiveView")), "");
    awaitEvents([](const Events& all) { return ofType(all, "liveview").size() >= 3; });
    // A shot ends live view on the camera; the next picture restarts it.
    nikon->shootOnCamera(*body);
    eventually([&] { return nikon->liveViewOn(); }, "restarted live view");
    const std::size_t grabsAtRestart = countOf(*body, kGetLiveViewImg);
    eventually([&] { return countOf(*body, kGetLiveViewImg) >= grabsAtRestart + 5; }, "grabbed after the restart");
    EXPECT_EQ(answerText(camera().call("stopLiveView")), "");
    awaitLog("Live view stopped");
    EXPECT_EQ(countOf(*body, kStartLiveView), 2u);
    const std::vector<int> dropped = nikon->firstFramesAfterStarts();
    ASSERT_EQ(dropped.size(), 2u);
    const Events pictures = ofType(camera().events(), "liveview");
    ASSERT_FALSE(pictures.empty());
    for (const Map& picture : pictures) {
        const auto* jpeg = channels::findKey(picture, "jpeg")->as<std::vector<std::uint8_t>>();
        ASSERT_NE(jpeg, nullptr);
        const int number = (*jpeg)[4] + 200 * (*jpeg)[5];
        EXPECT_EQ(std::count(dropped.begin(), dropped.end(), number), 0) << "picture " << number;
    }
    const auto all = requestsOf(*body, kGetLiveViewImg);
    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_GE(all[i].at - all[i - 1].at, std::chrono::milliseconds(83));
}

TEST_F(NikonSessionTest, AProhibitConditionIsTheAnswerAndNoStartIsSent) {
    auto body = makeNikon();
    nikon->setProhibitCondition((1u << 2) | (1u << 8));
    plugAndAwaitListed(body);
    EXPECT_EQ(answerText(camera().call("startLiveView")), "Live view cannot start: Battery exhausted");
    EXPECT_EQ(countOf(*body, kStartLiveView), 0u);
}

TEST_F(NikonSessionTest, PicturesWithoutAJpegEndLiveViewAtTheFifth) {
    auto body = makeNikon();
    plugAndAwaitListed(body);
    nikon->sendFramesWithoutJpeg(100);
    EXPECT_EQ(answerText(camera().call("startLiveView")), "");
    const Events events = awaitEvents([](const Events& all) { return !ofType(all, "liveview").empty(); });
    EXPECT_EQ(ofType(events, "liveview").back(),
              (Map{{"type", "liveview"}, {"active", false}, {"error", "no JPEG in Nikon live view data"}}));
    EXPECT_EQ(linesEndingWith(events, "Live view: no JPEG in Nikon live view data"), 5u);
}

TEST_F(NikonSessionTest, ACameraThatIsNeverReadyFailsLiveViewAndTheCapture) {
    auto body = makeNikon();
    plugAndAwaitListed(body);
    nikon->setNeverReady(true);
    EXPECT_EQ(answerText(camera().call("startLiveView")), "Nikon live view did not start (0xA200)");
    EXPECT_EQ(answerText(camera().call("capture")), "Nikon DeviceReady: the camera is busy");
    EXPECT_EQ(countOf(*body, kDeviceReady), 100u + 21u);
}

TEST_F(NikonSessionTest, DamagedEventBlocksFindNothingAndTheSessionGoesOn) {
    auto body = makeNikon();
    plugAndAwaitListed(body);
    // 65,535 events announced in 8 bytes, the only one's parameter cut (read as 0, a handle
    // the camera does not have); then a list cut in the middle of its event, while a shot
    // is taken, which the listing then finds.
    nikon->setRawEventBlock({0xFF, 0xFF, 0x02, 0x40, 0x01, 0x00, 0x63, 0x00});
    awaitTwoMorePolls(*body, kGetEventEx);
    nikon->setRawEventBlock({0x01, 0x00, 0x02, 0x40, 0x01, 0x00, 0x07});
    nikon->shootOnCamera(*body);
    const Events events = awaitShots(1);
    EXPECT_TRUE(hasLine(events, "GetObjectInfo -> 0x2009, retrying"));
}

}  // namespace
}  // namespace tethra::testing
