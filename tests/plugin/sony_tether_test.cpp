#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "ptp/ptp_codes.h"
#include "session_test.h"
#include "sim_sony_body.h"
#include "test_environment.h"

namespace tethra::testing {
namespace {

using namespace std::chrono_literals;
using simcam::SimPersonality;
using simcam::SimReply;
using simcam::SimRequest;
using simcam::SonyBody;

constexpr std::uint16_t kConnect = 0x9201, kControlDevice = 0x9207, kAllProperties = 0x9209;
constexpr std::uint16_t kHalf = 0xD2C1, kFull = 0xD2C2, kDown = 2, kUp = 1;
constexpr std::uint32_t kShotHandle = 0xFFFFC001, kLiveViewHandle = 0xFFFFC002;

// A ControlDevice request: the control code and the value written.
using Control = std::pair<std::uint16_t, std::uint16_t>;

std::vector<Control> controlsOf(const simcam::SimCamera& camera) {
    std::vector<Control> controls;
    for (const SimRequest& request : camera.requestsReceived())
        if (request.code == kControlDevice && request.data.size() >= 2)
            controls.emplace_back(static_cast<std::uint16_t>(request.params.at(0)),
                                  static_cast<std::uint16_t>(request.data[0] | request.data[1] << 8));
    return controls;
}

// When the camera received each request of this code (and first parameter, when given).
std::vector<Clock::TimePoint> timesOf(const simcam::SimCamera& camera, std::uint16_t code,
                                      std::optional<std::uint32_t> param = std::nullopt) {
    std::vector<Clock::TimePoint> times;
    for (const SimRequest& request : camera.requestsReceived())
        if (request.code == code && (!param || (!request.params.empty() && request.params[0] == *param)))
            times.push_back(request.at);
    return times;
}

std::size_t countOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

bool hasLine(const Events& events, const std::string& line) { return countOf(logLines(events), line) > 0; }

class SonyTetherTest : public SessionTest {
protected:
    void plugSony() {
        camera();
        sonyId = rig.plug(sony);
        awaitStatus("ready");
    }

    SonyBody& body() { return sony->sony(); }

    simcam::SimObject sonyShot(const std::string& name, std::size_t size, std::uint16_t format = 0x3801) {
        simcam::SimObject shot;
        shot.filename.assign(name.begin(), name.end());
        shot.format = format;
        shot.bytes = std::make_shared<const simcam::Bytes>(shotBytes(size));
        return shot;
    }

    Events awaitShots(std::size_t count) {
        return awaitEvents([count](const Events& all) { return ofType(all, "shot").size() >= count; });
    }

    std::shared_ptr<simcam::SimCamera> sony = rig.makeCamera(SimPersonality::Sony());
    std::string sonyId;
};

struct MakerCase {
    const char* name;
    std::uint16_t vendorId;
    const char* usbManufacturer;
};

class SonyFoundTest : public SonyTetherTest, public ::testing::WithParamInterface<MakerCase> {};

TEST_P(SonyFoundTest, ConnectsThroughThePcRemoteHandshakeAndCanDoBoth) {
    SimPersonality personality = SimPersonality::Sony();
    personality.vendorId = GetParam().vendorId;
    personality.usbManufacturer = GetParam().usbManufacturer;
    sony = rig.makeCamera(personality);
    plugSony();
    const Events events = camera().events();
    EXPECT_EQ(ofType(events, "status").back(), (Map{{"type", "status"},
                                                    {"status", "ready"},
                                                    {"name", "Sony Corporation ILCE-7M3"},
                                                    {"supportsLiveView", true},
                                                    {"canCapture", true}}));
    const auto lines = logLines(events);
    const std::vector<std::string> expected{"PTP vendor 0x00000011 \"\", 18 ops", "Sony PC Remote connected",
                                            "Connected to Sony Corporation ILCE-7M3: take a photo"};
    auto from = std::find(lines.begin(), lines.end(), expected[0]);
    ASSERT_NE(from, lines.end());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), from));
    EXPECT_TRUE(body().handshakeDone());
}

