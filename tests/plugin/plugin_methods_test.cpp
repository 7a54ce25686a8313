#include <string>
#include <vector>

#include "capture/v4l2_video_devices.h"
#include "plugin_test.h"

namespace tethra::testing {
namespace {

using Lines = std::vector<std::string>;

class MethodsTest : public PluginTest {};

TEST_F(MethodsTest, StartTwiceSearchesOnceAndOnlyChangesTheFolder) {
    camera().listen();
    EXPECT_EQ(answerText(camera().call("start", Map{{"destination", "/shots/first"}})), "");
    devices.finder.awaitSearches(1);
    EXPECT_EQ(answerText(camera().call("start", Map{{"destination", "/shots/second"}})), "");
    EXPECT_EQ(answerText(camera().call("setDestination", Map{})), "");

    const Events events = camera().events();
    ASSERT_EQ(ofType(events, "status").size(), 1u);
    EXPECT_EQ(ofType(events, "status")[0], (Map{{"type", "status"}, {"status", "waiting"}}));
    EXPECT_EQ(logLines(events),
              (Lines{"Waiting for camera over USB... saving to /shots/first", "Saving to /shots/second"}));
    EXPECT_EQ(devices.finder.findersMade(), 1);
}

TEST_F(MethodsTest, OnlyANonEmptyTextChangesTheFolder) {
    const std::string home = std::getenv("HOME");
    camera().listen();
    for (const channels::EncodableValue& arguments :
         {channels::EncodableValue(Map{{"destination", ""}}), channels::EncodableValue(Map{{"destination", 5}}),
          channels::EncodableValue(Map{{"folder", "/shots/x"}}),
          channels::EncodableValue(channels::EncodableList{"/shots/x"}), channels::EncodableValue()})
        EXPECT_EQ(answerText(camera().call("setDestination", arguments)), "");
    EXPECT_EQ(answerText(camera().call("setDestination", Map{{"destination", "/shots/Ảnh"}})), "");

    const Lines kept(5, "Saving to " + home + "/Pictures/Caprivo");
    Lines expected = kept;
    expected.push_back("Saving to /shots/Ảnh");
    EXPECT_EQ(logLines(camera().events()), expected);
    EXPECT_EQ(camera().plugin().CurrentDestination(), "/shots/Ảnh");
}

TEST_F(MethodsTest, AnUnknownMethodTakesTheFolderAndIsNotImplemented) {
    const auto reply = camera().call("formatCard", Map{{"destination", "/shots/new"}});
    EXPECT_EQ(reply.kind, channels::MethodReply::Kind::notImplemented);
    EXPECT_EQ(camera().plugin().CurrentDestination(), "/shots/new");
}

TEST_F(MethodsTest, CameraRequestsWithoutACamera) {
    camera().call("start");
    EXPECT_EQ(answerText(camera().call("capture")), "No camera connected");
    EXPECT_EQ(answerText(camera().call("startLiveView")), "No camera connected");
    EXPECT_EQ(answerText(camera().call("stopLiveView")), "");
}

TEST_F(MethodsTest, StartHdmiWithoutAnInputTextIsRefused) {
    camera().listen();
    for (const channels::EncodableValue& arguments :
         {channels::EncodableValue(Map{{"aspect", 1.5}}), channels::EncodableValue(Map{{"id", ""}}),
          channels::EncodableValue(Map{{"id", 42}}), channels::EncodableValue(channels::EncodableList{"/dev/video0"}),
          channels::EncodableValue()})
        EXPECT_EQ(answerText(camera().call("startHdmi", arguments)), "No capture card chosen");
    EXPECT_EQ(devices.cards[0]->opens() + devices.cards[1]->opens(), 0);
    EXPECT_TRUE(camera().events().empty());
}

TEST_F(MethodsTest, VideoInputsListsTheCardsInOrder) {
    const auto reply = camera().call("videoInputs");
    ASSERT_EQ(reply.kind, channels::MethodReply::Kind::success);
    EXPECT_EQ(reply.value, (channels::EncodableList{
                               Map{{"id", "/dev/v4l/by-id/usb-HDMI_Capture-video-index0"}, {"name", "HDMI Capture"}},
                               Map{{"id", "/dev/video2"}, {"name", "USB Video"}},
                           }));
}

TEST(SystemVideoInputs, ListWhatTheMachineHasWithoutError) {
    TestDevices fakes;
    PluginHarness camera({fakes.clock, fakes.finder.factory(), MakeV4l2VideoDevices(), SystemThreads()});
    const auto reply = camera.call("videoInputs");
    ASSERT_EQ(reply.kind, channels::MethodReply::Kind::success);
    channels::EncodableList expected;
    for (const auto& input : MakeV4l2VideoDevices()->list())
        expected.emplace_back(Map{{"id", input.id}, {"name", input.name}});
    EXPECT_EQ(reply.value, channels::EncodableValue(expected));
}

}  // namespace
}  // namespace tethra::testing
