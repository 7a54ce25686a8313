#include "app/services/looks/preset_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/services/settings/language.h"
#include "app/models/json_text.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/support/log_capture.h"
#include "qt_task.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kNow = 1700000000000000;

std::vector<QString> idsOf(const std::vector<Preset>& looks) {
    std::vector<QString> ids;
    for (const Preset& look : looks) ids.push_back(look.id());
    return ids;
}

// A PresetStore on the program's own settings file in this test's home folder.
class PresetStoreTest : public testing::Test {
protected:
    const std::filesystem::path file = SettingsStore::defaultFile();

    // The settings file as another run of the program would find it.
    void writeSettings(const Json& values) {
        // The run before ends first: its last changes land before, not over, this file.
        settings.reset();
        std::filesystem::create_directories(file.parent_path());
        testsupport::writeBytes(file, values.dump());
    }
    // The file once every change is on it.
    Json storedSettings() const {
        if (settings) {
            EXPECT_TRUE(settings->flush());
        }
        return Json::parse(testsupport::readBytes(file));
    }
    // The stored looks' list, decoded.
    Json storedLooks() const { return Json::parse(storedSettings()["presets.mine"].get<std::string>()); }

    PresetStore& load() {
        // The run before ends first, its last changes on disk.
        settings.reset();
        settings = std::make_unique<SettingsStore>(file);
        store = std::make_unique<PresetStore>([this] { return now; });
        testsupport::waitForTask(store->load(*settings));
        return *store;
    }

    qint64 now = kNow;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<PresetStore> store;
};

TEST_F(PresetStoreTest, BeforeLoadOffersTheBuiltInsAndWritesNothing) {
    PresetStore looks([] { return kNow; });
    EXPECT_EQ(looks.all().size(), 17u);
    EXPECT_EQ(looks.categories(),
              (std::vector<PresetCategory>{PresetCategory::natural, PresetCategory::portrait,
                                           PresetCategory::bright, PresetCategory::film,
                                           PresetCategory::moody, PresetCategory::bw}));
    EXPECT_FALSE(looks.autoEnabled());
    EXPECT_EQ(looks.autoIntensity(), 1.0);

    looks.create(QStringLiteral("Kept in memory"), Adjustments({.exposure = 0.2}));
    EXPECT_EQ(looks.userLooks().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PresetStoreTest, CreatedLookIsStoredAndReadBackByTheNextRun) {
    const Adjustments recipe({.exposure = 0.3, .lut = "/looks/a.ovlut", .lutAmount = 0.75});
    const Preset created = load().create(QStringLiteral("Studio ánh sáng"), recipe);
    EXPECT_EQ(created.id(), QStringLiteral("mine-1700000000000000"));
    EXPECT_EQ(created.category(), PresetCategory::mine);

    const std::string stored = storedSettings()["presets.mine"].get<std::string>();
    EXPECT_EQ(stored, R"([{"id":"mine-1700000000000000","name":"Studio ánh sáng",)"
                      R"("category":"mine","adjustments":)" +
                          recipe.jsonText() + "}]");

    const std::vector<Preset> again = load().userLooks();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].id(), created.id());
    EXPECT_EQ(again[0].name(), QStringLiteral("Studio ánh sáng"));
    EXPECT_EQ(again[0].adjustments(), recipe);
}

TEST_F(PresetStoreTest, LooksMadeInTheSameMicrosecondGetTheirOwnIds) {
    PresetStore& looks = load();
    const Preset first = looks.create(QStringLiteral("One"), Adjustments());
    const Preset second = looks.create(QStringLiteral("Two"), Adjustments());
    now -= 5;  // the clock stepped back
    const Preset third = looks.create(QStringLiteral("Three"), Adjustments());
    EXPECT_EQ(first.id(), QStringLiteral("mine-1700000000000000"));
    EXPECT_EQ(second.id(), QStringLiteral("mine-1700000000000001"));
    EXPECT_EQ(third.id(), QStringLiteral("mine-1700000000000002"));

    // A later run at the same moment steps past the looks it already has.
    now = kNow;
    EXPECT_EQ(load().create(QStringLiteral("Four"), Adjustments()).id(),
              QStringLiteral("mine-1700000000000003"));
}

