#include "tests/app/support/print_qstring.h"
#include "app/services/camera/tether_settings.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/services/settings/language.h"
#include "qt_task.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/support/manual_time.h"

namespace {

using Json = nlohmann::json;


// Tether settings on a settings file of this test's own.
class TetherSettingsTest : public testing::Test {
protected:
    const std::filesystem::path file = SettingsStore::defaultFile();

    void writeSettings(const Json& values) {
        // The run before ends first: its last changes land before, not over, this file.
        store.reset();
        std::filesystem::create_directories(file.parent_path());
        testsupport::writeBytes(file, values.dump());
    }
    Json fileContents() const { return Json::parse(testsupport::readBytes(file), nullptr, false); }
    // The file once every change is on it.
    Json storedSettings() const {
        EXPECT_TRUE(store->flush());
        return fileContents();
    }

    TetherSettings& load() {
        // The run before ends first, its last changes on disk.
        store.reset();
        store = std::make_unique<SettingsStore>(file, time.makeScheduler());
        testsupport::waitForTask(tether.load(*store));
        return tether;
    }

    ManualTime time;
    std::unique_ptr<SettingsStore> store;
    TetherSettings tether;
};

TEST_F(TetherSettingsTest, StoredValuesReplaceTheDefaultsOnlyWhereTheyCanBeRead) {
    writeSettings({{"tether.format", "rawAndJpeg"},
                   {"tether.preview", "stay"},
                   {"tether.next", "none"},
                   {"tether.naming", "sequence"},  // no member name
                   {"tether.custom", 42},          // not a text
                   {"tether.autoFrame", "yearbookSquare"},
                   {"tether.mirror", true},
                   {"tether.countdown", 10},
                   {"tether.hdmi", "/dev/video2"}});
    QSignalSpy changes(&tether, &TetherSettings::changed);
    load();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(tether.format(), TetherFormat::rawAndJpeg);
    EXPECT_EQ(tether.preview(), TetherPreview::stay);
    EXPECT_EQ(tether.nextEffect(), TetherNextEffect::none);
    EXPECT_EQ(tether.naming(), TetherNaming::original);
    EXPECT_EQ(tether.customName(), QStringLiteral("Session"));
    EXPECT_EQ(tether.autoFrame(), FrameStyle::yearbookSquare);
    EXPECT_TRUE(tether.mirror());
    EXPECT_EQ(tether.countdown(), 10);
    EXPECT_EQ(tether.hdmiInput(), QStringLiteral("/dev/video2"));
}

TEST_F(TetherSettingsTest, WithoutStoredValuesTheDefaultsHold) {
    load();
    EXPECT_EQ(tether.format(), TetherFormat::jpeg);
    EXPECT_EQ(tether.preview(), TetherPreview::locateLatest);
    EXPECT_EQ(tether.nextEffect(), TetherNextEffect::syncPrevious);
    EXPECT_EQ(tether.naming(), TetherNaming::original);
    EXPECT_EQ(tether.customName(), QStringLiteral("Session"));
    EXPECT_EQ(tether.autoFrame(), std::nullopt);
    EXPECT_FALSE(tether.mirror());
    EXPECT_EQ(tether.countdown(), 5);
    EXPECT_EQ(tether.hdmiInput(), QStringLiteral("auto"));
    EXPECT_FALSE(std::filesystem::exists(file)) << "loading wrote the settings";
}

TEST_F(TetherSettingsTest, AnAutoFrameOfNoStyleNameIsNone) {
    for (const char* stored : {"", "ID3x4", "passport"}) {
        writeSettings({{"tether.autoFrame", stored}});
        load();
        EXPECT_EQ(tether.autoFrame(), std::nullopt) << stored;
    }
}

TEST_F(TetherSettingsTest, TheCountdownStaysWithin0To30) {
    load();
    for (const auto& [asked, kept] : {std::pair{45, 30}, std::pair{-2, 0}, std::pair{12, 12}}) {
        tether.setCountdown(asked);
        EXPECT_EQ(tether.countdown(), kept) << asked;
        EXPECT_EQ(storedSettings()["tether.countdown"], kept) << asked;
    }
    writeSettings({{"tether.countdown", 600}});
    load();
    EXPECT_EQ(tether.countdown(), 30) << "a hand-edited file";
}

TEST_F(TetherSettingsTest, EveryChangeWritesAllTenKeysOnceLoaded) {
    QSignalSpy changes(&tether, &TetherSettings::changed);
    tether.setMirror(true);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(std::filesystem::exists(file)) << "written before load";

    load();
    tether.update({.naming = TetherNaming::customAndFile, .customName = QStringLiteral("Anna & Minh")});
    tether.setAutoFrame(FrameStyle::id3x4);
    tether.setHdmiInput("off");
    EXPECT_EQ(storedSettings(), (Json{{"tether.format", "jpeg"},
                                      {"tether.preview", "locateLatest"},
                                      {"tether.next", "syncPrevious"},
                                      {"tether.naming", "customAndFile"},
                                      {"tether.custom", "Anna & Minh"},
                                      {"tether.sequence", 1},
                                      {"tether.autoFrame", "id3x4"},
                                      {"tether.mirror", true},
                                      {"tether.countdown", 5},
                                      {"tether.hdmi", "off"}}));
    tether.setAutoFrame(std::nullopt);
    EXPECT_EQ(storedSettings()["tether.autoFrame"], "");
    EXPECT_EQ(tether.preview(), TetherPreview::locateLatest) << "update changed a field it was not given";
}

struct NameCase {
    TetherNaming naming;
    const char* customName;
    const char* expected;
};

TEST_F(TetherSettingsTest, NameForFollowsTheNamingWithASafeCustomName) {
    const NameCase cases[] = {
        {TetherNaming::original, "Party", "DSCF0001"},
        {TetherNaming::customAndFile, "Party", "Party - DSCF0001"},
        {TetherNaming::customAndFile, "  Party  ", "Party - DSCF0001"},
        {TetherNaming::customAndFile, "   ", "Session - DSCF0001"},
        {TetherNaming::customAndFile, "Lớp 12/A", "Lớp 12_A - DSCF0001"},
        {TetherNaming::customAndFile, ".hidden", "_hidden - DSCF0001"},
        {TetherNaming::customAndFile, "../../etc", "_._.._etc - DSCF0001"},
    };
    load();
    for (const auto& [naming, customName, expected] : cases) {
        tether.update({.naming = naming, .customName = QString::fromUtf8(customName)});
        EXPECT_EQ(tether.nameFor("DSCF0001"), QString::fromUtf8(expected)) << customName;
    }
}

TEST_F(TetherSettingsTest, ALongCustomNameGivesWayToTheCameraNameTheNumberAndWhatTheCallerAdds) {
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const struct {
        TetherNaming naming;
        QString customName;
        QString ending;
    } cases[] = {
        {TetherNaming::customAndFile, QString(300, 'x'), QStringLiteral(" - DSCF0001")},
        {TetherNaming::customSequence, emoji.repeated(80), QStringLiteral("_0001")},
    };
    load();
    // The caller's ".JPG" and a free name's "-1234567".
    constexpr qsizetype appended = 12;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.ending.toStdString());
        tether.update({.naming = row.naming, .customName = row.customName});
        const QString name = tether.nameFor("DSCF0001", appended);
        EXPECT_TRUE(name.endsWith(row.ending)) << name.toStdString();
        EXPECT_LE(name.toUtf8().size() + appended, 255);
        EXPECT_GE(name.toUtf8().size() + appended, 252) << "cut further than it had to";
        EXPECT_TRUE(row.customName.startsWith(name.chopped(row.ending.size()))) << "not cut inside a character";
    }
}

