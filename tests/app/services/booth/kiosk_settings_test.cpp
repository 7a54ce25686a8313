#include "app/services/booth/kiosk_settings.h"

#include <QSignalSpy>
#include <QTest>
#include <map>
#include <qcoro/qcorotimer.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

#include "qt_task.h"
#include "tests/app/support/ui_queue.h"
#include "test_keyring.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/support/print_qstring.h"

namespace {

using Json = nlohmann::json;

// Kiosk settings on a settings file of this test's own, with no keyring running.
class KioskSettingsTest : public testing::Test {
protected:
    KioskSettingsTest() { testsupport::leaveKeyring(); }

    const std::filesystem::path file = SettingsStore::defaultFile();

    void writeKiosk(const std::string& text) { writeSettings(Json{{"kiosk.settings", text}}); }
    void writeSettings(const Json& values) {
        // The run before ends first: its last changes land before, not over, this file.
        store.reset();
        std::filesystem::create_directories(file.parent_path());
        testsupport::writeBytes(file, values.dump());
    }
    // The file once every change is on it.
    std::string fileText() const {
        if (store) {
            EXPECT_TRUE(store->flush());
        }
        return testsupport::readBytes(file);
    }
    Json stored() const {
        const Json settings = Json::parse(fileText());
        return Json::parse(settings.at("kiosk.settings").get<std::string>());
    }

    KioskSettings& load() {
        // The run before ends first, its last changes on disk.
        store.reset();
        store = std::make_unique<SettingsStore>(file);
        testsupport::waitForTask(kiosk.load(*store));
        return kiosk;
    }

    std::unique_ptr<SettingsStore> store;
    KioskSettings kiosk;
};

TEST_F(KioskSettingsTest, NothingStoredGivesTheDefaults) {
    load();
    EXPECT_EQ(kiosk.staffPin(), "5827");
    EXPECT_EQ(kiosk.idleSeconds(), 90);
    EXPECT_EQ(kiosk.lookIds(), QStringList{QString()});
    EXPECT_EQ(kiosk.apiBase(), KioskSettings::defaultApiBase());
    EXPECT_EQ(kiosk.kioskKey(), "");
    EXPECT_EQ(kiosk.startMode(), "");
    EXPECT_TRUE(kiosk.autoOpen());
    EXPECT_TRUE(kiosk.recordVideo());
    EXPECT_FALSE(kiosk.remoteShutter());
    EXPECT_EQ(kiosk.defaultLookId(), "");
    EXPECT_TRUE(kiosk.defaultBeauty().isEmpty());
    EXPECT_EQ(kiosk.themeId(), "classic");
    EXPECT_FALSE(kiosk.remembered());
}

TEST_F(KioskSettingsTest, EveryKeyIsReadAsStored) {
    writeKiosk(R"({"idleSeconds": 120.9, "lookIds": ["", "film-warm"], "apiBase": "https://studio.example/api",
                   "startMode": "editor", "autoOpen": false, "recordVideo": false, "remoteShutter": true,
                   "defaultLookId": "film-warm", "defaultBeauty": {"skinSmooth": 0.4}, "themeId": "velmoor",
                   "unknown": 1})");
    load();
    EXPECT_EQ(kiosk.idleSeconds(), 120);
    EXPECT_EQ(kiosk.lookIds(), (QStringList{"", "film-warm"}));
    EXPECT_EQ(kiosk.apiBase(), "https://studio.example/api");
    EXPECT_EQ(kiosk.startMode(), "editor");
    EXPECT_FALSE(kiosk.autoOpen());
    EXPECT_FALSE(kiosk.recordVideo());
    EXPECT_TRUE(kiosk.remoteShutter());
    EXPECT_EQ(kiosk.defaultLookId(), "film-warm");
    EXPECT_EQ(kiosk.defaultBeauty(), (QMap<QString, double>{{"skinSmooth", 0.4}}));
    EXPECT_EQ(kiosk.themeId(), "velmoor");
}

