/*
 * Checks how the plugin drives Canon cameras: the remote mode set for each model, the presses that
 * focus and shoot, the texts for failures, live view and the event queue. makeCanon joins a
 * simulated camera with the fixture's shared Canon body; tests set properties, focus results or
 * refusals on these two and then call the plugin. Afterwards presses and propertiesSet reduce the
 * recorded requests to pairs that can be compared with a table row. Properties and replies that
 * shape the connection are set before the camera is plugged in. Time differences can be compared
 * exactly, because requests are stamped by the test clock.
 */
#include "event_session_test.h"
#include "ptp/ptp_codes.h"
#include "sim_canon.h"

namespace tethra::testing {
namespace {

using simcam::SimCanonBody;
using simcam::SimPersonality;
using simcam::SimReply;
using simcam::SimRequest;

// Canon's codes as the tests name them.
constexpr std::uint16_t kRemoteRelease = 0x910F, kSetPropertyEx = 0x9110, kSetRemoteMode = 0x9114,
                        kSetEventMode = 0x9115, kGetEvent = 0x9116, kKeepDeviceOn = 0x911D,
                        kReleaseOn = 0x9128, kReleaseOff = 0x9129, kGetViewFinderData = 0x9153;
// These are 32 bits wide because SetDevicePropValueEx carries the property as a 32-bit number in
// its data, where propertiesSet reads it.
constexpr std::uint32_t kDestination = 0xD11C, kFocusMode = 0xD108, kLayoutVersion = 0xD199, kEvfOutput = 0xD1B0;

class CanonSessionTest : public EventSessionTest {
protected:
    // Makes a camera of the given model, leaving out the operations in `without`, so a test can
    // show what the plugin does when one is not offered. The body attached is the fixture's own,
    // so a test can change it through `canon` before or after this call.
    std::shared_ptr<simcam::SimCamera> makeCanon(std::u16string model = u"Canon EOS R6",
                                                 const std::vector<std::uint16_t>& without = {}) {
        SimPersonality personality = SimCanonBody::Personality(std::move(model));
        for (const std::uint16_t code : without) std::erase(personality.operations, code);
        auto body = rig.makeCamera(personality);
        body->attachBody(canon);
        return body;
    }
    // The presses and releases of the shutter, in order: (operation, press).
    static std::vector<std::pair<std::uint16_t, std::uint32_t>> presses(const simcam::SimCamera& body) {
        // Other requests sent between presses, such as event polls, are left out; only the order
        // of presses and releases counts.
        std::vector<std::pair<std::uint16_t, std::uint32_t>> found;
        for (const SimRequest& request : body.requestsReceived())
            if (request.code == kReleaseOn || request.code == kReleaseOff) found.emplace_back(request.code, request.params.at(0));
        return found;
    }
    // The (property, value) of every SetDevicePropValueEx.
    static std::vector<std::pair<std::uint32_t, std::uint32_t>> propertiesSet(const simcam::SimCamera& body) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
        // Reads a little-endian number: the bytes 1C D1 00 00 give 0xD11C. The top byte is widened
        // before the shift, since shifting it as an int could overflow.
        auto u32 = [](const simcam::Bytes& data, std::size_t at) {
            return std::uint32_t(data[at] | data[at + 1] << 8 | data[at + 2] << 16 | std::uint32_t(data[at + 3]) << 24);
        };
        // In the data the property is at offset 4 and the value at offset 8; the four bytes before
        // them are skipped.
        for (const SimRequest& request : requestsOf(body, kSetPropertyEx))
            found.emplace_back(u32(request.data, 4), u32(request.data, 8));
        return found;
    }

