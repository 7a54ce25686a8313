// Photo videos of real files: sizes, frame counts and what the frames show, by ffprobe and
// ffmpeg; failures that leave no file.

#include "photo_video_fixture.h"

namespace {

namespace fs = std::filesystem;

// Blue-green-red.
const cv::Scalar kRed(40, 40, 220);
const cv::Scalar kBlue(220, 60, 30);
const cv::Scalar kGreen(40, 200, 40);

TEST_F(PhotoVideoTest, TwoLargePhotosGiveTwoSecondsOfH264AtTheShortSide) {
    const auto video = make({{solid("a.jpg", 6000, 4000, kRed)}, {solid("b.jpg", 6000, 4000, kBlue)}},
                            folder / "Photo video A1.mp4");
    ASSERT_EQ(video, folder / "Photo video A1.mp4");
    const Probe probed = probe(*video);
    EXPECT_EQ(probed.codec, "h264");
    EXPECT_EQ(probed.tag, "avc1");
    EXPECT_EQ(probed.pixelFormat, "yuv420p");
    EXPECT_EQ(probed.width, 1620);
    EXPECT_EQ(probed.height, 1080);
    EXPECT_EQ(probed.frames, 50);
    EXPECT_NEAR(probed.seconds, 2.0, 0.05);
    EXPECT_TRUE(near(frameOf(*video, 24), 800, 500, kRed));
    EXPECT_TRUE(near(frameOf(*video, 25), 800, 500, kBlue));
    EXPECT_EQ(videosLeft(), QStringList{"Photo video A1.mp4"}) << "no .part file stays";
}

TEST_F(PhotoVideoTest, ASmallOddFirstPhotoIsNotEnlargedAndItsSidesAreMadeEven) {
    // The second photo's edited copy is missing: its shot stands in.
    const auto video = make({{solid("a.jpg", 1001, 751, kRed)},
                             {folder / "missing-edit.jpg", solid("b.jpg", 1001, 751, kBlue)}},
                            folder / "v.mp4");
    ASSERT_TRUE(video);
    const Probe probed = probe(*video);
    EXPECT_EQ(probed.width, 1000);
    EXPECT_EQ(probed.height, 750);
    EXPECT_EQ(probed.frames, 50);
    EXPECT_TRUE(near(frameOf(*video, 30), 500, 375, kBlue));
}

TEST_F(PhotoVideoTest, AHundredPhotosAreShown600MsEach) {
    std::vector<PhotoVideo::Candidates> photos;
    for (int i = 0; i < 100; ++i)
        photos.push_back({solid("p" + std::to_string(i) + ".jpg", 320, 240, cv::Scalar(i * 2, 100, 255 - i * 2))});
    const auto video = make(photos, folder / "v.mp4");
    ASSERT_TRUE(video);
    const Probe probed = probe(*video);
    EXPECT_EQ(probed.width, 320);
    EXPECT_EQ(probed.height, 240);
    EXPECT_EQ(probed.frames, 1500);
    EXPECT_NEAR(probed.seconds, 60.0, 0.05);
}

TEST(PhotoVideoTiming, EachPhotoGetsAnEqualShareOfAMinuteAtMostASecond) {
    struct Case {
        int count;
        int milliseconds;
        int frames;
    };
    const PhotoVideo video;
    for (const Case& c : {Case{0, 0, 1}, Case{1, 1000, 25}, Case{2, 1000, 25}, Case{100, 600, 15},
                          Case{3000, 20, 1}}) {
        EXPECT_EQ(video.holdFor(c.count).count(), c.milliseconds) << c.count;
        EXPECT_EQ(video.framesFor(c.count), c.frames) << c.count;
    }
}

// A landscape video (1440 x 1080 from a 1600 x 1200 first photo) and a portrait photo with a
// blue border around red: shown whole in the middle, over its own blurred enlargement.
TEST_F(PhotoVideoTest, APortraitIsShownWholeAndCentredOverItsBlur) {
    cv::Mat portrait(1600, 1200, CV_8UC3, kBlue);
    portrait(cv::Rect(120, 120, 960, 1360)).setTo(kRed);
    const auto video = make({{solid("a.jpg", 1600, 1200, kGreen)}, {photo("b.jpg", portrait)}}, folder / "v.mp4");
    ASSERT_TRUE(video);
    const cv::Mat frame = frameOf(*video, 30);
    ASSERT_EQ(frame.size(), cv::Size(1440, 1080));
    // Fitted: 810 x 1080 at x = 315; its border is 81 pixels wide.
    EXPECT_TRUE(near(frame, 320, 540, kBlue)) << "left edge of the photo";
    EXPECT_TRUE(near(frame, 1119, 540, kBlue)) << "right edge of the photo";
    EXPECT_TRUE(near(frame, 720, 20, kBlue)) << "top edge: nothing cut";
    EXPECT_TRUE(near(frame, 720, 1060, kBlue)) << "bottom edge: nothing cut";
    EXPECT_TRUE(near(frame, 720, 540, kRed)) << "middle";
    // Behind it, the photo enlarged to 1440 wide: its border ends at x = 144, softly.
    EXPECT_TRUE(near(frame, 40, 540, kBlue, 40)) << "blurred border";
    EXPECT_TRUE(near(frame, 290, 540, kRed, 60)) << "blurred inside";
    EXPECT_FALSE(near(frame, 150, 540, kBlue, 40) || near(frame, 150, 540, kRed, 40)) << "a soft edge";
}

// A first photo of 1600 x 1200 (frame 1440 x 1080) and a second of another height with a blue
// band of 24 rows at its top over red: within 3 % it fills the frame (the band at the top),
// beyond it floats (the band lower down, blurred red above it).
TEST_F(PhotoVideoTest, AShapeWithinThreePercentFillsTheFrameAndOneBeyondFloats) {
    struct Case {
        int height;
        bool fills;
    };
    for (const Case& c : {Case{1176, true}, Case{1152, false}}) {
        SCOPED_TRACE(c.height);
        cv::Mat second(c.height, 1600, CV_8UC3, kRed);
        second(cv::Rect(0, 0, 1600, 24)).setTo(kBlue);
        const fs::path output = folder / ("v" + std::to_string(c.height) + ".mp4");
        const auto video = make({{solid("a.jpg", 1600, 1200, kGreen)}, {photo("b.jpg", second)}}, output);
        ASSERT_TRUE(video);
        const cv::Mat frame = frameOf(*video, 30);
        EXPECT_EQ(near(frame, 720, 6, kBlue), c.fills);
        EXPECT_EQ(near(frame, 720, 32, kBlue), !c.fills);
    }
}

TEST_F(PhotoVideoTest, WithoutTwoReadablePhotosOrAWritablePathThereIsNoVideo) {
    testsupport::writeBytes(folder / "broken.jpg", "not a picture");
    testsupport::writeBytes(folder / "file", "a regular file");
    const fs::path good = solid("a.jpg", 640, 480, kRed);
    struct Case {
        const char* what;
        std::vector<PhotoVideo::Candidates> photos;
        fs::path output;
    };
    const std::vector<Case> cases{
        {"one readable, one not", {{good}, {folder / "broken.jpg"}}, folder / "one.mp4"},
        {"none readable", {{folder / "broken.jpg"}, {folder / "gone.jpg"}}, folder / "none.mp4"},
        {"under a regular file", {{good}, {good}}, folder / "file" / "v.mp4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(make(c.photos, c.output), std::nullopt) << c.what;
        EXPECT_EQ(videosLeft(), QStringList{}) << c.what;
    }
}

}  // namespace