TEST_F(TetherSettingsTest, SequenceNamesNumberEveryShotAndSaveTheCounterAtOnce) {
    writeSettings({{"tether.naming", "customSequence"}, {"tether.custom", "Party"}, {"tether.sequence", 7}});
    load();
    EXPECT_EQ(tether.nameFor("DSCF0001"), QStringLiteral("Party_0007"));
    // Written at once, before the caller renames anything: a crash after the shot never
    // reuses 7. No time passes, so no batch of changes is written meanwhile.
    const auto sequenceLands = [&](int sequence) {
        return QTest::qWaitFor([&] {
            const Json stored = fileContents();
            return stored.is_object() && stored.value("tether.sequence", 0) == sequence;
        });
    };
    EXPECT_TRUE(sequenceLands(8));
    EXPECT_EQ(tether.nameFor("DSCF0002"), QStringLiteral("Party_0008"));
    EXPECT_TRUE(sequenceLands(9));

    writeSettings({{"tether.naming", "customSequence"}, {"tether.custom", " "}, {"tether.sequence", 12345}});
    load();
    EXPECT_EQ(tether.nameFor("DSCF0003"), QStringLiteral("Session_12345"));
}

TEST(TetherOptionLabels, FollowTheInterfaceLanguage) {
    Language::instance().set(AppLanguage::vi);
    EXPECT_EQ(label(TetherFormat::jpeg), QStringLiteral("JPEG"));
    EXPECT_EQ(label(TetherFormat::rawAndJpeg), QStringLiteral("RAW và JPEG"));
    EXPECT_EQ(label(TetherPreview::stay), QStringLiteral("Giữ ảnh đang xem"));
    EXPECT_EQ(label(TetherNextEffect::none), QStringLiteral("Không"));
    EXPECT_EQ(label(TetherNextEffect::look), QStringLiteral("Look tự động"));
    EXPECT_EQ(label(TetherNaming::customSequence), QStringLiteral("Tên tùy chỉnh + số thứ tự"));
    Language::instance().set(AppLanguage::en);
    EXPECT_EQ(label(TetherNaming::customAndFile), QStringLiteral("Custom name - file name"));
}

}  // namespace