    // Shared with the camera it is attached to, so a test can still read or change its state
    // during the session.
    std::shared_ptr<SimCanonBody> canon = std::make_shared<SimCanonBody>();
};

TEST_F(CanonSessionTest, AnEosCameraIsConnectedWithItsEventQueue) {
    auto body = makeCanon();
    plugAndAwaitListed(body);
    const Events events = awaitLog("Canon: events 0x9116");
    EXPECT_EQ(ofType(events, "status").back(), (Map{{"type", "status"},
                                                    {"status", "ready"},
                                                    {"name", "Canon Inc. Canon EOS R6"},
                                                    {"supportsLiveView", true},
                                                    {"canCapture", true}}));
    // Remote mode is set exactly once while connecting, with the value 1, and the event mode
    // likewise gets 1.
    ASSERT_EQ(countOf(*body, kSetRemoteMode), 1u);
    EXPECT_EQ(requestsOf(*body, kSetRemoteMode)[0].params, std::vector<std::uint32_t>{1});
    EXPECT_EQ(requestsOf(*body, kSetEventMode).at(0).params, std::vector<std::uint32_t>{1});
    // The photo is taken on the camera itself, so it is found without any capture request from the
    // plugin.
    canon->shootOnCamera(*body);
    EXPECT_EQ(field(ofType(awaitShots(1), "shot")[0], "path"), folder + "/IMG_0001.JPG");
}

TEST_F(CanonSessionTest, WithoutEosEventsTheCardIsListedAndNothingElseOffered) {
    // Only GetEvent is taken away. The camera still offers its release operations, yet without the
    // event queue both capture and live view are refused.
    auto body = makeCanon(u"Canon PowerShot A2500", {kGetEvent});
    plugAndAwaitListed(body);
    const Events events = awaitLog("Canon without EOS events: checking the card for new files");
    EXPECT_TRUE(hasLine(events, "Canon: no event queue, comparing the file list"));
    EXPECT_EQ(answerText(camera().call("capture")), "Remote capture is not supported by this camera");
    EXPECT_EQ(answerText(camera().call("startLiveView")), "Live view is not supported by this camera");
    // With no events to announce it, this photo is found by comparing file lists.
    addShotTo(*body, "IMG_0100.JPG", 2000);
    EXPECT_EQ(field(ofType(awaitShots(1), "shot")[0], "path"), folder + "/IMG_0100.JPG");
}

// A camera model with the remote modes and the shutter operation that its first capture must use.
struct ModelCase {
    const char* name;
    std::u16string model;
    std::vector<std::uint16_t> without;
    // Holds only modes sent after the connection was made; an empty list means that the capture
    // sets none.
    std::vector<std::uint32_t> modes;  // SetRemoteMode of the first capture
    std::uint16_t shutter;             // the operation that released it
};

class CanonModelTest : public CanonSessionTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(CanonModelTest, TheModelDecidesTheRemoteModeAndTheShutter) {
    auto body = makeCanon(GetParam().model, GetParam().without);
    canon->setPropertyValue(kLayoutVersion, 11);
    plugAndAwaitListed(body);
    // Modes set while connecting are counted first, so that they can be skipped below.
    const std::size_t atConnection = countOf(*body, kSetRemoteMode);
    // The outcome of the captures does not matter here. Two are made so that a mode sent again for
    // the second would show: the SX540 must yield {0x11}, not {0x11, 0x11}.
    answerText(camera().call("capture"));
    answerText(camera().call("capture"));
    std::vector<std::uint32_t> modes;
    const auto sent = requestsOf(*body, kSetRemoteMode);
    for (std::size_t i = atConnection; i < sent.size(); ++i) modes.push_back(sent[i].params.at(0));
    EXPECT_EQ(modes, GetParam().modes) << "once per connection";
    EXPECT_GT(countOf(*body, GetParam().shutter), 0u);
}

// Close names differ in their result: the SX600 needs no further mode, the SX540 gets 0x11. The
// EOS M50 and the IXUS get 0x15, while the M6 Mark II gets 1.
INSTANTIATE_TEST_SUITE_P(
    Models, CanonModelTest,
    ::testing::Values(ModelCase{"eos", u"Canon EOS R6", {}, {}, kReleaseOn},
                    ModelCase{"sx600", u"Canon PowerShot SX600 HS", {}, {}, kReleaseOn},
                    ModelCase{"sx540", u"Canon PowerShot SX540 HS", {}, {0x11}, kReleaseOn},
                    ModelCase{"g5x", u"Canon PowerShot G5 X", {}, {0x11}, kReleaseOn},
                    ModelCase{"m6_mark_ii", u"Canon EOS M6 Mark II", {}, {1}, kReleaseOn},
                    ModelCase{"eos_m50", u"Canon EOS M50", {}, {0x15}, kReleaseOn},
                    ModelCase{"ixus", u"Canon Digital IXUS 190", {}, {0x15}, kReleaseOn},
                    // Without RemoteReleaseOn a PowerShot G is no EOS M body: RemoteRelease alone.
                    ModelCase{"powershot_g_without_release_on", u"Canon PowerShot G7 X", {kReleaseOn}, {}, kRemoteRelease}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanonSessionTest, DestinationComputerOnlyIsMovedToTheFirstOtherAllowedValue) {
    auto body = makeCanon();
    // 4 is the setting that saves to the computer only. From the allowed values 4 and 2, the first
    // that is not 4 is chosen, so 2 is written.
    canon->setPropertyValue(kDestination, 4);
    canon->setAllowedValues(kDestination, {4, 2});
    plugAndAwaitListed(body);
    EXPECT_EQ(answerText(camera().call("capture")), "");
    EXPECT_EQ(propertiesSet(*body), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{kDestination, 2}}));
    EXPECT_EQ(canon->propertyValue(kDestination), 2u);
    awaitShots(1);
    EXPECT_EQ(answerText(camera().call("capture")), "");
    // The destination is 2 by now, so the second capture has nothing to change and the count stays
    // at one.
    EXPECT_EQ(propertiesSet(*body).size(), 1u);
}