INSTANTIATE_TEST_SUITE_P(Makers, SonyFoundTest,
                         ::testing::Values(MakerCase{"sony_vendor_id", 0x054C, "Sony"},
                                           MakerCase{"sony_in_the_manufacturer_text", 0x1D6B, "Sony Imaging"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SonyTetherTest, WithoutControlDeviceTheCameraCannotBeTriggered) {
    body().setRemoteCapture(false);
    plugSony();
    const Events events = awaitLog("Sony ILCE-7M3: no SDIO ControlDevice, no remote capture");
    EXPECT_EQ(ofType(events, "status").back(), (Map{{"type", "status"},
                                                    {"status", "ready"},
                                                    {"name", "Sony Corporation ILCE-7M3"},
                                                    {"supportsLiveView", true},
                                                    {"canCapture", false}}));
    EXPECT_EQ(answerText(camera().call("capture")), "Remote capture is not supported by this camera");
}

TEST_F(SonyTetherTest, AHandshakeStepRefusedThreeTimesIsSentAgainEveryHalfSecond) {
    body().refuseHandshakeStep(2, 3);
    plugSony();
    std::vector<Clock::TimePoint> secondSteps;
    for (const SimRequest& request : sony->requestsReceived())
        if (request.code == kConnect && request.params.at(0) == 2) secondSteps.push_back(request.at);
    ASSERT_EQ(secondSteps.size(), 4u);
    EXPECT_GE(secondSteps.back() - secondSteps.front(), 1500ms);
    EXPECT_LT(secondSteps.back() - secondSteps.front(), 1600ms);
}

TEST_F(SonyTetherTest, AHandshakeStepRefusedTwentyTimesFailsTheSession) {
    body().refuseHandshakeStep(3, 1000);
    camera();
    rig.plug(sony);
    const Events events = awaitLog(
        "Sony PC Remote handshake failed at step 3/4 (0x2002). Is USB Connection set to PC Remote?");
    const auto statuses = statusesOf(awaitStatus("waiting", 2));
    eventually([&] { return timesOf(*sony, ptp::kOpenSession).size() >= 2; }, "connected again");
    // The steps the first session sent.
    int sessions = 0;
    std::size_t thirdSteps = 0;
    for (const SimRequest& request : sony->requestsReceived()) {
        if (request.code == ptp::kOpenSession) ++sessions;
        if (sessions == 1 && request.code == 0x9202) ++thirdSteps;
    }
    EXPECT_EQ(thirdSteps, 20u);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "ready"), 0);
    EXPECT_TRUE(ofType(events, "shot").empty());
}

TEST_F(SonyTetherTest, AShotTakenOnTheCameraGoesThroughAPartFileToAFreeNameAndLeavesTheBuffer) {
    plugSony();
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/DSC00001.JPG") << "an earlier photo";
    sony->holdNextObjectData(1);
    body().takeShot(sonyShot("DSC00001.JPG", 600'000));
    ASSERT_TRUE(sony->awaitHeld());
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{".DSC00001.JPG.part", "DSC00001.JPG"}));
    sony->releaseHold();

    const Events events = awaitShots(1);
    const Events shots = ofType(events, "shot");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(field(shots[0], "path"), folder + "/DSC00001-1.JPG");
    const simcam::Bytes bytes = shotBytes(600'000);
    EXPECT_EQ(readFile(folder + "/DSC00001-1.JPG"), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"DSC00001-1.JPG", "DSC00001.JPG"}));
    EXPECT_TRUE(hasLine(events, "New shot: DSC00001.JPG (585 KB)"));
    EXPECT_TRUE(hasLine(events, "✓ Saved DSC00001-1.JPG"));
    EXPECT_EQ(body().bufferedShots(), 0u);
    EXPECT_TRUE(timesOf(*sony, ptp::kDeleteObject).empty());
}

TEST_F(SonyTetherTest, ShotsWaitingInTheCameraAreDownloadedOneAfterAnotherWithoutAWait) {
    for (const char* name : {"DSC00001.JPG", "DSC00002.JPG", "DSC00003.JPG"}) body().takeShot(sonyShot(name, 3000));
    plugSony();
    const Events shots = ofType(awaitShots(3), "shot");
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(field(shots[2], "path"), folder + "/DSC00003.JPG");
    const auto downloads = timesOf(*sony, ptp::kGetObject, kShotHandle);
    ASSERT_EQ(downloads.size(), 3u);
    EXPECT_LT(downloads.back() - downloads.front(), 1000ms);
}

