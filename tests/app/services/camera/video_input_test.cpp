#include "app/services/camera/video_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Readable inputs in failure messages.
void PrintTo(const VideoInput& input, std::ostream* out) { *out << input.id.toStdString() << " " << input.toString().toStdString(); }

namespace {

const VideoInput kWebcam{"/dev/video0", "Integrated Webcam"};
const VideoInput kCamLink{"/dev/video2", "Cam Link 4K"};
const VideoInput kGrabber{"/dev/video4", "USB Video Grabber"};

struct PickCase {
    std::vector<VideoInput> inputs;
    const char* choice;
    std::optional<VideoInput> picked;
};

TEST(PickHdmiInput, AutoTakesTheFirstCaptureCardOffNoneAndAnIdThatInput) {
    const PickCase cases[] = {
        {{kWebcam, kCamLink}, "auto", kCamLink},
        {{kWebcam}, "auto", std::nullopt},
        {{kWebcam, kGrabber, kCamLink}, "auto", kGrabber},
        {{{"/dev/video6", "ELGATO HD60 X"}}, "auto", VideoInput{"/dev/video6", "ELGATO HD60 X"}},
        {{{"/dev/video8", "MS2109 HDMI"}}, "auto", VideoInput{"/dev/video8", "MS2109 HDMI"}},
        {{kWebcam, kCamLink}, "off", std::nullopt},
        {{kWebcam, kCamLink}, "/dev/video0", kWebcam},
        {{kWebcam, kCamLink}, "/dev/video9", std::nullopt},
        {{}, "auto", std::nullopt},
    };
    for (const auto& [inputs, choice, picked] : cases) {
        EXPECT_EQ(pickHdmiInput(inputs, choice), picked) << choice << " among " << inputs.size();
    }
}

TEST(VideoInput, IsEqualByIdAndNameAndShowsItsName) {
    EXPECT_EQ(kCamLink, (VideoInput{"/dev/video2", "Cam Link 4K"}));
    EXPECT_NE(kCamLink, (VideoInput{"/dev/video3", "Cam Link 4K"}));
    EXPECT_NE(kCamLink, (VideoInput{"/dev/video2", "Cam Link"}));
    EXPECT_EQ(kCamLink.toString(), QStringLiteral("VideoInput(Cam Link 4K)"));
}

}  // namespace