TEST_F(CanonSessionTest, DestinationComputerOnlyWithNoOtherValueIsSaidAndTheCaptureGoesOn) {
    auto body = makeCanon();
    canon->setPropertyValue(kDestination, 4);
    // 4 is the only value allowed, so there is nothing to switch to: no property is written, a
    // warning is logged and the shutter is still released.
    canon->setAllowedValues(kDestination, {4});
    plugAndAwaitListed(body);
    EXPECT_EQ(answerText(camera().call("capture")), "");
    EXPECT_TRUE(hasLine(camera().events(), "Canon saves remote shots to the computer only (no card?): they may not arrive"));
    EXPECT_TRUE(propertiesSet(*body).empty());
    EXPECT_GT(countOf(*body, kReleaseOn), 0u);
}

// An outcome reported in the parameter of the RemoteRelease answer, and the text the capture must
// return for it.
struct ReleaseCase {
    const char* name;
    // Without a value the answer carries no parameter, which counts as success just as 0 does.
    std::optional<std::uint32_t> parameter;
    const char* text;  // "" for success
};

class CanonRemoteReleaseTest : public CanonSessionTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(CanonRemoteReleaseTest, TheAnswersParameterIsTheOutcome) {
    // Taking away RemoteReleaseOn makes the plugin shoot with RemoteRelease, the operation whose
    // parameter is tested.
    auto body = makeCanon(u"Canon EOS 5D Mark II", {kReleaseOn});
    canon->setReleaseParameter(GetParam().parameter);
    plugAndAwaitListed(body);
    EXPECT_EQ(answerText(camera().call("capture")), GetParam().text);
}

