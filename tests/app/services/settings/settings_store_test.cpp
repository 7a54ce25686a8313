#include "app/services/settings/settings_store.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utility>

#include "app/support/atomic_writer.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/support/log_capture.h"
#include "tests/app/support/manual_time.h"
#include "tests/app/support/write_failures.h"
#include "test_environment.h"

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

class SettingsStoreTest : public testing::Test {
protected:
    const fs::path folder = makeTempDir("settings");
    const fs::path file = folder / "settings.json";
};

TEST_F(SettingsStoreTest, TheProgramsFileIsInTheApplicationSupportFolder) {
    EXPECT_EQ(SettingsStore::defaultFile(), fs::path(qEnvironmentVariable("XDG_DATA_HOME").toStdString()) /
                                                "Orvela" / "settings.json");
    EXPECT_EQ(SettingsStore::instance().file(), SettingsStore::defaultFile());
}

TEST_F(SettingsStoreTest, EveryTypeOfValueIsWrittenToTheFileAndReadBack) {
    {
        SettingsStore store(file);
        EXPECT_TRUE(store.setString("export.folder", "/photos/Ảnh"));
        EXPECT_TRUE(store.setBool("wifiTether.enabled", true));
        EXPECT_TRUE(store.setInt("count", -9007199254740993));
        EXPECT_TRUE(store.setDouble("autoApply.intensity", 0.15));
        EXPECT_TRUE(store.setStringList("quality.checks", {"blurry", "shake"}));
        EXPECT_TRUE(store.setJsonObject("drive.folderId", {{"Orvela", "f1"}, {"f1/Video", "f2"}}));
    }
    const SettingsStore reread(file);
    EXPECT_EQ(reread.getString("export.folder"), "/photos/Ảnh");
    EXPECT_EQ(reread.getBool("wifiTether.enabled"), true);
    EXPECT_EQ(reread.getInt("count"), -9007199254740993);
    EXPECT_EQ(reread.getDouble("autoApply.intensity"), 0.15);
    EXPECT_EQ(reread.getStringList("quality.checks"), QStringList({"blurry", "shake"}));
    EXPECT_EQ(reread.getJsonObject("drive.folderId"), nlohmann::json({{"Orvela", "f1"}, {"f1/Video", "f2"}}));
    EXPECT_EQ(nlohmann::json::parse(readBytes(file)).size(), 6u);
}

TEST_F(SettingsStoreTest, AListOfRecordsComesBackAsStoredForItsReaderToCheck) {
    const std::vector<nlohmann::json> records = {{{"name", "a"}, {"shots", 2}}, "not a record", {{"name", "b"}}};
    {
        SettingsStore store(file);
        EXPECT_TRUE(store.setJsonList("booth.sessions", records));
    }
    EXPECT_EQ(SettingsStore(file).getJsonList("booth.sessions"), records);
}

TEST_F(SettingsStoreTest, AKeyHoldingAnotherTypeReadsAsAbsent) {
    writeBytes(file, R"({"text": "x", "flag": true, "whole": 3, "real": 1.5, "list": ["a", "b"],
                        "mixed": ["a", 1], "huge": 18446744073709551615, "nothing": null})");
    const SettingsStore store(file);
    EXPECT_EQ(store.getBool("text"), std::nullopt);
    EXPECT_EQ(store.getInt("text"), std::nullopt);
    EXPECT_EQ(store.getString("flag"), std::nullopt);
    EXPECT_EQ(store.getInt("flag"), std::nullopt);
    EXPECT_EQ(store.getInt("real"), std::nullopt);
    EXPECT_EQ(store.getDouble("whole"), 3.0);
    EXPECT_EQ(store.getInt("huge"), std::nullopt);
    EXPECT_EQ(store.getStringList("mixed"), std::nullopt);
    EXPECT_EQ(store.getStringList("text"), std::nullopt);
    EXPECT_EQ(store.getString("list"), std::nullopt);
    EXPECT_EQ(store.getJsonList("text"), std::nullopt);
    EXPECT_EQ(store.getJsonList("whole"), std::nullopt);
    EXPECT_EQ(store.getJsonObject("list"), std::nullopt);
    EXPECT_EQ(store.getJsonObject("text"), std::nullopt);
    EXPECT_EQ(store.getJsonObject("nothing"), std::nullopt);
    EXPECT_EQ(store.getString("nothing"), std::nullopt);
    EXPECT_TRUE(store.contains("nothing"));
    EXPECT_FALSE(store.contains("missing"));
    EXPECT_EQ(store.getString("missing"), std::nullopt);
}

TEST_F(SettingsStoreTest, AFileWithoutSoundSettingsGivesNoSettings) {
    for (const std::string contents : {"", "[1, 2]", "{\"a\": 1", "{\"a\": \"\xff\"}"}) {
        writeBytes(file, contents);
        const SettingsStore store(file);
        EXPECT_FALSE(store.contains("a")) << contents;
    }
    fs::remove(file);
    EXPECT_FALSE(SettingsStore(file).contains("a"));
}

TEST_F(SettingsStoreTest, TheFirstWriteCreatesTheFolder) {
    const fs::path nested = folder / "Orvela" / "settings.json";
    SettingsStore store(nested);
    EXPECT_TRUE(store.setBool("a", false));
    EXPECT_EQ(SettingsStore(nested).getBool("a"), false);
}

