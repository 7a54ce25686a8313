// The shot's metadata in the exported files, on real files written and read back by exiv2.
#include "app/engine/photo_metadata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "app/engine/cv_io.h"
#include "app/engine/editor_engine.h"
#include "app/l10n/tr.h"
#include "app/models/adjustments.h"
#include "metadata_fixture.h"
#include "test_environment.h"
#include "tests/app/support/log_capture.h"

namespace {

namespace fs = std::filesystem;

// Red on the left, blue on the right: easy to tell which way it was turned.
cv::Mat halves(int cols, int rows) {
    cv::Mat image(rows, cols, CV_8UC3, cv::Scalar(255, 0, 0));
    image(cv::Rect(0, 0, cols / 2, rows)).setTo(cv::Scalar(0, 0, 255));
    return image;
}

int metadataLines(const testsupport::LogCapture& log) {
    int lines = 0;
    for (const QString& line : log.lines()) lines += line.startsWith(QStringLiteral("[metadata] ")) ? 1 : 0;
    return lines;
}

class PhotoMetadataTest : public testing::Test {
protected:
    void SetUp() override { l10n::setVietnamese(false); }

    // An 80 x 60 shot taken upright, stored turned as the camera stores it: 60 x 80 pixels
    // tagged with orientation 6.
    fs::path cameraShot() const {
        cv::Mat stored;
        cv::rotate(halves(80, 60), stored, cv::ROTATE_90_COUNTERCLOCKWISE);
        const fs::path file = folder / "IMG_0042.JPG";
        metadatatest::writeCameraShot(file, stored, 6);
        return file;
    }

    const fs::path folder = testsupport::makeTempDir("metadata");
};

TEST_F(PhotoMetadataTest, ExportsCarryTheShotsMetadataUprightAtTheirWrittenSize) {
    struct Case {
        const char* what;
        int maxSide;
        int width, height;
    };
    const std::vector<Case> cases = {{"full size", 0, 80, 60}, {"limited, as a sheet's photo is", 40, 40, 30}};
    const fs::path shot = cameraShot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path out = folder / (std::string("out-") + std::to_string(c.maxSide) + ".jpg");
        EditorEngine::exportFile(shot.string(), Adjustments(), out.string(), c.maxSide, std::nullopt, nullptr);
        metadatatest::expectCarried(out, c.width, c.height);
        // Orientation 1 is only true of pixels written upright: red still on the left.
        const cv::Mat written = cv::imread(out.string(), cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
        ASSERT_EQ(written.size(), cv::Size(c.width, c.height));
        EXPECT_GE(written.at<cv::Vec3b>(c.height / 2, 2)[2], 240);
        EXPECT_GE(written.at<cv::Vec3b>(c.height / 2, c.width - 3)[0], 240);
    }
}

TEST_F(PhotoMetadataTest, MetadataReadOnceGoesIntoEveryFileWrittenWithIt) {
    const fs::path shot = cameraShot();
    const PhotoMetadata metadata = PhotoMetadata::read(shot.string());
    ASSERT_FALSE(metadata.empty());
    fs::remove(shot);  // what was read is all the export needs of the camera's data
    metadatatest::writeFile(shot, metadatatest::encoded(".jpg", halves(80, 60)));
    const fs::path out = folder / "given.jpg";
    EditorEngine::exportFile(shot.string(), Adjustments(), out.string(), 0, std::nullopt, nullptr, {}, &metadata);
    metadatatest::expectCarried(out, 80, 60);
}

TEST_F(PhotoMetadataTest, SourcesWithLittleOrBrokenMetadataStillExportAndAreLoggedOnce) {
    struct Case {
        const char* what;
        const char* name;
        std::function<void(const fs::path&)> write;
        const char* logged;
        std::optional<std::string> date;
    };
    const std::vector<Case> cases = {
        {"none at all", "plain.jpg",
         [](const fs::path& file) { metadatatest::writeFile(file, metadatatest::encoded(".jpg", halves(80, 60))); },
         "no metadata to carry", std::nullopt},
        {"a damaged Exif block", "damaged.jpg", [](const fs::path& file) { metadatatest::writeDamagedExif(file, halves(80, 60)); },
         "[metadata] ", std::nullopt},
        {"a RAW-sized Exif over 64 KiB", "raw.tif",
         [](const fs::path& file) { metadatatest::writeBigMakerNote(file, halves(80, 60)); },
         "maker note left out", "2024:05:17 14:03:22"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path source = folder / c.name;
        c.write(source);
        const fs::path out = folder / (std::string("out-") + c.name + ".jpg");
        testsupport::LogCapture log;
        EditorEngine::exportFile(source.string(), Adjustments(), out.string(), 0, std::nullopt, nullptr);
        EXPECT_EQ(cv::imread(out.string()).size(), cv::Size(80, 60));
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged))) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(metadataLines(log), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
        const metadatatest::ReadBack back = metadatatest::readBack(out);
        EXPECT_EQ(back["Exif.Photo.DateTimeOriginal"], c.date);
        EXPECT_EQ(back["Exif.Photo.MakerNote"], std::nullopt);
    }
}

TEST_F(PhotoMetadataTest, PreviewsCarryNone) {
    const fs::path shot = cameraShot();
    const std::vector<std::uint8_t> preview = EditorEngine::renderPreview(shot.string(), Adjustments(), 40);
    const metadatatest::ReadBack back = metadatatest::readBack(preview);
    EXPECT_TRUE(back.values.empty());
    EXPECT_TRUE(back.icc.empty());
}

TEST_F(PhotoMetadataTest, BytesThatCannotTakeTheMetadataAreWrittenBare) {
    const PhotoMetadata metadata = PhotoMetadata::read(cameraShot().string());
    const std::vector<std::uint8_t> notJpeg = {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
    testsupport::LogCapture log;
    EXPECT_EQ(metadata.carriedInto(notJpeg, cv::Size(80, 60), "/out/x.jpg"), notJpeg);
    EXPECT_TRUE(log.contains(QStringLiteral("[metadata] /out/x.jpg: "))) << log.lines().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
