// A computer whose OpenCV opens no video writer: no video, no file, and the debug line.
// A process of its own: OpenCV reads the backend priorities once, at the first video call.
#include <cstdlib>

#include "photo_video_fixture.h"
#include "tests/app/support/log_capture.h"

namespace {

TEST_F(PhotoVideoTest, WithoutAnH264WriterThereIsNoVideoAndTheLogSaysSo) {
    ::setenv("OPENCV_VIDEOIO_PRIORITY_FFMPEG", "0", 1);
    testsupport::LogCapture log;
    const auto video = make({{solid("a.jpg", 640, 480, cv::Scalar(0, 0, 255))}, {solid("b.jpg", 640, 480, cv::Scalar(255, 0, 0))}},
                            folder / "v.mp4");
    EXPECT_EQ(video, std::nullopt);
    EXPECT_TRUE(log.contains("[photo video] this computer cannot write H.264"));
    EXPECT_EQ(videosLeft(), QStringList{});
}

}  // namespace