TEST_F(SettingsStoreTest, AFailedWriteKeepsTheValueInMemoryAndTheFileAsItWas) {
    SettingsStore store(file);
    ASSERT_TRUE(store.setString("language", "vi"));
    atomic_writer::ScopedRenameStep failing(
        [](const fs::path&, const fs::path&) { return std::make_error_code(std::errc::no_space_on_device); });
    EXPECT_FALSE(store.setString("language", "en"));
    EXPECT_EQ(store.getString("language"), "en");
    EXPECT_EQ(SettingsStore(file).getString("language"), "vi");
}

TEST_F(SettingsStoreTest, RemovingAKeyRewritesTheFileAndEveryChangeIsSignalled) {
    SettingsStore store(file);
    QSignalSpy changes(&store, &SettingsStore::changed);
    store.setInt("a", 1);
    store.setInt("b", 2);
    EXPECT_TRUE(store.remove("a"));
    EXPECT_TRUE(store.remove("never-set"));
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes.at(2).at(0).toString(), "a");
    const SettingsStore reread(file);
    EXPECT_FALSE(reread.contains("a"));
    EXPECT_EQ(reread.getInt("b"), 2);
}

TEST_F(SettingsStoreTest, ReloadTakesTheFileAsItIsNow) {
    SettingsStore store(file);
    store.setString("a", "one");
    writeBytes(file, R"({"b": "two"})");
    store.reload();
    EXPECT_FALSE(store.contains("a"));
    EXPECT_EQ(store.getString("b"), "two");
}

class SettingsStoreFailingTest : public SettingsStoreTest {
protected:
    ManualTime time;
    int saveFailuresLogged(const LogCapture& log) const {
        return int(log.lines().filter("[prefs] could not save the settings").size());
    }
};

TEST_F(SettingsStoreFailingTest, AFailedWriteIsWrittenAtQuitAndLoggedOncePerRunOfFailures) {
    for (const WriteFailure& failure : writeFailures()) {
        SCOPED_TRACE(failure.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        SettingsStore store(file, time.makeScheduler());
        ASSERT_TRUE(store.setString("language", "en"));
        LogCapture log;
        failure.start(file);
        EXPECT_FALSE(store.setString("language", "vi"));
        EXPECT_FALSE(store.setBool("kiosk", true)) << "the next change tries again";
        time.advance(std::chrono::seconds(5));
        EXPECT_EQ(saveFailuresLogged(log), 1);
        failure.lift(file);
        EXPECT_EQ(SettingsStore(file).getString("language"), "en");

        ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        const SettingsStore reread(file);
        EXPECT_EQ(reread.getString("language"), "vi");
        EXPECT_EQ(reread.getBool("kiosk"), true);
        EXPECT_EQ(namesIn(folder), QStringList{"settings.json"});
    }
}

TEST_F(SettingsStoreFailingTest, AFailedWriteIsTriedAgainEveryFiveSeconds) {
    SettingsStore store(file, time.makeScheduler());
    const WriteFailure failure = writeFailures().front();
    LogCapture log;
    failure.start(file);
    EXPECT_FALSE(store.setString("language", "vi"));
    time.advance(std::chrono::seconds(10));
    failure.lift(file);
    time.advance(std::chrono::milliseconds(4999));
    EXPECT_FALSE(fs::exists(file));
    time.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(SettingsStore(file).getString("language"), "vi");

    failure.start(file);
    EXPECT_FALSE(store.setString("language", "en"));
    failure.lift(file);
    EXPECT_EQ(saveFailuresLogged(log), 2) << "a success ends a run of failures";
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a folder", [&] { fs::create_directory(file); }},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        make();
        const fs::file_type type = fs::symlink_status(file).type();
        LogCapture log;
        SettingsStore store(file);
        EXPECT_TRUE(log.contains("[prefs] could not read " + QString::fromStdString(file.string())));
        EXPECT_FALSE(store.setString("language", "vi"));
        EXPECT_EQ(store.getString("language"), "vi") << "kept for this run";
        store.flush();
        EXPECT_EQ(fs::symlink_status(file).type(), type);
        EXPECT_EQ(namesIn(folder), QStringList{"settings.json"});
        fs::remove(file);
    }
}

TEST_F(SettingsStoreTest, ALinkedSettingsFileStaysALink) {
    const fs::path real = makeTempDir("synced") / "settings.json";
    writeBytes(real, R"({"language": "en"})");
    fs::create_symlink(real, file);
    SettingsStore store(file);
    EXPECT_EQ(store.getString("language"), "en");
    EXPECT_TRUE(store.setString("language", "vi"));
    EXPECT_TRUE(store.setBool("kiosk", true));
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(SettingsStore(real).getString("language"), "vi");
}

TEST_F(SettingsStoreTest, OpeningTheStoreRemovesTemporaryFilesOfADeadWriteOnly) {
    writeBytes(file, R"({"language": "en"})");
    writeBytes(folder / ".settings.json.3fa9c1.tmp", "{\"language\": ");
    writeBytes(folder / ".settings.json.mine.tmp", "someone else's");
    const SettingsStore store(file);
    EXPECT_EQ(namesIn(folder), (QStringList{".settings.json.mine.tmp", "settings.json"}));
    EXPECT_EQ(store.getString("language"), "en");
}

}  // namespace
