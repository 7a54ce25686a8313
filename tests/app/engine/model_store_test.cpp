#include "app/engine/model_store.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <filesystem>
#include <string>

#include "qt_task.h"
#include "test_environment.h"
#include "tests/app/support/file_helpers.h"

namespace fs = std::filesystem;

namespace {

using testsupport::readBytes;
using testsupport::waitForTask;
using testsupport::writeBytes;

class ModelStoreTest : public testing::Test {
protected:
    ModelStoreTest() {
        fs::create_directories(assets / "models");
        for (const auto& [name, bytes] : models) writeBytes(assets / "models" / name, bytes);
    }

    std::optional<fs::path> prepare(const fs::path& support) {
        return waitForTask(ModelStore::prepare(assets, support));
    }

    const fs::path assets = testsupport::makeTempDir("assets");
    const fs::path support = testsupport::makeTempDir("support");
    const fs::path target = support / "models";
    const std::vector<std::pair<std::string, std::string>> models = {
        {"yunet.onnx", "detector bytes"},
        {"selfie_multiclass.onnx", "segmenter bytes, a few more"},
        {"migan_512.onnx", "inpainting network bytes"}};
};

TEST_F(ModelStoreTest, FirstStartWritesEveryModelAndALaterOneLeavesIntactFiles) {
    ASSERT_EQ(prepare(support), target);
    for (const auto& [name, bytes] : models) EXPECT_EQ(readBytes(target / name), bytes) << name;

    // The right length is taken as intact: damaged content of that length stays.
    writeBytes(target / "yunet.onnx", "DETECTOR BYTES");
    EXPECT_EQ(prepare(support), target);
    EXPECT_EQ(readBytes(target / "yunet.onnx"), "DETECTOR BYTES");
    EXPECT_EQ(testsupport::namesIn(target),
              (QStringList{"migan_512.onnx", "selfie_multiclass.onnx", "yunet.onnx"}));
}

TEST_F(ModelStoreTest, AFileOfAnotherLengthIsRewritten) {
    ASSERT_EQ(prepare(support), target);
    writeBytes(target / "migan_512.onnx", "inpainting");
    writeBytes(target / "selfie_multiclass.onnx", "segmenter bytes, a few more and then some");
    EXPECT_EQ(prepare(support), target);
    EXPECT_EQ(readBytes(target / "migan_512.onnx"), "inpainting network bytes");
    EXPECT_EQ(readBytes(target / "selfie_multiclass.onnx"), "segmenter bytes, a few more");
}

TEST_F(ModelStoreTest, AMissingAssetAnswersAbsentAndKeepsWhatWasCopied) {
    fs::remove(assets / "models" / "selfie_multiclass.onnx");
    EXPECT_EQ(prepare(support), std::nullopt);
    EXPECT_EQ(readBytes(target / "yunet.onnx"), "detector bytes");
    EXPECT_FALSE(fs::exists(target / "migan_512.onnx"));
}

TEST_F(ModelStoreTest, NoSupportFolderOrOneThatCannotBeMadeAnswersAbsent) {
    EXPECT_EQ(prepare(fs::path()), std::nullopt);
    writeBytes(support / "file", "x");
    EXPECT_EQ(prepare(support / "file" / "Orvela"), std::nullopt);
}

TEST_F(ModelStoreTest, TheSupportFolderIsTheApplicationsOwn) {
    const fs::path data =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    EXPECT_EQ(ModelStore::applicationSupportFolder(), data);
    EXPECT_EQ(data.filename(), "Orvela");
}

}  // namespace
