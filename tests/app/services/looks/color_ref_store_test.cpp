#include "app/services/looks/color_ref_store.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include <filesystem>
#include <memory>
#include <set>

#include "app/services/settings/language.h"
#include "app/models/json_read.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/support/log_capture.h"
#include "qt_task.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kNow = 1700000000000000;

TEST(ColorRef, TwentyFourBuiltInsThreePerCategory) {
    const std::vector<ColorRef>& refs = ColorRef::builtIn();
    ASSERT_EQ(refs.size(), 24u);
    for (std::size_t i = 0; i < refs.size(); ++i) {
        EXPECT_EQ(refs[i].category(), kColorRefCategories[i / 3]) << i;
        EXPECT_TRUE(refs[i].id().startsWith(QStringLiteral("sys-")));
        EXPECT_EQ(refs[i].stats().size(), 6u);
    }
    EXPECT_EQ(refs[0].id(), QStringLiteral("sys-amber"));
    EXPECT_EQ(refs[0].storedName(), QStringLiteral("Amber Street"));
    EXPECT_EQ(refs[14].id(), QStringLiteral("sys-golden"));
    EXPECT_EQ(refs[14].stats(), (std::vector<double>{56, 20, 12, 8, 30, 14}));
    EXPECT_EQ(refs[20].storedName(), QStringLiteral("Café"));
    EXPECT_EQ(refs[23].id(), QStringLiteral("sys-cozy"));
}

TEST(ColorRef, BuiltInNamesAreTranslatedAndTheUsersAreNot) {
    ASSERT_TRUE(Language::instance().isVietnamese());  // without a stored choice
    const ColorRef& golden = ColorRef::builtIn()[14];
    EXPECT_NE(golden.name(), golden.storedName());
    EXPECT_NE(label(ColorRefCategory::food), QStringLiteral("Food"));
    const ColorRef mine(QStringLiteral("mine-1"), QStringLiteral("Golden Hour"),
                        {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(mine.name(), QStringLiteral("Golden Hour"));
}

TEST(ColorRef, JsonFormHasIdNameAndStatsOnly) {
    const Json stored =
        Json::parse(R"({"id": "mine-5", "name": "Tiệm cà phê", "stats": [60, 20, 0, 5, 10, 8]})");
    const ColorRef ref = ColorRef::fromJson(stored);
    EXPECT_EQ(ref.stats(), (std::vector<double>{60, 20, 0, 5, 10, 8}));
    EXPECT_FALSE(ref.category());
    EXPECT_EQ(ref.name(), QStringLiteral("Tiệm cà phê"));
    const Json written = ref.toJson();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written.begin().key(), "id");
    EXPECT_EQ(written["name"], "Tiệm cà phê");
    EXPECT_EQ(written["stats"], Json::parse("[60.0, 20.0, 0.0, 5.0, 10.0, 8.0]"));
    // A built-in reference written out loses its category.
    EXPECT_FALSE(ColorRef::fromJson(ColorRef::builtIn()[0].toJson()).category());
}

TEST(ColorRef, FormsThatAreNoReferenceFail) {
    const char* broken[] = {
        R"([1, 2])",
        R"({"name": "a", "stats": []})",
        R"({"id": 5, "name": "a", "stats": []})",
        R"({"id": "a", "stats": []})",
        R"({"id": "a", "name": null, "stats": []})",
        R"({"id": "a", "name": "b"})",
        R"({"id": "a", "name": "b", "stats": "1 2 3"})",
        R"({"id": "a", "name": "b", "stats": [1, "2"]})",
    };
    for (const char* text : broken)
        EXPECT_THROW(ColorRef::fromJson(Json::parse(text)), JsonTypeError) << text;
}

// A store on the program's own settings file in this test's home folder.
class ColorRefStoreTest : public testing::Test {
protected:
    const std::filesystem::path file = SettingsStore::defaultFile();

    // The tests of one process share its home folder: each starts without a settings file.
    void SetUp() override { std::filesystem::remove(file); }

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

    ColorRefStore& load() {
        // The run before ends first, its last changes on disk.
        settings.reset();
        settings = std::make_unique<SettingsStore>(file);
        store = std::make_unique<ColorRefStore>([this] { return now; });
        testsupport::waitForTask(store->load(*settings));
        return *store;
    }

    qint64 now = kNow;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<ColorRefStore> store;
};

TEST_F(ColorRefStoreTest, AddedReferenceIsStoredAtOnceAndReadBackByTheNextRun) {
    QSignalSpy changes(&load(), &ColorRefStore::changed);
    const ColorRef added = store->add(QStringLiteral("Phòng chụp"), {61.5, 19.25, 1, 4, 9, 7});
    EXPECT_EQ(added.id(), QStringLiteral("mine-1700000000000000"));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(
        storedSettings()["colorRefs.mine"].get<std::string>(),
        R"([{"id":"mine-1700000000000000","name":"Phòng chụp","stats":[61.5,19.25,1.0,4.0,9.0,7.0]}])");

    const std::vector<ColorRef> again = load().userRefs();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].id(), added.id());
    EXPECT_EQ(again[0].storedName(), QStringLiteral("Phòng chụp"));
    EXPECT_EQ(again[0].stats(), added.stats());
}

