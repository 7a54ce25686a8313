#include "app/services/booth/kiosk_settings.h"

#include <QSignalSpy>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

#include "qt_task.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/support/print_qstring.h"

namespace {

using Json = nlohmann::json;

// Kiosk settings on a settings file of this test's own.
class KioskSettingsTest : public testing::Test {
protected:
    const std::filesystem::path file = SettingsStore::defaultFile();

    void writeSettings(const Json& values) {
        std::filesystem::create_directories(file.parent_path());
        testsupport::writeBytes(file, values.dump());
    }
    Json stored() const {
        const Json settings = Json::parse(testsupport::readBytes(file));
        return Json::parse(settings.at("kiosk.settings").get<std::string>());
    }

    KioskSettings& load() {
        store = std::make_unique<SettingsStore>(file);
        testsupport::waitForTask(kiosk.load(*store));
        return kiosk;
    }

    std::unique_ptr<SettingsStore> store;
    KioskSettings kiosk;
};

TEST_F(KioskSettingsTest, TheStartModeIsReadAsStoredAndEmptyWhenNothingCanBeRead) {
    for (const auto& [settings, expected] : {
             std::pair{Json::object(), ""},
             std::pair{Json{{"kiosk.settings", R"({"startMode": "editor"})"}}, "editor"},
             std::pair{Json{{"kiosk.settings", R"({"idleSeconds": 90, "startMode": "selfbooth"})"}}, "selfbooth"},
             // Anything else stored means no choice yet: the picker asks.
             std::pair{Json{{"kiosk.settings", R"({"startMode": "booth"})"}}, "booth"},
             std::pair{Json{{"kiosk.settings", R"({"startMode": 1})"}}, ""},
             std::pair{Json{{"kiosk.settings", R"({"startMode": "editor")"}}, ""},
             std::pair{Json{{"kiosk.settings", R"(["startMode", "editor"])"}}, ""},
             std::pair{Json{{"kiosk.settings", 7}}, ""},
         }) {
        writeSettings(settings);
        KioskSettings fresh;
        store = std::make_unique<SettingsStore>(file);
        QSignalSpy changed(&fresh, &KioskSettings::changed);
        testsupport::waitForTask(fresh.load(*store));
        EXPECT_EQ(fresh.startMode(), QString::fromUtf8(expected)) << settings.dump();
        EXPECT_EQ(changed.count(), 1);
    }
}

TEST_F(KioskSettingsTest, AnUpdateTakesOnlyTheTwoModesAndIsStoredAndNotified) {
    load();
    QSignalSpy changed(&kiosk, &KioskSettings::changed);
    kiosk.update({.startMode = "editor"});
    EXPECT_EQ(kiosk.startMode(), "editor");
    EXPECT_EQ(stored(), Json({{"startMode", "editor"}}));
    for (const char* ignored : {"", "booth", "Selfbooth"}) {
        kiosk.update({.startMode = ignored});
        EXPECT_EQ(kiosk.startMode(), "editor") << ignored;
    }
    kiosk.update({});
    kiosk.update({.startMode = "selfbooth"});
    EXPECT_EQ(stored(), Json({{"startMode", "selfbooth"}}));
    EXPECT_EQ(changed.count(), 6);

    KioskSettings next;
    testsupport::waitForTask(next.load(*store));
    EXPECT_EQ(next.startMode(), "selfbooth");
}

TEST_F(KioskSettingsTest, BeforeLoadingAnUpdateIsNotifiedButNotWritten) {
    QSignalSpy changed(&kiosk, &KioskSettings::changed);
    kiosk.update({.startMode = "editor"});
    EXPECT_EQ(kiosk.startMode(), "editor");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
