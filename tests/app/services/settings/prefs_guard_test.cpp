#include "app/services/settings/prefs_guard.h"

#include <QRegularExpression>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <utility>
#include <ctime>
#include <gtest/gtest.h>

#include "app/services/settings/settings_store.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/support/log_capture.h"
#include "qt_task.h"
#include "test_environment.h"

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

QString text(const fs::path& path) { return QString::fromStdString(path.string()); }

// A settings object whose deepest value lies `levels` brackets deep, the object counting.
std::string nestedSettings(std::size_t levels) {
    return "{\"a\": " + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
}

struct Damage {
    const char* what;
    std::string bytes;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.what; }

class PrefsGuardDamageTest : public testing::TestWithParam<Damage> {};

TEST_P(PrefsGuardDamageTest, ADamagedFileIsMovedAsideUnderItsBrokenName) {
    const fs::path folder = makeTempDir("prefs");
    const fs::path file = folder / "settings.json";
    writeBytes(file, GetParam().bytes);
    LogCapture log;

    const auto aside = waitForTask(PrefsGuard::repairFile(file));

    ASSERT_TRUE(aside);
    EXPECT_EQ(aside->parent_path(), folder);
    static const QRegularExpression brokenName(
        R"(^settings\.broken-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-\d{3}(\d{3})?\.json$)");
    EXPECT_TRUE(brokenName.match(text(aside->filename())).hasMatch()) << aside->filename();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(readBytes(*aside), GetParam().bytes);
    EXPECT_EQ(log.lines(), QStringList({"[prefs] " + text(file) + " was damaged; moved to " + text(*aside)}));
}

INSTANTIATE_TEST_SUITE_P(
    Contents, PrefsGuardDamageTest,
    testing::Values(Damage{"array", "[1, 2]"}, Damage{"null", "null"}, Damage{"number", "3"},
                    Damage{"truncated", R"({"language": "en")"}, Damage{"not json", "language=en"},
                    Damage{"latin1", "{\"name\": \"caf\xe9\"}"}, Damage{"overlong", "{\"a\": \"\xc0\xaf\"}"},
                    Damage{"surrogate", "{\"a\": \"\xed\xa0\x80\"}"}, Damage{"cut sequence", "{\"a\": 1}\xe2\x82"},
                    Damage{"nested 101 deep", nestedSettings(101)}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

TEST(PrefsGuardTest, MissingEmptyAndSoundFilesAreLeftAlone) {
    const fs::path folder = makeTempDir("prefs");
    const fs::path file = folder / "settings.json";
    EXPECT_EQ(waitForTask(PrefsGuard::repairFile(file)), std::nullopt);
    for (const std::string bytes :
         {std::string(), std::string("{}"), std::string(R"({"language": "en", "name": "Ảnh"})"),
          std::string("\xef\xbb\xbf{}"), nestedSettings(100),
          // Brackets inside a text are no nesting.
          R"({"note": ")" + std::string(200, '[') + R"("})"}) {
        writeBytes(file, bytes);
        EXPECT_EQ(waitForTask(PrefsGuard::repairFile(file)), std::nullopt) << bytes;
        EXPECT_EQ(readBytes(file), bytes);
        EXPECT_EQ(namesIn(folder), QStringList{"settings.json"});
    }
}

TEST(PrefsGuardTest, TheStampIsLocalTimeWithMicrosecondsOnlyWhenThereAreAny) {
    setenv("TZ", "Asia/Ho_Chi_Minh", 1);
    tzset();
    using namespace std::chrono;
    // 2025-03-07 07:05:09 UTC is 14:05:09 in Ho Chi Minh City.
    const sys_seconds base = sys_days(2025y / March / 7) + 7h + 5min + 9s;
    const auto aside = [&](const fs::path& file, system_clock::time_point now) {
        return PrefsGuard::setAsideFile(file, now).string();
    };
    EXPECT_EQ(aside("/support/settings.json", base + 123456us),
              "/support/settings.broken-2025-03-07T14-05-09-123456.json");
    EXPECT_EQ(aside("/support/settings.json", base + 123ms), "/support/settings.broken-2025-03-07T14-05-09-123.json");
    EXPECT_EQ(aside("/support/settings.json", base + 7us),
              "/support/settings.broken-2025-03-07T14-05-09-000007.json");
    EXPECT_EQ(aside("/support/prefs", base), "/support/prefs.broken-2025-03-07T14-05-09-000.json");
}

TEST(PrefsGuardTest, AfterRepairTheProgramStartsFromDefaults) {
    const fs::path file = SettingsStore::defaultFile();
    fs::create_directories(file.parent_path());
    writeBytes(file, "{\"language\": \"en\", \"owner\": \"caf\xe9\"}");

    waitForTask(PrefsGuard::repair());

    EXPECT_FALSE(fs::exists(file));
    SettingsStore& store = SettingsStore::instance();
    EXPECT_FALSE(store.contains("language"));
    store.setString("language", "vi");
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(SettingsStore(file).getString("language"), "vi");
    EXPECT_EQ(namesIn(file.parent_path()).size(), 2);
}

TEST(PrefsGuardTest, NestingAtTheLimitIsKeptAndSaved) {
    const fs::path file = makeTempDir("prefs") / "settings.json";
    writeBytes(file, nestedSettings(100));
    EXPECT_EQ(waitForTask(PrefsGuard::repairFile(file)), std::nullopt);
    SettingsStore store(file);
    ASSERT_TRUE(store.contains("a"));
    store.setString("language", "vi");
    EXPECT_TRUE(store.flush());
    const auto saved = nlohmann::json::parse(readBytes(file));
    EXPECT_EQ(saved.at("a"), nlohmann::json::parse(nestedSettings(100)).at("a"));
    EXPECT_EQ(saved.at("language"), "vi");
}

TEST(PrefsGuardTest, AFileThatCannotBeReadIsLoggedAndStartUpGoesOn) {
    const fs::path file = SettingsStore::defaultFile();
    fs::create_directories(file.parent_path());
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a folder", [&] { fs::create_directory(file); }},
        // Opening a pipe for reading would wait for a writer that never comes.
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        make();
        const fs::file_type type = fs::symlink_status(file).type();
        LogCapture log;

        waitForTask(PrefsGuard::repair());

        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().front().startsWith("[prefs] could not check the preferences file: "))
            << log.lines().front().toStdString();
        EXPECT_EQ(fs::symlink_status(file).type(), type);
        fs::remove(file);
    }
}

}  // namespace
