#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "app/engine/finish.h"
#include "image_checks.h"

namespace {

using enginetest::sameBytes;

cv::Mat grey(int rows, int cols, int level) {
    return cv::Mat(rows, cols, CV_8UC3, cv::Scalar::all(level));
}

std::vector<std::uint8_t> png(const cv::Mat& image) {
    std::vector<std::uint8_t> bytes;
    cv::imencode(".png", image, bytes);
    return bytes;
}

TEST(Vignette, CornerFactorsAndUntouchedCentre) {
    // 128 x 128: the mask's samples fall on pixels.
    cv::Mat darker = grey(128, 128, 200);
    Finish::vignette(darker, 1);
    EXPECT_NEAR(darker.at<cv::Vec3b>(0, 0)[0] / 200.0, 0.35, 0.01);
    EXPECT_NEAR(darker.at<cv::Vec3b>(127, 127)[2] / 200.0, 0.35, 0.01);
    // Within 0.35 of the half-diagonal nothing changes.
    EXPECT_TRUE(sameBytes(darker(cv::Rect(44, 44, 40, 40)), grey(40, 40, 200)));

    cv::Mat brighter = grey(128, 128, 100);
    Finish::vignette(brighter, -1);
    EXPECT_NEAR(brighter.at<cv::Vec3b>(0, 127)[1] / 100.0, 1.65, 0.02);
    cv::Mat saturating = grey(128, 128, 200);
    Finish::vignette(saturating, -1);
    EXPECT_EQ(saturating.at<cv::Vec3b>(127, 0), cv::Vec3b(255, 255, 255));
}

TEST(Vignette, LastShortBandIsProcessedToo) {
    cv::Mat image = grey(300, 200, 180);  // bands of 256 and 44 rows
    Finish::vignette(image, 1);
    const cv::Vec3b top = image.at<cv::Vec3b>(0, 0), bottom = image.at<cv::Vec3b>(299, 0);
    EXPECT_LT(bottom[0], 100);
    EXPECT_NEAR(top[0], bottom[0], 1);
}

TEST(Grain, KeepsGreyGreyAndChangesIt) {
    cv::Mat levels(300, 120, CV_8U);
    cv::randu(levels, 0, 256);
    cv::Mat image;
    cv::merge(std::vector<cv::Mat>{levels, levels, levels}, image);
    const cv::Mat before = image.clone();
    Finish::grain(image, 1);
    std::vector<cv::Mat> channels;
    cv::split(image, channels);
    EXPECT_EQ(cv::norm(channels[0], channels[1], cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(channels[1], channels[2], cv::NORM_INF), 0);
    EXPECT_GT(cv::norm(image, before, cv::NORM_L1), 0);
}

TEST(Grain, KeepsItsSizeRelativeToThePicture) {
    // The same amount on a mid-grey photo: the spread of the grain does not depend on size,
    // and the pattern is centred on the photo's own level.
    for (const cv::Size size : {cv::Size(400, 300), cv::Size(6000, 1)}) {
        cv::Mat image = grey(size.height, size.width, 128);
        Finish::grain(image, 1);
        cv::Scalar mean, deviation;
        cv::meanStdDev(image, mean, deviation);
        EXPECT_NEAR(mean[0], 128, 2) << size;
        EXPECT_GT(deviation[0], 1) << size;
    }
}

TEST(FinishAll, GivesThePixelsAndLeavesTheGeneratorAsTheThreeEffectsOneAfterAnother) {
    // A photo-like picture: tones to lift and edges to sharpen.
    cv::Mat photo(240, 360, CV_8UC3);
    cv::RNG(3).fill(photo, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(photo, photo, cv::Size(0, 0), 4);
    struct Case {
        double clarity, vignette, grain;
    };
    for (const Case c : {Case{0.5, 0.5, 0.5}, Case{-0.7, 0, 1}, Case{0, -0.4, 0.3}, Case{0, 0, 0.6},
                         Case{0.8, 0.6, 0}, Case{0, 0, 0}}) {
        cv::theRNG() = cv::RNG(11);
        cv::Mat oneByOne = photo.clone();
        if (c.clarity != 0) Finish::clarity(oneByOne, c.clarity);
        if (c.vignette != 0) Finish::vignette(oneByOne, c.vignette);
        if (c.grain > 0) Finish::grain(oneByOne, c.grain);
        const std::uint64_t after = cv::theRNG().state;

        cv::theRNG() = cv::RNG(11);
        cv::Mat together = photo.clone();
        Finish::apply(together, c.clarity, c.vignette, c.grain);
        const auto what = testing::Message() << c.clarity << " " << c.vignette << " " << c.grain;
        EXPECT_TRUE(sameBytes(together, oneByOne)) << what;
        // The next render's grain differs from this one's, as after the effects one by one.
        EXPECT_EQ(cv::theRNG().state, after) << what;
    }
}

TEST(Clarity, RaisesLocalContrastAtAnEdgeAndLeavesFlatAreas) {
    cv::Mat flat = grey(50, 60, 128);
    Finish::clarity(flat, 1);
    EXPECT_TRUE(sameBytes(flat, grey(50, 60, 128)));

    cv::Mat edge = grey(60, 80, 100);
    edge(cv::Rect(40, 0, 40, 60)).setTo(cv::Scalar::all(150));
    Finish::clarity(edge, 1);
    EXPECT_LT(edge.at<cv::Vec3b>(30, 38)[0], 100);
    EXPECT_GT(edge.at<cv::Vec3b>(30, 41)[0], 150);

    cv::Mat softer = grey(60, 80, 100);
    softer(cv::Rect(40, 0, 40, 60)).setTo(cv::Scalar::all(150));
    Finish::clarity(softer, -1);
    EXPECT_GT(softer.at<cv::Vec3b>(30, 38)[0], 100);
    EXPECT_LT(softer.at<cv::Vec3b>(30, 41)[0], 150);
}

TEST(Frame, DrawsTheStretchedFrameOverThePhoto) {
    // A 2 x 4 frame: opaque red top half, clear bottom half, stretched to 40 x 300 (two bands).
    cv::Mat frame(4, 2, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    frame.rowRange(0, 2).setTo(cv::Scalar(0, 0, 255, 255));
    cv::Mat photo = grey(300, 40, 90);
    EXPECT_TRUE(Finish::frame(photo, png(frame)));
    EXPECT_EQ(photo.at<cv::Vec3b>(10, 20), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(photo.at<cv::Vec3b>(290, 20), cv::Vec3b(90, 90, 90));
    EXPECT_EQ(photo.at<cv::Vec3b>(100, 39), cv::Vec3b(0, 0, 255));
}

TEST(Frame, ClearFrameLeavesThePhotoAndUnsuitableInputDrawsNothing) {
    const cv::Mat original = grey(30, 20, 77);
    cv::Mat photo = original.clone();
    EXPECT_TRUE(Finish::frame(photo, png(cv::Mat(5, 5, CV_8UC4, cv::Scalar::all(0)))));
    EXPECT_TRUE(sameBytes(photo, original));

    EXPECT_FALSE(Finish::frame(photo, png(cv::Mat(5, 5, CV_8UC3, cv::Scalar::all(255)))));
    EXPECT_FALSE(Finish::frame(photo, png(cv::Mat(5, 5, CV_16UC4, cv::Scalar::all(65535)))));
    EXPECT_FALSE(Finish::frame(photo, std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_FALSE(Finish::frame(photo, {}));
    EXPECT_TRUE(sameBytes(photo, original));

    const auto opaque = png(cv::Mat(5, 5, CV_8UC4, cv::Scalar::all(255)));
    cv::Mat empty;
    EXPECT_FALSE(Finish::frame(empty, opaque));
    cv::Mat greyOnly(10, 10, CV_8U, cv::Scalar(3));
    EXPECT_FALSE(Finish::frame(greyOnly, opaque));
}

}  // namespace
