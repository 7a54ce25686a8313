// The banded stages on several threads against one thread. The process's thread count is
// OpenCV's one setting, so this binary has its own main: it renders every case on one thread
// first, then sets several threads and runs the tests.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "app/engine/ai/smart_color.h"
#include "app/engine/editor_engine.h"
#include "app/engine/frame_overlay.h"
#include "app/engine/lut3d.h"
#include "app/models/adjustments.h"
#include "image_checks.h"
#include "test_environment.h"

namespace {

constexpr int kSeveralThreads = 4;

using enginetest::sameBytes;

// Many bands of a photo-like picture: a colour gradient under noise.
cv::Mat photo() {
    cv::Mat image(1200, 1600, CV_8UC3);
    for (int y = 0; y < image.rows; ++y) {
        for (int x = 0; x < image.cols; ++x) {
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(
                uchar(x * 255 / image.cols), uchar(y * 255 / image.rows), uchar((x + y) % 256));
        }
    }
    cv::Mat noise(image.size(), CV_8UC3);
    cv::RNG(7).fill(noise, cv::RNG::UNIFORM, 0, 40);
    return image + noise;
}

std::string lookFile() {
    const auto path = testsupport::makeTempDir("looks") / "warm.ovlut";
    const auto bytes = Lut3d::generate([](double r, double g, double b) {
                           return std::array<double, 3>{std::sqrt(r), g * 0.9 + 0.05, b * b};
                       }).encode();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

std::vector<std::uint8_t> png(const cv::Mat& image) {
    std::vector<std::uint8_t> bytes;
    cv::imencode(".png", image, bytes);
    return bytes;
}

// A frame whose alpha rises from the left edge to the right, and a half-transparent mark.
FrameOverlay overlay() {
    cv::Mat frame(30, 40, CV_8UC4);
    for (int x = 0; x < frame.cols; ++x) frame.col(x).setTo(cv::Scalar(200, 50, 20, x * 6));
    const Watermark mark(png(cv::Mat(20, 60, CV_8UC4, cv::Scalar(250, 250, 250, 128))), 4, 0.9,
                         0.8);
    return FrameOverlay(png(frame), mark);
}

struct Case {
    const char* name;
    std::function<cv::Mat()> render;
};

// The grain's noise comes from the calling thread's generator, seeded the same for each render.
cv::Mat rendered(const Adjustments& adjustments) {
    cv::theRNG() = cv::RNG(11);
    return EditorEngine::apply(photo(), adjustments);
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"tone, colour and HSL",
         [] {
             return rendered(Adjustments({.exposure = 0.4,
                                          .contrast = 0.3,
                                          .saturation = 0.3,
                                          .vibrance = 0.2,
                                          .hsl = {{HslBand::red, HslAdjust(20, 0.3, -0.2)}}}));
         }},
        {"look", [] { return rendered(Adjustments({.lut = lookFile(), .lutAmount = 0.8})); }},
        {"colour match",
         [] {
             return rendered(
                 Adjustments({.matchStats = {60, 20, 10, 15, -5, 12}, .matchStrength = 0.7}));
         }},
        {"clarity, vignette and grain",
         [] { return rendered(Adjustments({.grain = 0.5, .vignette = 0.6, .clarity = 0.8})); }},
        {"frame and watermark",
         [] {
             cv::Mat image = photo();
             overlay().apply(image);
             return image;
         }},
        {"colour statistics", [] { return cv::Mat(SmartColor::labStats(photo()), true); }},
    };
    return all;
}

std::vector<cv::Mat> oneThread;

TEST(ParallelBands, SeveralThreadsGiveTheOneThreadResultByteForByte) {
    ASSERT_EQ(cv::getNumThreads(), kSeveralThreads);
    ASSERT_EQ(oneThread.size(), cases().size());
    for (std::size_t i = 0; i < cases().size(); ++i) {
        const cv::Mat parallel = cases()[i].render();
        EXPECT_TRUE(sameBytes(parallel, oneThread[i])) << cases()[i].name;
        EXPECT_FALSE(sameBytes(parallel, photo())) << cases()[i].name << " changed nothing";
    }
}

}  // namespace

int main(int argc, char** argv) {
    testsupport::isolateEnvironment();
    testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests)) {
        cv::setNumThreads(1);
        for (const Case& c : cases()) oneThread.push_back(c.render());
    }
    cv::setNumThreads(kSeveralThreads);
    return RUN_ALL_TESTS();
}