TEST_F(ColorRefStoreTest, ReferencesMadeInTheSameMicrosecondGetDistinctIds) {
    ColorRefStore& refs = load();
    std::set<QString> ids;
    for (int i = 0; i < 5; ++i)
        ids.insert(refs.add(QStringLiteral("same moment"), {1, 2, 3, 4, 5, 6}).id());
    EXPECT_EQ(ids.size(), 5u);
    // A clock that steps back does not reuse an id either.
    now = kNow - 10;
    EXPECT_EQ(ids.count(refs.add(QStringLiteral("earlier"), {1, 2, 3, 4, 5, 6}).id()), 0u);
}

TEST_F(ColorRefStoreTest, RemoveTakesEveryReferenceOfThatIdAndStillWritesForABuiltIn) {
    writeSettings({{"colorRefs.mine", R"([{"id":"mine-1","name":"a","stats":[1,2,3,4,5,6]},)"
                                      R"({"id":"mine-2","name":"b","stats":[1,2,3,4,5,6]},)"
                                      R"({"id":"mine-1","name":"c","stats":[1,2,3,4,5,6]}])"}});
    ColorRefStore& refs = load();
    ASSERT_EQ(refs.userRefs().size(), 3u);
    refs.remove(QStringLiteral("mine-1"));
    ASSERT_EQ(refs.userRefs().size(), 1u);
    EXPECT_EQ(refs.userRefs()[0].id(), QStringLiteral("mine-2"));

    std::filesystem::remove(file);
    QSignalSpy changes(&refs, &ColorRefStore::changed);
    refs.remove(QStringLiteral("sys-golden"));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(refs.userRefs().size(), 1u);
    EXPECT_TRUE(settings->flush());
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(ColorRefStoreTest, BeforeLoadChangesStayInMemory) {
    ColorRefStore refs([] { return kNow; });
    QSignalSpy changes(&refs, &ColorRefStore::changed);
    refs.add(QStringLiteral("kept in memory"), {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(refs.userRefs().size(), 1u);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ColorRefStoreTest, UnreadableStoredReferencesAreSetAsideAndTheListStartsEmpty) {
    const char* broken[] = {"not json at all", R"({"id":"mine-1"})",
                            R"([{"id":"mine-1","name":"a"}])",
                            R"([{"id":"mine-1","name":"a","stats":[1,2]}, 7])"};
    for (const char* text : broken) {
        writeSettings({{"colorRefs.mine", text}});
        testsupport::LogCapture log;
        EXPECT_TRUE(load().userRefs().empty()) << text;
        EXPECT_EQ(storedSettings()["colorRefs.mine.broken"], text);
        EXPECT_TRUE(log.contains(QStringLiteral("[colorRefs]"))) << text;
    }
    // A value that is no text at all is kept aside as its JSON text.
    writeSettings({{"colorRefs.mine", Json::array({1})}});
    EXPECT_TRUE(load().userRefs().empty());
    EXPECT_EQ(storedSettings()["colorRefs.mine.broken"], "[1]");
}

TEST_F(ColorRefStoreTest, LoadNotifies) {
    // The run before ends first, its last changes on disk.
    settings.reset();
    settings = std::make_unique<SettingsStore>(file);
    ColorRefStore refs;
    QSignalSpy changes(&refs, &ColorRefStore::changed);
    testsupport::waitForTask(refs.load(*settings));
    EXPECT_EQ(changes.count(), 1);
}

}  // namespace
