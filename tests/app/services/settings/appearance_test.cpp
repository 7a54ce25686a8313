#include "app/services/settings/appearance.h"

#include <QApplication>
#include <QPalette>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/main/dark_palette.h"
#include "qt_task.h"
#include "test_environment.h"

using namespace testsupport;

namespace {

class AppearanceTest : public testing::Test {
protected:
    SettingsStore store{makeTempDir("appearance") / "settings.json"};
    Appearance appearance;
    QSignalSpy notified{&appearance, &Appearance::changed};
};

TEST_F(AppearanceTest, WithoutAStoredModeItFollowsTheSystemAndLoadingStillNotifies) {
    EXPECT_EQ(appearance.mode(), ThemeMode::system);
    waitForTask(appearance.load(store));
    EXPECT_EQ(appearance.mode(), ThemeMode::system);
    EXPECT_EQ(notified.size(), 1);
}

TEST_F(AppearanceTest, OnlyAStoredMemberNameIsTaken) {
    const std::pair<const char*, ThemeMode> cases[] = {
        {"dark", ThemeMode::dark}, {"light", ThemeMode::light}, {"system", ThemeMode::system},
        {"Dark", ThemeMode::system}, {"sepia", ThemeMode::system}, {"", ThemeMode::system},
    };
    for (const auto& [stored, expected] : cases) {
        store.setString("appearance.mode", stored);
        Appearance loaded;
        waitForTask(loaded.load(store));
        EXPECT_EQ(loaded.mode(), expected) << stored;
    }
    store.setBool("appearance.mode", true);
    Appearance loaded;
    waitForTask(loaded.load(store));
    EXPECT_EQ(loaded.mode(), ThemeMode::system);
}

TEST_F(AppearanceTest, ANewModeIsStoredAndNotifiedOnceTheStoreIsLoaded) {
    appearance.setMode(ThemeMode::dark);
    EXPECT_EQ(notified.size(), 1);
    EXPECT_FALSE(store.contains("appearance.mode"));

    waitForTask(appearance.load(store));
    appearance.setMode(ThemeMode::light);
    EXPECT_EQ(appearance.mode(), ThemeMode::light);
    EXPECT_EQ(notified.size(), 3);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(SettingsStore(store.file()).getString("appearance.mode"), "light");
}

TEST_F(AppearanceTest, TheCurrentModeAgainNeitherWritesNorNotifies) {
    waitForTask(appearance.load(store));
    notified.clear();
    QSignalSpy written(&store, &SettingsStore::changed);
    appearance.setMode(ThemeMode::system);
    EXPECT_EQ(notified.size(), 0);
    EXPECT_EQ(written.size(), 0);
}

TEST_F(AppearanceTest, TheOffscreenSystemIsLightAndAChosenModeWins) {
    EXPECT_FALSE(appearance.isDark());
    appearance.setMode(ThemeMode::dark);
    EXPECT_TRUE(appearance.isDark());
    appearance.setMode(ThemeMode::light);
    EXPECT_FALSE(appearance.isDark());
}

QPalette windowColours(QColor window, QColor text) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

TEST(DarkPalette, IsDarkWhenTheWindowColourIsDarkerThanItsText) {
    EXPECT_FALSE(isDarkPalette(windowColours(QColor(0xef, 0xef, 0xef), Qt::black)));
    EXPECT_TRUE(isDarkPalette(windowColours(QColor(0x20, 0x20, 0x20), QColor(0xee, 0xee, 0xee))));
    EXPECT_FALSE(isDarkPalette(QApplication::palette())) << "the offscreen platform is light";
}

TEST(AppearanceSystemTest, ASystemPaletteWithDarkWindowsIsDark) {
    QApplication::setPalette(windowColours(QColor(0x20, 0x20, 0x20), QColor(0xee, 0xee, 0xee)));
    const Appearance appearance;
    EXPECT_TRUE(appearance.isDark());

    // The program's own theme, set later, changes nothing.
    QApplication::setPalette(windowColours(Qt::white, Qt::black));
    EXPECT_TRUE(appearance.isDark());
}

}  // namespace