TEST_F(KioskSettingsTest, AValueOfTheWrongKindEndsTheReading) {
    struct Case {
        const char* stored;
        int idle;
        const char* apiBase;
        const char* startMode;
        bool autoOpen;
    };
    for (const Case& c : {
             // The keys before the bad one keep their stored values, the rest their defaults.
             Case{R"({"idleSeconds": 45, "apiBase": 7, "startMode": "editor"})", 45, "", "", true},
             Case{R"({"idleSeconds": 45, "apiBase": "https://a.example/api", "autoOpen": "no", "themeId": "x"})", 45,
                  "https://a.example/api", "", true},
             Case{R"({"apiBase": "https://a.example/api", "lookIds": ["", 3], "idleSeconds": 45})", 45, "", "", true},
             Case{R"({"idleSeconds": 45, "autoOpen": false})", 45, "", "", false},
             Case{R"({"idleSeconds": null, "startMode": "selfbooth"})", 90, "", "selfbooth", true},
             // Anything else stored means no choice yet: the picker asks.
             Case{R"({"startMode": "booth"})", 90, "", "booth", true},
             Case{R"({"startMode": "editor")", 90, "", "", true},
             Case{R"(["startMode", "editor"])", 90, "", "", true},
         }) {
        writeKiosk(c.stored);
        KioskSettings fresh;
        // The run before ends first, its last changes on disk.
        store.reset();
        store = std::make_unique<SettingsStore>(file);
        QSignalSpy changed(&fresh, &KioskSettings::changed);
        testsupport::waitForTask(fresh.load(*store));
        EXPECT_EQ(fresh.idleSeconds(), c.idle) << c.stored;
        EXPECT_EQ(fresh.apiBase(), c.apiBase) << c.stored;
        EXPECT_EQ(fresh.startMode(), c.startMode) << c.stored;
        EXPECT_EQ(fresh.autoOpen(), c.autoOpen) << c.stored;
        EXPECT_EQ(changed.count(), 1) << c.stored;
    }
}

TEST_F(KioskSettingsTest, AStoredIdleTimeIsClampedAsAnUpdateWould) {
    for (const auto& [stored, expected] : {std::pair{"5", 30}, std::pair{"10000", 600}, std::pair{"-3", 30},
                                           std::pair{"1e300", 600}, std::pair{"599.99", 599}}) {
        writeKiosk(std::string(R"({"idleSeconds": )") + stored + "}");
        KioskSettings fresh;
        // The run before ends first, its last changes on disk.
        store.reset();
        store = std::make_unique<SettingsStore>(file);
        testsupport::waitForTask(fresh.load(*store));
        EXPECT_EQ(fresh.idleSeconds(), expected) << stored;
    }
}

TEST_F(KioskSettingsTest, StoredBeautyAmountsAreClampedAndOtherEntriesSkipped) {
    writeKiosk(R"({"defaultBeauty": {"skinSmooth": 1.4, "eyeBrighten": "high", "faceSlim": -0.5, "teeth": null}})");
    load();
    EXPECT_EQ(kiosk.defaultBeauty(), (QMap<QString, double>{{"faceSlim", 0.0}, {"skinSmooth", 1.0}}));
}

TEST_F(KioskSettingsTest, OnlyTheEarlierOfferOfLooksIsReplaced) {
    const QStringList current{"",           "booth-korean", "portrait-soft", "booth-peach",
                              "bright-airy", "bright-pastel", "natural-crisp", "booth-cool",
                              "booth-flash", "film-warm",     "film-vintage",  "film-classic-chrome",
                              "moody-teal",  "bw-classic",    "bw-dramatic"};
    for (const auto& [stored, expected] : {
             std::pair{R"(["", "film-warm", "bright-airy", "bright-pastel", "bw-classic"])", current},
             std::pair{R"(["", "film-warm", "bright-airy", "bw-classic", "bright-pastel"])",
                       QStringList{"", "film-warm", "bright-airy", "bw-classic", "bright-pastel"}},
             std::pair{R"(["film-warm", "bright-airy", "bright-pastel", "bw-classic"])",
                       QStringList{"film-warm", "bright-airy", "bright-pastel", "bw-classic"}},
             std::pair{R"([])", QStringList{}},
         }) {
        writeKiosk(std::string(R"({"lookIds": )") + stored + "}");
        KioskSettings fresh;
        // The run before ends first, its last changes on disk.
        store.reset();
        store = std::make_unique<SettingsStore>(file);
        testsupport::waitForTask(fresh.load(*store));
        EXPECT_EQ(fresh.lookIds(), expected) << stored;
    }
}

TEST_F(KioskSettingsTest, AnUpdateFollowsItsRulesAndIsStoredInOrder) {
    load();
    QSignalSpy changed(&kiosk, &KioskSettings::changed);
    kiosk.update({.staffPin = "2468",
                  .idleSeconds = 45,
                  .lookIds = QStringList{"", "bw-classic"},
                  .kioskKey = "  kiosk-7.abc \n",
                  .startMode = "editor",
                  .autoOpen = false,
                  .recordVideo = false,
                  .remoteShutter = true,
                  .defaultLookId = "bw-classic",
                  .defaultBeauty = QMap<QString, double>{{"skinSmooth", 1.7}, {"blemish", -1}, {"shine", 0.25}},
                  .themeId = "christmas"});
    EXPECT_EQ(kiosk.staffPin(), "2468");
    EXPECT_EQ(kiosk.kioskKey(), "kiosk-7.abc");
    EXPECT_EQ(changed.count(), 1);
    const std::string written = Json::parse(fileText()).at("kiosk.settings").get<std::string>();
    EXPECT_EQ(written,
              R"({"idleSeconds":45,"lookIds":["","bw-classic"],"apiBase":"","startMode":"editor","autoOpen":false,)"
              R"("recordVideo":false,"remoteShutter":true,"defaultLookId":"bw-classic",)"
              R"("defaultBeauty":{"blemish":0.0,"shine":0.25,"skinSmooth":1.0},"themeId":"christmas"})");

    KioskSettings next;
    testsupport::waitForTask(next.load(*store));
    EXPECT_EQ(next.idleSeconds(), 45);
    EXPECT_EQ(next.themeId(), "christmas");
    EXPECT_EQ(next.defaultBeauty(), kiosk.defaultBeauty());
}

TEST_F(KioskSettingsTest, ThePinTakesFourToEightDigitsOnly) {
    load();
    for (const auto& [given, expected] : {
             std::pair{"1234", "1234"}, std::pair{"12a4", "1234"}, std::pair{"123456789", "1234"},
             std::pair{"12345678", "12345678"}, std::pair{"123", "12345678"}, std::pair{" 1234", "12345678"},
             std::pair{"1234\n", "12345678"}, std::pair{"١٢٣٤", "12345678"}, std::pair{"", "12345678"},
             std::pair{"0000", "0000"},
         }) {
        kiosk.update({.staffPin = QString::fromUtf8(given)});
        EXPECT_EQ(kiosk.staffPin(), expected) << given;
    }
}

TEST_F(KioskSettingsTest, TheIdleTimeIsClampedAlsoWhenNotGiven) {
    writeKiosk(R"({"idleSeconds": 45})");
    load();
    for (const auto& [given, expected] : {std::pair{std::optional<int>(5), 30}, std::pair{std::optional<int>(10000), 600},
                                          std::pair{std::optional<int>(), 600}, std::pair{std::optional<int>(31), 31},
                                          std::pair{std::optional<int>(), 31}}) {
        kiosk.update({.idleSeconds = given});
        EXPECT_EQ(kiosk.idleSeconds(), expected);
        EXPECT_EQ(stored().at("idleSeconds"), expected);
    }
}

TEST_F(KioskSettingsTest, OnlyTheTwoStartModesAreTaken) {
    load();
    kiosk.update({.startMode = "editor"});
    for (const char* ignored : {"", "booth", "Selfbooth"}) {
        kiosk.update({.startMode = ignored});
        EXPECT_EQ(kiosk.startMode(), "editor") << ignored;
    }
    kiosk.update({.startMode = "selfbooth"});
    EXPECT_EQ(stored().at("startMode"), "selfbooth");
}

TEST_F(KioskSettingsTest, BeforeLoadingAnUpdateIsNotifiedButNotWritten) {
    QSignalSpy changed(&kiosk, &KioskSettings::changed);
    kiosk.update({.startMode = "editor"});
    EXPECT_EQ(kiosk.startMode(), "editor");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(KioskSettingsTest, WithoutAKeyringAnOlderFilesSecretsLastTheRunAndLeaveTheFile) {
    writeKiosk(R"({"staffPin": "9731", "idleSeconds": 45, "kioskKey": "kiosk-7.secret", "themeId": "velmoor", "x": [1]})");
    load();
    EXPECT_EQ(kiosk.staffPin(), "9731");
    EXPECT_EQ(kiosk.kioskKey(), "kiosk-7.secret");
    EXPECT_FALSE(kiosk.remembered());
    // The rest of the object stays as it was.
    EXPECT_EQ(stored(), Json::parse(R"({"idleSeconds": 45, "themeId": "velmoor", "x": [1]})"));

    kiosk.update({.staffPin = "8642", .kioskKey = "kiosk-7.other"});
    testsupport::waitForTask(kiosk.secretsWritten());
    EXPECT_FALSE(kiosk.remembered());
    const std::string everything = fileText();
    for (const char* secret : {"9731", "8642", "kiosk-7.secret", "kiosk-7.other"})
        EXPECT_EQ(everything.find(secret), std::string::npos) << secret;

    KioskSettings next;
    testsupport::waitForTask(next.load(*store));
    EXPECT_EQ(next.staffPin(), "5827");
    EXPECT_EQ(next.kioskKey(), "");
}

// A keyring whose writes take less time each, so that writes left to run side by side
// would end in the wrong order.
class SlowerFirstKeyring : public SecretStore {
public:
    QCoro::Task<Read> read(QString key) override {
        const auto it = held->find(key);
        co_return Read{it == held->end() ? std::nullopt : std::optional(it->second), true};
    }
    QCoro::Task<bool> write(QString key, QString secret) override {
        // Its own share of the map: a write may end after the keyring.
        const auto kept = held;
        ++*writes;
        auto slept = QCoro::sleepFor(std::chrono::milliseconds(std::max(0, 40 - 10 * *writes)));
        co_await slept;
        (*kept)[key] = secret;
        co_return true;
    }
    QCoro::Task<> remove(QString key) override {
        held->erase(key);
        co_return;
    }

    std::shared_ptr<std::map<QString, QString>> held = std::make_shared<std::map<QString, QString>>();
    std::shared_ptr<int> writes = std::make_shared<int>(0);
};

TEST_F(KioskSettingsTest, TheKeyringEndsWithTheLastUpdatesSecretsAndHearsOnlyOfChanges) {
    auto keyring = std::make_unique<SlowerFirstKeyring>();
    const auto held = keyring->held;
    const auto writes = keyring->writes;
    KioskSettings settings(std::move(keyring));
    // The run before ends first, its last changes on disk.
    store.reset();
    store = std::make_unique<SettingsStore>(file);
    testsupport::waitForTask(settings.load(*store));
    EXPECT_TRUE(settings.remembered());

    settings.update({.idleSeconds = 45, .themeId = "velmoor"});
    testsupport::waitForTask(settings.secretsWritten());
    EXPECT_EQ(*writes, 0);

    for (const char* pin : {"1111", "2222", "3333"}) settings.update({.staffPin = pin});
    testsupport::waitForTask(settings.secretsWritten());
    EXPECT_EQ((*held)[QStringLiteral("kiosk.staffPin")], "3333");
    EXPECT_EQ((*held)[QStringLiteral("kiosk.kioskKey")], "");
}

TEST_F(KioskSettingsTest, SettingsEndedWithSecretsStillQueuedWriteNoMore) {
    auto keyring = std::make_unique<SlowerFirstKeyring>();
    const auto held = keyring->held;
    const auto writes = keyring->writes;
    auto settings = std::make_unique<KioskSettings>(std::move(keyring));
    store = std::make_unique<SettingsStore>(file);
    testsupport::waitForTask(settings->load(*store));
    settings->update({.staffPin = "1111"});
    settings->update({.staffPin = "2222"});
    settings.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return held->count(QStringLiteral("kiosk.staffPin")) == 1; }, 10000));
    // The second write would start from the loop once the first step ended.
    testsupport::drainUiQueue();
    EXPECT_EQ((*held)[QStringLiteral("kiosk.staffPin")], "1111");
    EXPECT_EQ(*writes, 1) << "a write after the settings ended";
}

TEST(FormatVndTest, DigitsGoInThreesFromTheRight) {
    for (const auto& [amount, text] : {
             std::pair<qint64, const char*>{0, "0 ₫"}, {999, "999 ₫"}, {1000, "1.000 ₫"}, {500, "500 ₫"},
             {1234567, "1.234.567 ₫"}, {-25000, "-25.000 ₫"}, {1234567890, "1.234.567.890 ₫"},
             {std::numeric_limits<qint64>::min(), "-9.223.372.036.854.775.808 ₫"},
         })
        EXPECT_EQ(formatVnd(amount), QString::fromUtf8(text)) << amount;
}

}  // namespace
