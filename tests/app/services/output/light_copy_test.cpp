#include "app/services/output/light_copy.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "output_files.h"
#include "qt_task.h"
#include "test_environment.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/engine/metadata_fixture.h"
#include "tests/app/support/log_capture.h"

namespace fs = std::filesystem;

namespace {

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

class LightCopyTest : public testing::Test {
protected:
    std::optional<fs::path> make(const fs::path& source) {
        return testsupport::waitForTask(LightCopy::make(source, LightCopy::destFor(source, false)));
    }
    const fs::path folder = testsupport::makeTempDir("light");
};

TEST_F(LightCopyTest, CopiesAreAtMost1600PixelsQuality82AndUpright) {
    struct Row {
        const char* name;
        int width, height;
        int expectedWidth, expectedHeight;
    };
    // 3000 x 2000 decodes at half size to 1500 x 1000, below 1600: it is read whole and shrunk once.
    const std::vector<Row> rows = {{"big.jpg", 6000, 4000, 1600, 1067},
                                   {"small.jpg", 1200, 800, 1200, 800},
                                   {"middle.jpg", 3000, 2000, 1600, 1067}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        outputtest::writeJpeg(folder / row.name, outputtest::quadrants(row.width, row.height));
        const auto copy = make(folder / row.name);
        ASSERT_TRUE(copy);
        const auto file = outputtest::identify(*copy);
        EXPECT_EQ(file.width, row.expectedWidth);
        EXPECT_EQ(file.height, row.expectedHeight);
        EXPECT_EQ(file.quality, LightCopy::kQuality);
    }

    outputtest::writeTurnedPhoto(folder / "turned.jpg");
    const auto turned = make(folder / "turned.jpg");
    ASSERT_TRUE(turned);
    const auto file = outputtest::identify(*turned);
    EXPECT_EQ(file.width, 1600);
    EXPECT_EQ(file.height, 1067);
    EXPECT_EQ(file.orientation, QStringLiteral("TopLeft"));  // written upright, and its metadata says so
    EXPECT_GE(outputtest::colourAt(*turned, 0.1, 0.1)[2], 240);  // red still top left
}

TEST_F(LightCopyTest, CopiesCarryTheShotsMetadataAtTheirOwnSize) {
    cv::Mat stored;
    cv::rotate(outputtest::quadrants(3000, 2000), stored, cv::ROTATE_90_COUNTERCLOCKWISE);
    metadatatest::writeCameraShot(folder / "IMG_0042.JPG", stored, 6);
    const auto copy = make(folder / "IMG_0042.JPG");
    ASSERT_TRUE(copy);
    metadatatest::expectCarried(*copy, 1600, 1067);
}

TEST_F(LightCopyTest, EditedAndOriginalCopiesShareTheirStemAndFolder) {
    struct Row {
        const char* name;
        const char* stem;
    };
    const std::vector<Row> rows = {{"IMG_0001-edited (2).jpg", "img_0001"}, {"img_0001.JPG", "img_0001"},
                                   {"Party-Edit.JPG", "party"},           {"party.jpg", "party"},
                                   {"shot_edit.png", "shot"},             {"shot Edited.jpg", "shot"},
                                   {"editorial.jpg", "editorial"}};
    for (const Row& row : rows) EXPECT_EQ(LightCopy::stemOf(folder / row.name), QString::fromUtf8(row.stem)) << row.name;

    EXPECT_EQ(LightCopy::destFor(folder / "Party-Edit.JPG", true), LightCopy::destFor(folder / "party.jpg", true));
    EXPECT_EQ(LightCopy::nameFor(folder / "party.jpg", true), QStringLiteral("e_party.jpg"));
    EXPECT_EQ(LightCopy::nameFor(folder / "party.jpg", false), QStringLiteral("o_party.jpg"));
    // The folder's tag is FNV-1a of its path in base 36: another folder, another tag.
    const fs::path dest = LightCopy::destFor(folder / "party.jpg", false);
    EXPECT_EQ(dest.parent_path().parent_path(), fs::temp_directory_path() / "orvela-light");
    EXPECT_NE(dest.parent_path(), LightCopy::destFor(folder / "sub" / "party.jpg", false).parent_path());
    EXPECT_EQ(LightCopy::destFor("/a/x.jpg", false).parent_path().filename(), "vaxmwd");  // 0x70d2182d
}

TEST_F(LightCopyTest, AFileThatIsNoImageGivesNoneAndOneLogLine) {
    testsupport::writeBytes(folder / "notes.jpg", "plain text, not a picture");
    testsupport::LogCapture log;
    EXPECT_EQ(make(folder / "notes.jpg"), std::nullopt);
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("[light] ") + QString::fromStdString((folder / "notes.jpg").string()) +
                             QStringLiteral(": ")));
}

}  // namespace
