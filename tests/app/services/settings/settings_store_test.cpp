#include "app/services/settings/settings_store.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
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
using namespace std::chrono_literals;

namespace {

constexpr auto atOnce = SettingsStore::Write::atOnce;

class SettingsStoreTest : public testing::Test {
protected:
    const fs::path folder = makeTempDir("settings");
    const fs::path file = folder / "settings.json";

    // What the file holds under `key` now, or null.
    nlohmann::json onDisk(const QString& key) const {
        const auto values = nlohmann::json::parse(readBytes(file), nullptr, false);
        return values.is_object() ? values.value(key.toStdString(), nlohmann::json()) : nlohmann::json();
    }
    // Waits for a write under way to put `value` under `key`.
    bool landsOnDisk(const QString& key, const nlohmann::json& value) const {
        return QTest::qWaitFor([&] { return onDisk(key) == value; });
    }
};

// The real rename, counted: one per write that reached the file.
struct CountedRenames {
    std::atomic<int> count{0};
    atomic_writer::ScopedRenameStep step{[this](const fs::path& from, const fs::path& to) {
        ++count;
        std::error_code error;
        fs::rename(from, to, error);
        return error;
    }};
};

TEST_F(SettingsStoreTest, TheProgramsFileIsInTheApplicationSupportFolder) {
    EXPECT_EQ(SettingsStore::defaultFile(), fs::path(qEnvironmentVariable("XDG_DATA_HOME").toStdString()) /
                                                "Orvela" / "settings.json");
    EXPECT_EQ(SettingsStore::instance().file(), SettingsStore::defaultFile());
}

TEST_F(SettingsStoreTest, EveryTypeOfValueIsWrittenToTheFileAndReadBack) {
    {
        SettingsStore store(file);
        store.setString("export.folder", "/photos/Ảnh");
        store.setBool("wifiTether.enabled", true);
        store.setInt("count", -9007199254740993);
        store.setDouble("autoApply.intensity", 0.15);
        store.setStringList("quality.checks", {"blurry", "shake"});
        store.setJsonObject("drive.folderId", {{"Orvela", "f1"}, {"f1/Video", "f2"}});
        // Closing the store writes what is still due.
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
        store.setJsonList("booth.sessions", records);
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
    store.setBool("a", false);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(SettingsStore(nested).getBool("a"), false);
}

TEST_F(SettingsStoreTest, AFailedWriteKeepsTheValueInMemoryAndTheFileAsItWas) {
    SettingsStore store(file);
    store.setString("language", "vi");
    ASSERT_TRUE(store.flush());
    atomic_writer::ScopedRenameStep failing(
        [](const fs::path&, const fs::path&) { return std::make_error_code(std::errc::no_space_on_device); });
    store.setString("language", "en");
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(store.getString("language"), "en");
    EXPECT_EQ(SettingsStore(file).getString("language"), "vi");
}

TEST_F(SettingsStoreTest, RemovingAKeyRewritesTheFileAndEveryChangeIsSignalled) {
    SettingsStore store(file);
    QSignalSpy changes(&store, &SettingsStore::changed);
    store.setInt("a", 1);
    store.setInt("b", 2);
    store.remove("a");
    store.remove("never-set");
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes.at(2).at(0).toString(), "a");
    EXPECT_TRUE(store.flush());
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

class SettingsStoreTimedTest : public SettingsStoreTest {
protected:
    ManualTime time;
    int saveFailuresLogged(const LogCapture& log) const {
        return int(log.lines().filter("[prefs] could not save the settings").size());
    }
    // The failed write has come back to the store, which has set its next try.
    bool retryIsSet() const {
        return QTest::qWaitFor([&] { return time.hasPendingTask(); });
    }
};

TEST_F(SettingsStoreTimedTest, ChangesWithinHalfASecondAreOneWriteWithTheLastValues) {
    const CountedRenames renames;
    SettingsStore store(file, time.makeScheduler());
    for (int i = 0; i < 10; ++i) {
        store.setInt("count", i);
        store.setString("language", i % 2 ? "vi" : "en");
        time.advance(49ms);
    }
    EXPECT_FALSE(fs::exists(file));
    time.advance(10ms);
    ASSERT_TRUE(landsOnDisk("count", 9));
    EXPECT_EQ(onDisk("language"), "vi");
    EXPECT_TRUE(store.flush()) << "nothing is left to write";
    EXPECT_EQ(renames.count, 1);

    // The next change waits for its own half second.
    store.setInt("count", 10);
    time.advance(499ms);
    EXPECT_EQ(renames.count, 1);
    time.advance(1ms);
    EXPECT_TRUE(landsOnDisk("count", 10));
}

TEST_F(SettingsStoreTimedTest, AKeyALaterStartResumesFromIsWrittenAtOnceWithWhatIsDue) {
    SettingsStore store(file, time.makeScheduler());
    store.setString("language", "vi");
    store.setString("event.current", R"({"id": "e1"})", atOnce);
    ASSERT_TRUE(landsOnDisk("event.current", R"({"id": "e1"})"));
    EXPECT_EQ(onDisk("language"), "vi");
    EXPECT_FALSE(time.hasPendingTask()) << "the batch went with it";

    store.remove("event.current", atOnce);
    EXPECT_TRUE(landsOnDisk("event.current", nullptr));
}

TEST_F(SettingsStoreTimedTest, AReadAfterAChangeSeesItBeforeAnyWrite) {
    writeBytes(file, R"({"language": "en", "kiosk": true})");
    SettingsStore store(file, time.makeScheduler());
    store.setString("language", "vi");
    store.remove("kiosk");
    EXPECT_EQ(store.getString("language"), "vi");
    EXPECT_FALSE(store.contains("kiosk"));
    EXPECT_EQ(onDisk("language"), "en");
}

TEST_F(SettingsStoreTimedTest, QuitWritesWhatIsDueAndWaitsForIt) {
    SettingsStore store(file, time.makeScheduler());
    store.setString("language", "vi");
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(onDisk("language"), "vi");
    EXPECT_FALSE(time.hasPendingTask());
}

TEST_F(SettingsStoreTimedTest, AChangeDuringAWriteIsWrittenAfterItAndNeverLost) {
    // The writer stays inside its first rename until the test lets it go on.
    std::latch renaming(1);
    std::latch goOn(1);
    std::atomic<bool> held = false;
    std::atomic<int> renames = 0;
    const atomic_writer::ScopedRenameStep step([&](const fs::path& from, const fs::path& to) {
        if (!held.exchange(true)) {
            renaming.count_down();
            goOn.wait();
        }
        ++renames;
        std::error_code error;
        fs::rename(from, to, error);
        return error;
    });
    SettingsStore store(file, time.makeScheduler());
    store.setString("booth.current", "/a", atOnce);
    renaming.wait();
    store.setString("booth.current", "/b", atOnce);
    store.setString("booth.current", "/c", atOnce);
    store.setString("language", "vi");
    time.advance(500ms);
    goOn.count_down();

    EXPECT_TRUE(store.flush());
    EXPECT_EQ(onDisk("booth.current"), "/c");
    EXPECT_EQ(onDisk("language"), "vi");
    EXPECT_EQ(renames, 2) << "the snapshots handed over during the write wait as one, the latest";
}

TEST_F(SettingsStoreTimedTest, AFailedWriteIsWrittenAtQuitAndLoggedOncePerRunOfFailures) {
    for (const WriteFailure& failure : writeFailures()) {
        SCOPED_TRACE(failure.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        SettingsStore store(file, time.makeScheduler());
        store.setString("language", "en");
        ASSERT_TRUE(store.flush());
        LogCapture log;
        failure.start(file);
        store.setString("language", "vi");
        time.advance(500ms);
        ASSERT_TRUE(retryIsSet());
        store.setBool("kiosk", true);
        time.advance(500ms);
        ASSERT_TRUE(retryIsSet()) << "the next change tried again, and failed";
        time.advance(5s);
        ASSERT_TRUE(retryIsSet());
        EXPECT_EQ(saveFailuresLogged(log), 1);
        failure.lift(file);
        EXPECT_EQ(onDisk("language"), "en");

        ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        EXPECT_EQ(onDisk("language"), "vi");
        EXPECT_EQ(onDisk("kiosk"), true);
        EXPECT_EQ(namesIn(folder), QStringList{"settings.json"});
    }
}

TEST_F(SettingsStoreTimedTest, AFailedWriteIsTriedAgainEveryFiveSecondsUntilTheDiskIsBack) {
    SettingsStore store(file, time.makeScheduler());
    const WriteFailure failure = writeFailures().back();
    LogCapture log;
    failure.start(file);
    store.setString("language", "vi", atOnce);
    ASSERT_TRUE(retryIsSet());
    time.advance(5s);
    ASSERT_TRUE(retryIsSet());
    failure.lift(file);
    time.advance(4999ms);
    EXPECT_FALSE(fs::exists(file));
    time.advance(1ms);
    EXPECT_TRUE(landsOnDisk("language", "vi"));

    failure.start(file);
    store.setString("language", "en");
    time.advance(500ms);
    ASSERT_TRUE(retryIsSet());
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
        store.setString("language", "vi", atOnce);
        EXPECT_EQ(store.getString("language"), "vi") << "kept for this run";
        EXPECT_FALSE(store.flush());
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
    store.setString("language", "vi");
    store.setBool("kiosk", true, atOnce);
    EXPECT_TRUE(store.flush());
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