TEST_F(PresetStoreTest, UserLooksComeFirstAndKeepTheirStoredCategory) {
    const Json looks = Json::parse(R"([
        {"id":"natural-clean","name":"My clean","category":"film","adjustments":{"tint":0.1}},
        {"id":"mine-1","name":"Plain","adjustments":{}},
        {"id":"mine-2","name":"Odd","category":"Film","adjustments":{}}])");
    writeSettings({{"presets.mine", looks.dump()}});
    PresetStore& store = load();

    const std::vector<Preset> all = store.all();
    ASSERT_EQ(all.size(), 20u);
    EXPECT_EQ(idsOf(all)[0], QStringLiteral("natural-clean"));
    EXPECT_EQ(idsOf(all)[3], QStringLiteral("natural-clean"));
    EXPECT_EQ(all[0].category(), PresetCategory::film);
    EXPECT_EQ(all[1].category(), PresetCategory::mine);
    EXPECT_EQ(all[2].category(), PresetCategory::mine);

    EXPECT_EQ(store.byId(QStringLiteral("natural-clean"))->storedName(), QStringLiteral("My clean"));
    EXPECT_EQ(store.byId(QStringLiteral("bw-classic"))->storedName(), QStringLiteral("Classic B&W"));
    EXPECT_FALSE(store.byId(QStringLiteral("no-such-look")).has_value());
    EXPECT_FALSE(store.byId(std::nullopt).has_value());

    EXPECT_EQ(store.categories(),
              (std::vector<PresetCategory>{PresetCategory::mine, PresetCategory::natural,
                                           PresetCategory::portrait, PresetCategory::bright,
                                           PresetCategory::film, PresetCategory::moody,
                                           PresetCategory::bw}));
}

TEST_F(PresetStoreTest, StoredFieldsAreWrittenBackUnchanged) {
    writeSettings({{"presets.mine",
                    R"([{"id":"mine-1","name":"Old","category":"mine","adjustments":{},)"
                    R"("fields":["exposure","hsl"]}])"}});
    load().create(QStringLiteral("New"), Adjustments());

    const Json looks = storedLooks();
    ASSERT_EQ(looks.size(), 2u);
    EXPECT_EQ(looks[0]["fields"], Json::parse(R"(["exposure","hsl"])"));
    EXPECT_FALSE(looks[1].contains("fields"));
}

TEST_F(PresetStoreTest, RemovingTheAutoLookSwitchesAutoApplyOff) {
    PresetStore& store = load();
    const Preset mine = store.create(QStringLiteral("Auto"), Adjustments({.exposure = 0.4}));
    store.setAuto(true, 0.8, mine.id());
    EXPECT_EQ(storedSettings()["autoApply.look"], mine.id().toStdString());

    store.remove(mine.id());
    EXPECT_TRUE(store.userLooks().empty());
    EXPECT_FALSE(store.autoLookId().has_value());
    EXPECT_FALSE(store.autoEnabled());
    const Json stored = storedSettings();
    EXPECT_FALSE(stored.contains("autoApply.look"));
    EXPECT_EQ(stored["autoApply.enabled"], false);
    EXPECT_EQ(stored["autoApply.intensity"], 0.8);
    EXPECT_EQ(stored["presets.mine"], "[]");
}

TEST_F(PresetStoreTest, RemovingAnIdNoUserLookHasStillClearsAutoApply) {
    PresetStore& store = load();
    store.setAuto(true, std::nullopt, QStringLiteral("natural-clean"));
    store.remove(QStringLiteral("natural-clean"));
    EXPECT_FALSE(store.autoLookId().has_value());
    EXPECT_EQ(store.all().size(), 17u);
}

TEST_F(PresetStoreTest, SetAutoKeepsWhatIsNotGiven) {
    PresetStore& store = load();
    store.setAuto(true, 0.5, QStringLiteral("natural-clean"));
    // "Clean" at half strength.
    EXPECT_EQ(store.autoAdjustments(),
              Adjustments({.exposure = 0.075, .contrast = 0.025, .highlights = -0.1,
                           .shadows = 0.075, .vibrance = 0.05}));

    store.setAuto(false);
    EXPECT_EQ(store.autoLookId(), QStringLiteral("natural-clean"));
    EXPECT_EQ(store.autoIntensity(), 0.5);
    EXPECT_FALSE(store.autoAdjustments().has_value());
}