struct MadeUpNameCase {
    const char* name;
    std::uint16_t format;
    const char* file;
};

class MadeUpNameTest : public SonyTetherTest, public ::testing::WithParamInterface<MadeUpNameCase> {};

TEST_P(MadeUpNameTest, AShotWithoutAFileNameIsNamedAfterTheLocalTime) {
    plugSony();
    const simcam::SimObject shot = sonyShot("", 2000, GetParam().format);
    // The calendar reads 14:05:09 on 3 March 2025, local time, as the camera describes the shot.
    sony->setOperation(ptp::kGetObjectInfo, [this, shot](const SimRequest&) {
        std::tm local{};
        local.tm_year = 2025 - 1900;
        local.tm_mon = 2;
        local.tm_mday = 3;
        local.tm_hour = 14;
        local.tm_min = 5;
        local.tm_sec = 9;
        local.tm_isdst = -1;
        clock.setWallTime(std::chrono::system_clock::from_time_t(std::mktime(&local)));
        return SimReply::WithData(simcam::ObjectInfoBytes(shot));
    });
    body().takeShot(shot);
    const Events shots = ofType(awaitShots(1), "shot");
    EXPECT_EQ(field(shots[0], "path"), folder + "/" + GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Formats, MadeUpNameTest,
                         ::testing::Values(MadeUpNameCase{"jpeg", 0x3801, "SONY_20250303_140509.JPG"},
                                           MadeUpNameCase{"raw", 0xB101, "SONY_20250303_140509.ARW"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BlockCase {
    const char* name;
    SonyBody::BlockFault fault;
    bool downloads;
};

class PropertyBlockTest : public SonyTetherTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(PropertyBlockTest, WithoutAReadableCounterNothingIsDownloadedAndThatIsSaidOnce) {
    body().setBlockFault(GetParam().fault);
    body().takeShot(sonyShot("DSC00001.JPG", 1000));
    plugSony();
    if (GetParam().downloads) {
        awaitShots(1);
        return;
    }
    const std::size_t reads = timesOf(*sony, kAllProperties).size();
    eventually([&] { return timesOf(*sony, kAllProperties).size() >= reads + 5; }, "read the counter again");
    const auto lines = logLines(camera().events());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("Sony: no shot counter (0xD215) in "); }),
              1);
    EXPECT_TRUE(timesOf(*sony, ptp::kGetObjectInfo, kShotHandle).empty());
    EXPECT_EQ(body().bufferedShots(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Blocks, PropertyBlockTest,
                         ::testing::Values(BlockCase{"no_counter", SonyBody::BlockFault::NoCounter, false},
                                           BlockCase{"cut_short", SonyBody::BlockFault::CutShort, false},
                                           BlockCase{"count_beyond_its_size", SonyBody::BlockFault::CountBeyondSize,
                                                     true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SonyTetherTest, TheNoCounterLineNamesTheBlockSize) {
    body().setBlockFault(SonyBody::BlockFault::NoCounter);
    plugSony();
    awaitLog("Sony: no shot counter (0xD215) in 55 bytes of properties");
}

TEST_F(SonyTetherTest, ACapturePressesAndReleasesBothButtonsAndTheNextPassDownloadsTheShot) {
    plugSony();
    EXPECT_EQ(answerText(camera().call("startLiveView")), "");
    awaitEvents([](const Events& all) { return ofType(all, "liveview").size() >= 2; });
    EXPECT_EQ(answerText(camera().call("capture")), "");
    EXPECT_EQ(controlsOf(*sony), (std::vector<Control>{{kHalf, kDown}, {kFull, kDown}, {kFull, kUp}, {kHalf, kUp}}));
    const Events events = awaitShots(1);
    EXPECT_EQ(field(ofType(events, "shot")[0], "path"), folder + "/DSC00001.JPG");
    const int frames = body().liveViewFramesSent();
    eventually([&] { return body().liveViewFramesSent() >= frames + 3; }, "went on with live view");
    EXPECT_FALSE(hasLine(camera().events(), "Live view resumed"));
    EXPECT_FALSE(hasLine(camera().events(), "Live view stopped"));
}

// The property reads between the full press and the full release, and how long that was.
struct HeldButtons {
    std::size_t reads = 0;
    Clock::Duration held{};
};

HeldButtons heldButtons(const simcam::SimCamera& camera) {
    HeldButtons result;
    std::optional<Clock::TimePoint> pressed;
    for (const SimRequest& request : camera.requestsReceived()) {
        const bool control = request.code == kControlDevice && request.data.size() >= 2;
        if (control && request.params.at(0) == kFull && request.data[0] == kDown) pressed = request.at;
        if (pressed && request.code == kAllProperties) ++result.reads;
        if (pressed && control && request.params.at(0) == kFull && request.data[0] == kUp) {
            result.held = request.at - *pressed;
            break;
        }
    }
    return result;
}

TEST_F(SonyTetherTest, InManualFocusTheButtonsAreReleasedAfterTheFirstRead) {
    body().setManualFocus(true);
    body().setFocusTime(std::nullopt);
    plugSony();
    EXPECT_EQ(answerText(camera().call("capture")), "");
    EXPECT_EQ(heldButtons(*sony).reads, 1u);
    awaitShots(1);
}

TEST_F(SonyTetherTest, FocusNeverFoundReleasesTheButtonsAfterASecondWithoutAShot) {
    body().setFocusTime(std::nullopt);
    plugSony();
    EXPECT_EQ(answerText(camera().call("capture")), "");
    const HeldButtons held = heldButtons(*sony);
    EXPECT_GE(held.held, 1000ms);
    EXPECT_LT(held.held, 1100ms);
    EXPECT_EQ(controlsOf(*sony).size(), 4u);
    EXPECT_EQ(body().bufferedShots(), 0u);
}

struct SettleCase {
    const char* name;
    const char16_t* model;
    bool settles;
};

class SettleTest : public SonyTetherTest, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(SettleTest, SomeModelsTakeNoRemoteShotInTheFirstThreeSeconds) {
    body().setRemoteModel(GetParam().model);
    // The camera thread is held in a download just after the handshake, so that the capture
    // is asked for one second after it.
    body().takeShot(sonyShot("DSC00001.JPG", 600'000));
    sony->holdNextObjectData(1);
    camera();
    rig.plug(sony);
    ASSERT_TRUE(sony->awaitHeld());
    const Clock::TimePoint connected = timesOf(*sony, kConnect, 3).at(0);
    clock.sleepFor(connected + 1s - clock.now());
    auto capture = camera().callAsync("capture");
    camera().events();  // the request is queued with the worker
    sony->releaseHold();
    EXPECT_EQ(answerText(capture.get()), "");
    const Clock::Duration pressedAfter = timesOf(*sony, kControlDevice).at(0) - connected;
    if (GetParam().settles) {
        EXPECT_GE(pressedAfter, 3000ms);
        EXPECT_LT(pressedAfter, 3100ms);
    } else {
        EXPECT_LT(pressedAfter, 1100ms);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, SettleTest,
                         ::testing::Values(SettleCase{"listed", u"ZV-1", true},
                                           SettleCase{"case_differs", u"zv-1", false},
                                           SettleCase{"not_listed", u"ILCE-6400", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CaptureFailureCase {
    const char* name;
    std::optional<Control> refused;  // else the property block is refused
    const char* answer;
    std::vector<Control> controls;
};

class CaptureFailureTest : public SonyTetherTest, public ::testing::WithParamInterface<CaptureFailureCase> {};

TEST_P(CaptureFailureTest, AnswersItsTextAfterTheReleasesItOwes) {
    plugSony();
    if (GetParam().refused)
        body().refuseControl(GetParam().refused->first, GetParam().refused->second);
    else
        sony->setOperation(kAllProperties, [](const SimRequest&) { return SimReply{0x2002, {}, nullptr}; });
    EXPECT_EQ(answerText(camera().call("capture")), GetParam().answer);
    EXPECT_EQ(controlsOf(*sony), GetParam().controls);
    EXPECT_TRUE(hasLine(camera().events(), std::string("Remote capture failed: ") + GetParam().answer));
}

const std::vector<Control> kAllFour{{kHalf, kDown}, {kFull, kDown}, {kFull, kUp}, {kHalf, kUp}};

INSTANTIATE_TEST_SUITE_P(
    Failures, CaptureFailureTest,
    ::testing::Values(
        CaptureFailureCase{"half_press", Control{kHalf, kDown}, "Sony half-press -> 0x2002", {{kHalf, kDown}}},
        CaptureFailureCase{"full_press", Control{kFull, kDown}, "Sony full-press -> 0x2002",
                           {{kHalf, kDown}, {kFull, kDown}, {kHalf, kUp}}},
        CaptureFailureCase{"property_block", std::nullopt, "Sony property read -> 0x2002", kAllFour},
        CaptureFailureCase{"full_release", Control{kFull, kUp}, "Sony full release -> 0x2002", kAllFour},
        CaptureFailureCase{"half_release", Control{kHalf, kUp}, "Sony half release -> 0x2002", kAllFour}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SonyTetherTest, LiveViewPicturesComeNoFasterThanTheirInterval) {
    plugSony();
    EXPECT_EQ(answerText(camera().call("startLiveView")), "");
    const Events events = awaitEvents([](const Events& all) { return ofType(all, "liveview").size() >= 3; });
    const Map picture = ofType(events, "liveview")[0];
    const auto* jpeg = channels::findKey(picture, "jpeg")->as<std::vector<std::uint8_t>>();
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);
    EXPECT_EQ(jpeg->back(), 0xD9);
    EXPECT_EQ(answerText(camera().call("stopLiveView")), "");
    const auto grabs = timesOf(*sony, ptp::kGetObject, kLiveViewHandle);
    ASSERT_GE(grabs.size(), 3u);
    for (std::size_t i = 1; i < grabs.size(); ++i) EXPECT_GE(grabs[i] - grabs[i - 1], 83ms);
}

struct LiveViewCase {
    const char* name;
    SonyBody::LiveViewFault fault;
    const char* failure;  // the text that ends live view; none when pictures or nothing come
    bool pictures;
};

class SonyLiveViewTest : public SonyTetherTest, public ::testing::WithParamInterface<LiveViewCase> {};

TEST_P(SonyLiveViewTest, FaultsOfTheLiveViewObject) {
    body().setLiveViewFault(GetParam().fault);
    plugSony();
    EXPECT_EQ(answerText(camera().call("startLiveView")), "");
    if (GetParam().failure) {
        const std::string reason = GetParam().failure;
        const Events events = awaitEvents([](const Events& all) { return !ofType(all, "liveview").empty(); });
        EXPECT_EQ(countOf(logLines(events), "Live view: " + reason), 5u);
        EXPECT_EQ(ofType(events, "liveview"), (Events{Map{{"type", "liveview"}, {"active", false}, {"error", reason}}}));
        return;
    }
    // Counted from the start: the camera thread may have grabbed and ended for want of
    // pictures before this thread looks.
    eventually([&] { return timesOf(*sony, ptp::kGetObject, kLiveViewHandle).size() >= 10; }, "grabbed on");
    const Events liveView = ofType(camera().events(), "liveview");
    const auto pictures = std::count_if(liveView.begin(), liveView.end(),
                                        [](const Map& event) { return channels::findKey(event, "jpeg") != nullptr; });
    // Without pictures, live view may end in time for want of them; it never fails.
    if (GetParam().pictures) EXPECT_GT(pictures, 0);
    else EXPECT_EQ(pictures, 0);
    const auto lines = logLines(camera().events());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("Live view: "); }),
              0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SonyLiveViewTest,
    ::testing::Values(
        LiveViewCase{"access_denied", SonyBody::LiveViewFault::AccessDenied, nullptr, false},
        LiveViewCase{"offset_past_the_data", SonyBody::LiveViewFault::OffsetPastData, nullptr, true},
        LiveViewCase{"busy", SonyBody::LiveViewFault::Busy, "Sony GetObject 0xFFFFC002 -> 0x2019", false},
        LiveViewCase{"no_jpeg", SonyBody::LiveViewFault::NoJpeg, "no JPEG in Sony live view data", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SonyTetherTest, UnpluggedMidDownloadTheShotStaysInTheCameraAndComesOnceItIsBack) {
    plugSony();
    sony->holdNextObjectData(1);
    body().takeShot(sonyShot("DSC00001.JPG", 600'000));
    ASSERT_TRUE(sony->awaitHeld());
    rig.unplug(sonyId);
    awaitStatus("waiting", 2);
    EXPECT_TRUE(filesIn(folder).empty());
    EXPECT_EQ(body().bufferedShots(), 1u);

    rig.plug(sony);
    const Events shots = ofType(awaitShots(1), "shot");
    EXPECT_EQ(field(shots[0], "path"), folder + "/DSC00001.JPG");
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"DSC00001.JPG"}));
    EXPECT_EQ(body().bufferedShots(), 0u);
    const auto later = clock.elapsed() + 5s;
    eventually([&] { return clock.elapsed() > later; }, "served on");
    EXPECT_EQ(ofType(camera().events(), "shot").size(), 1u);
}

TEST_F(SonyTetherTest, AShotThatCannotBeWrittenHereIsTriedEveryFiveSecondsWhileRequestsAreServed) {
    const std::string base = testsupport::makeTempDir().string();
    std::ofstream(base + "/file") << "not a folder";
    folder = base + "/file/shots";
    plugSony();
    body().takeShot(sonyShot("DSC00100.JPG", 1000));
    const std::string failure = "✗ Saving DSC00100.JPG failed: cannot write to " + folder + " (ENOTDIR: Not a directory)";
    awaitLog(failure);
    EXPECT_EQ(answerText(camera().call("capture")), "");
    EXPECT_EQ(answerText(camera().call("startLiveView")), "");
    awaitEvents([](const Events& all) { return !ofType(all, "liveview").empty(); });
    eventually([&] { return timesOf(*sony, ptp::kGetObjectInfo, kShotHandle).size() >= 4; }, "tried again");
    const auto tries = timesOf(*sony, ptp::kGetObjectInfo, kShotHandle);
    for (std::size_t i = 1; i < tries.size(); ++i) EXPECT_GE(tries[i] - tries[i - 1], 5s);
    EXPECT_TRUE(timesOf(*sony, ptp::kGetObject, kShotHandle).empty());  // nothing was asked of the camera
    const auto lines = logLines(camera().events());
    EXPECT_EQ(countOf(lines, failure), 1u);
    EXPECT_EQ(countOf(lines, "New shot: DSC00100.JPG (0 KB)"), 1u);

    const std::string good = base + "/shots";
    camera().call("setDestination", Map{{"destination", good}});
    const Events shots = ofType(awaitShots(2), "shot");
    EXPECT_EQ(field(shots[0], "path"), good + "/DSC00100.JPG");
    EXPECT_EQ(field(shots[1], "path"), good + "/DSC00001.JPG");  // the capture's
}

TEST_F(SonyTetherTest, AShotTheCameraRefusesIsTriedAgainAndSaidOnceWhileRequestsAreServed) {
    sony->setOperation(ptp::kGetObject, [](const SimRequest&) { return SimReply{0x2002, {}, nullptr}; });
    plugSony();
    body().takeShot(sonyShot("DSC00001.JPG", 1000));
    awaitLog("✗ GetObject DSC00001.JPG -> 0x2002, retrying");
    EXPECT_EQ(answerText(camera().call("capture")), "");
    EXPECT_EQ(answerText(camera().call("startLiveView")), "");
    EXPECT_EQ(answerText(camera().call("stopLiveView")), "");
    eventually([&] { return timesOf(*sony, ptp::kGetObject, kShotHandle).size() >= 5; }, "tried again");
    EXPECT_EQ(countOf(logLines(camera().events()), "✗ GetObject DSC00001.JPG -> 0x2002, retrying"), 1u);
}

}  // namespace
}  // namespace tethra::testing
