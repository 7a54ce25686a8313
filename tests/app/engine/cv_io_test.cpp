// Image files through memory, channel planes, and the trace's memory text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "app/engine/cv_io.h"
#include "app/engine/cv_util.h"
#include "app/engine/memory.h"
#include "image_checks.h"
#include "jpeg_header.h"
#include "test_environment.h"
#include "tests/app/support/file_helpers.h"

namespace {

namespace fs = std::filesystem;
using enginetest::randomImage;
using enginetest::sameBytes;

class ImageFiles : public testing::Test {
protected:
    std::string file(const std::string& name) const { return (folder / name).string(); }
    fs::path folder = testsupport::makeTempDir("images");
};

TEST_F(ImageFiles, WhatCannotBeReadOrDecodedGivesAnEmptyImage) {
    testsupport::writeBytes(folder / "text.png", "no picture");
    testsupport::writeBytes(folder / "empty.png", "");
    // Four different causes end in the same empty image: no such file, bytes that are no picture,
    // a file of no bytes, and a folder. None of them may throw.
    for (const std::string& path : {file("missing.png"), file("text.png"), file("empty.png"), folder.string()}) {
        EXPECT_TRUE(engine::readImage(path, cv::IMREAD_COLOR).empty()) << path;
    }
    // readFile keeps two cases apart that readImage merges: nullopt means it could not be read,
    // while an empty file is a successful read of zero bytes.
    EXPECT_FALSE(engine::readFile(folder.string()));
    EXPECT_EQ(engine::readFile(file("empty.png")), std::vector<std::uint8_t>());
}

TEST_F(ImageFiles, AWrittenImageReadsBackByItsExtension) {
    const cv::Mat image = randomImage(30, 40);
    ASSERT_TRUE(engine::writeImage(file("a.PNG"), image, {cv::IMWRITE_PNG_COMPRESSION, 1}));
    // PNG is lossless even at a low compression level, so every byte can be compared. The
    // upper-case extension must select the encoder as well.
    EXPECT_TRUE(sameBytes(engine::readImage(file("a.PNG"), cv::IMREAD_COLOR), image));
    ASSERT_TRUE(engine::writeImage(file("a.jpg"), image));
    // randomImage takes rows first and cv::Size takes the width first: 30 rows by 40 columns,
    // halved on reading, is Size(20, 15).
    EXPECT_EQ(engine::readImage(file("a.jpg"), cv::IMREAD_REDUCED_COLOR_2).size(), cv::Size(20, 15));
}

TEST_F(ImageFiles, AJpegWithout444SamplingIsSubsampledAndWithItIsNot) {
    const cv::Mat image = randomImage(32, 32);
    const auto plain = engine::encodeImage(".jpg", image, {cv::IMWRITE_JPEG_QUALITY, 100});
    const auto full = engine::encodeImage(
        ".JPEG", image, {cv::IMWRITE_JPEG_QUALITY, 100, engine::kJpegSamplingFactor, engine::kJpegSampling444});
    ASSERT_TRUE(plain && full);
    // A first component sampled 2×2 beside colour components at 1×1 means colour is stored at half
    // the width and height; 1×1 everywhere keeps it whole.
    EXPECT_EQ(enginetest::readJpegHeader(*plain).sampling[0], std::pair(2, 2));
    EXPECT_EQ(enginetest::readJpegHeader(*full).sampling[0], std::pair(1, 1));
    // Quality 100 through either encoder: no loss beyond rounding.
    EXPECT_LE(cv::norm(engine::decodeImage(*full, cv::IMREAD_COLOR), image, cv::NORM_INF), 8);
}

TEST_F(ImageFiles, AnImageThatCannotBeEncodedOrWrittenIsNotWritten) {
    const cv::Mat image = randomImage(8, 8);
    testsupport::writeBytes(folder / "file", "x");
    EXPECT_FALSE(engine::writeImage(file("file") + "/a.png", image));  // its folder is a file
    EXPECT_FALSE(engine::writeImage(file("a.unknown"), image));
    EXPECT_FALSE(engine::writeImage(file("a.png"), cv::Mat()));
    // An empty image has to be refused with the 4:4:4 parameters too, not only on the ordinary
    // path.
    EXPECT_FALSE(engine::writeImage(file("b.jpg"), cv::Mat(),
                                    {engine::kJpegSamplingFactor, engine::kJpegSampling444}));
    // A refused image must not leave an empty file behind.
    EXPECT_FALSE(fs::exists(folder / "a.png"));
}

TEST(Planes, SplitAndMergedGiveTheImageBack) {
    const cv::Mat image = randomImage(5, 7);
    const std::vector<cv::Mat> planes = engine::splitMat(image);
    ASSERT_EQ(planes.size(), 3u);
    // Plane order follows the channel order, checked at the last pixel of the 5 by 7 image.
    EXPECT_EQ(planes[2].at<uchar>(4, 6), image.at<cv::Vec3b>(4, 6)[2]);
    EXPECT_TRUE(sameBytes(engine::mergeMats(planes), image));
}

// Amounts are rounded down: 36,000,000 / 1,048,576 is 34.3 and gives 34 MB.
TEST(MemoryText, WholeMebibytesOrUnknown) {
    EXPECT_EQ(engine::mb(std::nullopt), "?");
    EXPECT_EQ(engine::mb(0), "0 MB");
    EXPECT_EQ(engine::mb(1048575), "0 MB");
    EXPECT_EQ(engine::mb(1048576), "1 MB");
    EXPECT_EQ(engine::mb(36'000'000), "34 MB");
}

}  // namespace