TEST_F(PresetStoreTest, AutoApplyWithoutALookGivesNoRecipe) {
    PresetStore& store = load();
    store.setAuto(true);
    EXPECT_TRUE(store.autoEnabled());
    EXPECT_FALSE(store.autoAdjustments().has_value());
    store.setAuto(true, std::nullopt, QStringLiteral("gone"));
    EXPECT_FALSE(store.autoAdjustments().has_value());
}

TEST_F(PresetStoreTest, LoadReadsTheAutoApplySettingsAndNotifies) {
    writeSettings({{"autoApply.look", "bw-classic"},
                   {"autoApply.intensity", 0.6},
                   {"autoApply.enabled", true}});
    // The run before ends first, its last changes on disk.
    settings.reset();
    settings = std::make_unique<SettingsStore>(file);
    PresetStore store([] { return kNow; });
    int notified = 0;
    QObject::connect(&store, &PresetStore::changed, [&notified] { ++notified; });
    testsupport::waitForTask(store.load(*settings));
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(store.autoAdjustments(),
              store.byId(QStringLiteral("bw-classic"))->adjustments().scaled(0.6));

    store.setAuto(false);
    store.remove(QStringLiteral("x"));
    store.create(QStringLiteral("y"), Adjustments());
    EXPECT_EQ(notified, 4);
}

TEST_F(PresetStoreTest, NamesOfBuiltInLooksAreTranslated) {
    PresetStore& store = load();
    store.create(QStringLiteral("Clean"), Adjustments());
    const Preset builtIn = *store.byId(QStringLiteral("natural-clean"));
    const Preset mine = store.userLooks().front();

    Language::instance().set(AppLanguage::vi);
    EXPECT_EQ(builtIn.name(), QStringLiteral("Trong trẻo"));
    EXPECT_EQ(label(builtIn.category()), QStringLiteral("Tự nhiên"));
    EXPECT_EQ(mine.name(), QStringLiteral("Clean"));

    Language::instance().set(AppLanguage::en);
    EXPECT_EQ(builtIn.name(), QStringLiteral("Clean"));
    EXPECT_EQ(label(PresetCategory::mine), QStringLiteral("My looks"));
}

// Stored looks that the program cannot read: the list starts empty and the text is kept.
class UnreadableStoredLooks : public PresetStoreTest,
                              public testing::WithParamInterface<const char*> {};

TEST_P(UnreadableStoredLooks, AreKeptAsideAndTheStoreStartsEmpty) {
    const std::string text = GetParam();
    writeSettings({{"presets.mine", text}, {"presets.mine.broken", "an older failure"}});
    testsupport::LogCapture log;

    PresetStore& store = load();
    EXPECT_TRUE(store.userLooks().empty());
    EXPECT_TRUE(log.contains(QStringLiteral("[looks] cannot read the stored looks")));
    EXPECT_EQ(storedSettings()["presets.mine.broken"], text);

    store.create(QStringLiteral("After"), Adjustments());
    EXPECT_EQ(storedSettings()["presets.mine.broken"], text);
    EXPECT_EQ(storedLooks().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableStoredLooks,
    testing::Values("not json", R"({"id":"mine-1"})", "[1]",
                    R"([{"name":"No id","adjustments":{}}])",
                    R"([{"id":"mine-1","name":"No recipe"}])",
                    R"([{"id":"mine-1","name":7,"adjustments":{}}])",
                    R"([{"id":"mine-1","name":"Bad recipe","adjustments":{"exposure":"x"}}])",
                    R"([{"id":"mine-1","name":"Bad fields","adjustments":{},"fields":[1]}])"));

TEST_F(PresetStoreTest, StoredLooksOfAnotherTypeAreKeptAsideAsTheirJsonText) {
    writeSettings({{"presets.mine", nlohmann::json::array({{{"id", "mine-1"}}})}});
    testsupport::LogCapture log;
    PresetStore& store = load();
    EXPECT_TRUE(store.userLooks().empty());
    EXPECT_TRUE(log.contains(QStringLiteral("[looks] cannot read the stored looks")));
    store.create(QStringLiteral("After"), Adjustments());
    EXPECT_EQ(storedSettings()["presets.mine.broken"], R"([{"id":"mine-1"}])");
}

}  // namespace