// The numbers 1, 3, 7 and 8 have texts of their own and 5 falls to the general one. 0x2019 is
// shown as a code, because it is a response code passed in the parameter.
INSTANTIATE_TEST_SUITE_P(
    Parameters, CanonRemoteReleaseTest,
    ::testing::Values(ReleaseCase{"none", std::nullopt, ""}, ReleaseCase{"zero", 0, ""},
                    ReleaseCase{"one", 1, "Canon EOS Capture failed to release: Perhaps no focus?"},
                    ReleaseCase{"three", 3, "Canon EOS Capture failed to release: Perhaps mirror up?"},
                    ReleaseCase{"seven", 7, "Canon EOS Capture failed to release: Perhaps no more memory on card?"},
                    ReleaseCase{"eight", 8, "Canon EOS Capture failed to release: Card read-only?"},
                    ReleaseCase{"busy_inside", 0x2019, "Canon EOS Capture failed: 0x2019"},
                    ReleaseCase{"five", 5, "Canon EOS Capture failed to release: unknown error 5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanonSessionTest, RefusedRemoteModesAreLoggedAndARefusedRemoteReleaseNamed) {
    auto body = makeCanon(u"Canon EOS M50", {kReleaseOn});
    // Every SetRemoteMode is refused, both the one at connection and the 0x15 before the capture.
    // Each is logged and neither stops the session.
    body->setOperation(kSetRemoteMode, [](const SimRequest&) { return SimReply{0x2005, {}, nullptr}; });
    body->setOperation(kRemoteRelease, [](const SimRequest&) { return SimReply{0x2019, {}, nullptr}; });
    plugAndAwaitListed(body);
    // Here the answer itself is the refusal, so the code stands in brackets; the same code passed
    // as a parameter gives "failed: 0x2019".
    EXPECT_EQ(answerText(camera().call("capture")), "Canon EOS Capture failed (0x2019)");
    const Events events = camera().events();
    EXPECT_TRUE(hasLine(events, "Canon SetRemoteMode -> 0x2005"));
    // An EOS M body is prepared as one even without RemoteReleaseOn; it then shoots with RemoteRelease.
    EXPECT_TRUE(hasLine(events, "Canon SetRemoteMode(0x0015) -> 0x2005"));
}

// How the focusing ends, with the answer, the log line and the time between the two presses that
// must result.
struct FocusCase {
    const char* name;
    SimCanonBody::Focus focus;
    // True sets the focus mode property to 3, the value for manual focus.
    bool manual;
    const char* text;
    bool noReportLine;
    // Both limits are included, so equal values demand that exact time. They are not looked at
    // when the capture fails.
    std::chrono::milliseconds shortest;  // from the half press to the full press
    std::chrono::milliseconds longest;
};

class CanonFocusTest : public CanonSessionTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(CanonFocusTest, TheHalfPressWaitsForTheFocusReport) {
    using std::chrono::milliseconds;
    auto body = makeCanon();
    canon->setPropertyValue(kLayoutVersion, 11);
    if (GetParam().manual) canon->setPropertyValue(kFocusMode, 3);
    canon->setFocus(GetParam().focus);
    plugAndAwaitListed(body);
    EXPECT_EQ(answerText(camera().call("capture")), GetParam().text);
    EXPECT_EQ(hasLine(camera().events(), "Canon: no focus report, shooting anyway"), GetParam().noReportLine);
    const auto sent = body->requestsReceived();
    std::vector<simcam::SimRequest> ons;
    for (const SimRequest& request : sent)
        if (request.code == kReleaseOn) ons.push_back(request);
    // An empty text means success, which needs both presses; a focus failure stops after the
    // first.
    if (std::string(GetParam().text).empty()) {
        ASSERT_EQ(ons.size(), 2u);
        EXPECT_GE(ons[1].at - ons[0].at, GetParam().shortest);
        EXPECT_LE(ons[1].at - ons[0].at, GetParam().longest);
        // The button is let go in reverse order: the full press, 2, before the half press, 1.
        EXPECT_EQ(presses(*body), (std::vector<std::pair<std::uint16_t, std::uint32_t>>{
                                      {kReleaseOn, 1}, {kReleaseOn, 2}, {kReleaseOff, 2}, {kReleaseOff, 1}}));
        awaitShots(1);
    } else {
        // After a failed focus the half press is still released, and no full press was ever sent.
        EXPECT_EQ(presses(*body),
                  (std::vector<std::pair<std::uint16_t, std::uint32_t>>{{kReleaseOn, 1}, {kReleaseOff, 1}}));
    }
}

// A camera silent about its focus is given exactly 500 ms, then the photo is taken and the missing
// report logged. With manual focus the same silence is normal: at most 100 ms pass and nothing is
// logged.
INSTANTIATE_TEST_SUITE_P(
    Focus, CanonFocusTest,
    ::testing::Values(
        FocusCase{"reported", SimCanonBody::Focus::Focused, false, "", false, std::chrono::milliseconds(0),
                  std::chrono::milliseconds(0)},
        FocusCase{"failed", SimCanonBody::Focus::Fails, false, "Canon EOS Auto-Focus failed, could not capture", false,
                  {}, {}},
        FocusCase{"silent", SimCanonBody::Focus::Silent, false, "", true, std::chrono::milliseconds(500),
                  std::chrono::milliseconds(500)},
        // Manual focus shoots at the first event record (the camera reports the press) or after 100 ms.
        FocusCase{"manual", SimCanonBody::Focus::Silent, true, "", false, std::chrono::milliseconds(0),
                  std::chrono::milliseconds(100)}),
    [](const auto& info) { return std::string(info.param.name); });

// A sequence of button states reported after the press on an EOS M body, and how the capture must
// end.
struct EosMCase {
    const char* name;
    // Without a value the property is left unset on the simulated body.
    std::optional<std::uint32_t> layout;
    std::vector<std::uint16_t> states;
    const char* text;
    std::chrono::milliseconds wait;  // from the press to its release
};

class CanonEosMTest : public CanonSessionTest, public ::testing::WithParamInterface<EosMCase> {};

TEST_P(CanonEosMTest, TheFullPressWaitsForTheButtonState) {
    auto body = makeCanon(u"Canon EOS M50");
    if (GetParam().layout) canon->setPropertyValue(kLayoutVersion, *GetParam().layout);
    canon->setButtonStates(GetParam().states);
    plugAndAwaitListed(body);
    EXPECT_EQ(answerText(camera().call("capture")), GetParam().text);
    // These bodies get a single press with 3 instead of a half press and a full press, and it is
    // released with the same 3, even when the capture reports a failure.
    EXPECT_EQ(presses(*body), (std::vector<std::pair<std::uint16_t, std::uint32_t>>{{kReleaseOn, 3}, {kReleaseOff, 3}}));
    const auto sent = body->requestsReceived();
    Clock::TimePoint pressed{}, released{};
    for (const SimRequest& request : sent) {
        if (request.code == kReleaseOn) pressed = request.at;
        if (request.code == kReleaseOff) released = request.at;
    }
    EXPECT_EQ(released - pressed, GetParam().wait);
    // The photo arrives whatever the outcome said.
    awaitShots(1);
}

// State 4 ends the wait at once. State 7 is waited on for the full 2000 ms and still counts as
// success, whereas staying at 2 ends in the focus text. Without the layout version even the states
// 2 and 4 lead to the timeout.
INSTANTIATE_TEST_SUITE_P(
    States, CanonEosMTest,
    ::testing::Values(EosMCase{"shot", 11, {2, 4}, "", std::chrono::milliseconds(0)},
                    EosMCase{"holding_to_the_end", 11, {7}, "", std::chrono::milliseconds(2000)},
                    EosMCase{"pressing_to_the_end", 11, {2}, "Canon EOS M Capture failed: perhaps no focus?",
                             std::chrono::milliseconds(2000)},
                    EosMCase{"no_layout_version", std::nullopt, {2, 4}, "Canon EOS M Capture failed: perhaps no focus?",
                             std::chrono::milliseconds(2000)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanonSessionTest, ABusyStatusRefusesCapturesUntilTheCameraReportsAnother) {
    auto body = makeCanon();
    plugAndAwaitListed(body);
    canon->reportStatus(1);
    EXPECT_EQ(answerText(camera().call("capture")), "The camera is busy");
    // A second try is refused as well: the busy status stays in force until the camera reports
    // another, not just for one call.
    EXPECT_EQ(answerText(camera().call("capture")), "The camera is busy");
    canon->reportStatus(0);
    EXPECT_EQ(answerText(camera().call("capture")), "");
    // Both presses belong to the last capture, one half and one full; the two refused captures
    // sent none.
    EXPECT_EQ(countOf(*body, kReleaseOn), 2u);
}

// One press or release that the camera refuses, with the text and the full sequence of presses
// that must follow.
struct RefusalCase {
    const char* name;
    std::uint16_t operation;
    std::uint32_t press;  // the press refused
    const char* text;
    // Includes the refused request itself, because the camera records it as received.
    std::vector<std::pair<std::uint16_t, std::uint32_t>> presses;
};

class CanonRefusalTest : public CanonSessionTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CanonRefusalTest, ARefusedPressOrReleaseIsNamedAndEveryPressReleased) {
    auto body = makeCanon();
    canon->setPropertyValue(kLayoutVersion, 11);
    const RefusalCase c = GetParam();
    // The replacement answers every request of this operation: the chosen press gets 0x2019, any
    // other 0x2001, the PTP code for OK.
    body->setOperation(c.operation, [c](const SimRequest& request) {
        return SimReply{static_cast<std::uint16_t>(request.params.at(0) == c.press ? 0x2019 : 0x2001), {}, nullptr};
    });
    plugAndAwaitListed(body);
    EXPECT_EQ(answerText(camera().call("capture")), c.text);
    EXPECT_EQ(presses(*body), c.presses);
}

// A refused press is not released, but one accepted before it is: if the full press, 2, is
// refused, the half press, 1, is still let go. A refused full release does not keep the half
// release from being sent either.
INSTANTIATE_TEST_SUITE_P(
    Rows, CanonRefusalTest,
    ::testing::Values(RefusalCase{"half_press", kReleaseOn, 1, "Canon EOS Half-Press failed (0x2019)", {{kReleaseOn, 1}}},
                    RefusalCase{"full_press", kReleaseOn, 2, "Canon EOS Full-Press failed (0x2019)",
                                {{kReleaseOn, 1}, {kReleaseOn, 2}, {kReleaseOff, 1}}},
                    RefusalCase{"full_release", kReleaseOff, 2, "Canon EOS Full-Release failed (0x2019)",
                                {{kReleaseOn, 1}, {kReleaseOn, 2}, {kReleaseOff, 2}, {kReleaseOff, 1}}},
                    RefusalCase{"half_release", kReleaseOff, 1, "Canon EOS Half-Release failed (0x2019)",
                                {{kReleaseOn, 1}, {kReleaseOn, 2}, {kReleaseOff, 2}, {kReleaseOff, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanonSessionTest, TheEosMFullPressRefusedIsNamedWithoutARelease) {
    auto body = makeCanon(u"Canon EOS M50");
    // This body's single press is refused, so nothing is held down and no release may follow.
    body->setOperation(kReleaseOn, [](const SimRequest&) { return SimReply{0x2019, {}, nullptr}; });
    plugAndAwaitListed(body);
    EXPECT_EQ(answerText(camera().call("capture")), "Canon EOS M Full-Press failed (0x2019)");
    EXPECT_EQ(countOf(*body, kReleaseOff), 0u);
}

// The output device known before live view starts, and every property write expected from its
// start to its stop.
struct OutputCase {
    const char* name;
    // Without a value the camera has not told the plugin where its picture goes.
    std::optional<std::uint32_t> cached;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> set;  // by start and stop
};

class CanonOutputDeviceTest : public CanonSessionTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(CanonOutputDeviceTest, ThePictureGoesToTheComputerAndTheOldDeviceComesBack) {
    auto body = makeCanon();
    canon->setPropertyValue(0xD1B1, 1);
    if (GetParam().cached) canon->setPropertyValue(kEvfOutput, *GetParam().cached);
    plugAndAwaitListed(body);
    // The plugin learns property values from the event queue. Two polls make sure that the output
    // device has been read before live view needs it.
    eventually([&] { return countOf(*body, kGetEvent) >= 2; }, "read the properties");
    EXPECT_EQ(answerText(camera().call("startLiveView")), "");
    awaitEvents([](const Events& all) { return ofType(all, "liveview").size() >= 2; });
    EXPECT_EQ(answerText(camera().call("stopLiveView")), "");
    awaitLog("Live view stopped");
    EXPECT_EQ(propertiesSet(*body), GetParam().set);
}

// At 2 and 3 the computer already gets the picture, so nothing is written. From 1 the device is
// set to 2 and back to 1 at the stop. An unknown device is put back to 0.
INSTANTIATE_TEST_SUITE_P(
    Devices, CanonOutputDeviceTest,
    ::testing::Values(OutputCase{"kept_at_2", 2, {}}, OutputCase{"kept_at_3", 3, {}},
                    OutputCase{"set_from_1", 1, {{kEvfOutput, 2}, {kEvfOutput, 1}}},
                    OutputCase{"set_from_0", 0, {{kEvfOutput, 2}, {kEvfOutput, 0}}},
                    OutputCase{"set_from_unknown", std::nullopt, {{kEvfOutput, 2}, {kEvfOutput, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanonSessionTest, LiveViewKeepsTheCameraOnAtMostEveryTenSeconds) {
    auto body = makeCanon();
    plugAndAwaitListed(body);
    EXPECT_EQ(answerText(camera().call("startLiveView")), "");
    // Three requests give two gaps to measure.
    eventually([&] { return countOf(*body, kKeepDeviceOn) >= 3; }, "kept the camera on");
    EXPECT_EQ(answerText(camera().call("stopLiveView")), "");
    const auto keeps = requestsOf(*body, kKeepDeviceOn);
    // The gap has to be longer than ten seconds, while pictures may follow each other after
    // exactly 83 ms.
    for (std::size_t i = 1; i < keeps.size(); ++i) EXPECT_GT(keeps[i].at - keeps[i - 1].at, std::chrono::seconds(10));
    const auto grabs = requestsOf(*body, kGetViewFinderData);
    for (std::size_t i = 1; i < grabs.size(); ++i) EXPECT_GE(grabs[i].at - grabs[i - 1].at, std::chrono::milliseconds(83));
}

TEST_F(CanonSessionTest, WithoutKeepDeviceOnNoneIsSent) {
    auto body = makeCanon(u"Canon EOS R6", {kKeepDeviceOn});
    plugAndAwaitListed(body);
    EXPECT_EQ(answerText(camera().call("startLiveView")), "");
    // 200 pictures at least 83 ms apart take over 16 s, longer than the ten seconds after which a
    // KeepDeviceOn would otherwise be due.
    eventually([&] { return countOf(*body, kGetViewFinderData) >= 200; }, "streamed for a while");
    EXPECT_EQ(answerText(camera().call("stopLiveView")), "");
    EXPECT_EQ(countOf(*body, kKeepDeviceOn), 0u);
}

TEST_F(CanonSessionTest, ViewFinderDataWithoutAJpegEndsLiveViewAtTheFifth) {
    auto body = makeCanon();
    plugAndAwaitListed(body);
    // Many more than the five needed, so live view cannot recover with a good picture in between.
    canon->sendFramesWithoutJpeg(100);
    EXPECT_EQ(answerText(camera().call("startLiveView")), "");
    const Events events = awaitEvents([](const Events& all) { return !ofType(all, "liveview").empty(); });
    EXPECT_EQ(ofType(events, "liveview").back(),
              (Map{{"type", "liveview"}, {"active", false}, {"error", "no JPEG in Canon live view data"}}));
    // Each of the five failures is logged, and the fifth ends live view with the same reason.
    EXPECT_EQ(linesEndingWith(events, "Live view: no JPEG in Canon live view data"), 5u);
}

TEST_F(CanonSessionTest, DamagedEventBlocksAreReadSafelyAndTheSessionGoesOn) {
    auto body = makeCanon();
    plugAndAwaitListed(body);
    // A record size below 8, then a block cut in the middle of a record.
    canon->setRawEventBlock({4, 0, 0, 0, 0x81, 0xC1, 0, 0, 9, 0, 0, 0});
    // Two polls show that the block was fetched and that polling went on after it.
    awaitTwoMorePolls(*body, kGetEvent);
    // This record claims 16 bytes, but only 10 are there.
    canon->setRawEventBlock({16, 0, 0, 0, 0x89, 0xC1, 0, 0, 0x1C, 0xD1});
    awaitTwoMorePolls(*body, kGetEvent);
    // A normal shot afterwards shows that the damaged blocks left the event handling able to read
    // later records.
    canon->shootOnCamera(*body);
    EXPECT_EQ(field(ofType(awaitShots(1), "shot")[0], "path"), folder + "/IMG_0001.JPG");
}

}  // namespace
}  // namespace tethra::testing
