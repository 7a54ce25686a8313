// The application's start as the host makes it, with the real camera plug-in on the other
// end of the channels.
#include <QDir>
#include <QMainWindow>
#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>

#include "app/engine/engine_worker_pool.h"
#include "app/main/main.h"
#include "app/main/orvela_app.h"
#include "app/services/settings/appearance.h"
#include "app/services/settings/language.h"
#include "qt_task.h"
#include "test_environment.h"
#include "tests/app/support/simulated_plugin.h"
#include "tests/app/support/ui_queue.h"

namespace {

namespace fs = std::filesystem;

QCoro::Task<> finished(QFuture<void> future) { co_await future; }

// The application's start on a settings file holding `settings`, as the host makes it.
class StartUp : public SimulatedPluginTest {
protected:
    // The start may still run: it ends before the controller goes.
    ~StartUp() override {
        if (root()) testsupport::outcomeOf(finished(root()->startTask()));
        delete window_.takeCentralWidget();
        testsupport::drainUiQueue();
    }

    void start(const std::string& settings) {
        ASSERT_TRUE(support_.mkpath("."));
        std::ofstream(support_.filePath("settings.json").toStdString()) << settings;
        testsupport::waitForTask(startup::main(hub.appEnd(), window_));
    }

    // The background start, to its end; rethrows its failure.
    void awaitStart() { testsupport::waitForTask(finished(root()->startTask())); }

    OrvelaApp* root() const { return dynamic_cast<OrvelaApp*>(window_.centralWidget()); }
    AppController& controller() const { return root()->controller(); }
    ThemeMode loadedMode() const { return controller().appearance().mode(); }

    QDir support_{QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)};
    const fs::path home_ = std::getenv("HOME");
    QMainWindow window_;
};

TEST_F(StartUp, LoadsTheStoredThemeAndLanguageAndPutsTheRootInPlace) {
    start(R"({"appearance.mode": "dark", "language": "en"})");
    EXPECT_EQ(loadedMode(), ThemeMode::dark);
    EXPECT_EQ(Language::instance().language(), AppLanguage::en);
    EXPECT_NE(root(), nullptr);
    EXPECT_TRUE(support_.exists("settings.json"));
}

TEST_F(StartUp, SetsADamagedSettingsFileAsideBeforeAnythingReadsIt) {
    start(R"(["appearance.mode", "dark", "language", "en"])");
    EXPECT_FALSE(support_.exists("settings.json"));
    EXPECT_EQ(support_.entryList({"settings.broken-*.json"}, QDir::Files).size(), 1);
    EXPECT_EQ(loadedMode(), ThemeMode::system);
    EXPECT_EQ(Language::instance().language(), AppLanguage::vi);
    EXPECT_NE(root(), nullptr);
}

TEST_F(StartUp, TheStartRunsThePoolThenOpensTheDefaultFolderAndStartsTheCameraInIt) {
    start("{}");
    awaitStart();
    EXPECT_NE(EngineWorkerPool::current(), nullptr);
    const fs::path expected = home_ / "Pictures/Orvela";
    EXPECT_EQ(controller().library().folder(), expected);
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_EQ(plugin->CurrentDestination(), expected.string());
}

TEST_F(StartUp, TheStoredHdmiChoiceReachesTheCameraAndEveryChangeAtOnce) {
    start(R"({"tether.hdmi": "off"})");
    awaitStart();
    EXPECT_EQ(controller().camera().hdmiInput(), "off");
    controller().tetherSettings().setHdmiInput("/dev/video2");
    EXPECT_EQ(controller().camera().hdmiInput(), "/dev/video2");
}

TEST_F(StartUp, TheStartLoadsTheExportAndPrintSettings) {
    start(R"({"export.auto": true, "print.copies": 3})");
    awaitStart();
    EXPECT_TRUE(controller().exportService().autoExportShots());
    EXPECT_EQ(controller().print().copies(), 3);
    EXPECT_TRUE(controller().slotFrames().local().empty());
}

TEST_F(StartUp, AWorkingFolderTheFileSystemRefusesGivesWayToTheDocumentsFolder) {
    std::ofstream(home_ / "a-file") << "not a folder";
    const std::string stored = (home_ / "a-file/Shots").string();
    start(R"({"workingFolder": ")" + stored + R"("})");
    awaitStart();
    const fs::path documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    EXPECT_EQ(controller().library().folder(), documents / "Orvela");
    EXPECT_EQ(plugin->CurrentDestination(), (documents / "Orvela").string());
    EXPECT_EQ(SettingsStore::instance().getString("workingFolder"), QString::fromStdString(stored))
        << "the next start tries it again";
}

TEST_F(StartUp, WhenTheDocumentsFolderFailsTooTheStartFailsWithTheError) {
    std::ofstream(home_ / "a-file") << "not a folder";
    const fs::path documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    fs::create_directories(documents.parent_path());
    std::ofstream(documents) << "not a folder either";
    start(R"({"workingFolder": ")" + (home_ / "a-file/Shots").string() + R"("})");
    const auto outcome = testsupport::outcomeOf(finished(root()->startTask()));
    const auto error = outcome->thrown<std::system_error>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), std::errc::not_a_directory);
    EXPECT_EQ(controller().library().folder(), std::nullopt);
}

struct FolderCase {
    const char* userProfile;
    const char* home;
    std::vector<const char*> existing;  // under Pictures of the home folder
    const char* expected;
};

TEST(DefaultFolder, IsOrvelaInPicturesUnlessOnlyCaprivoIsThere) {
    const fs::path root = testsupport::makeTempDir("home");
    const std::string profile = (root / "profile").string();
    const std::string home = (root / "home").string();
    for (const auto& [userProfile, homeValue, existing, expected] : {
             FolderCase{profile.c_str(), home.c_str(), {}, "profile/Pictures/Orvela"},
             FolderCase{profile.c_str(), home.c_str(), {"Caprivo"}, "profile/Pictures/Caprivo"},
             FolderCase{profile.c_str(), home.c_str(), {"Caprivo", "Orvela"}, "profile/Pictures/Orvela"},
             FolderCase{nullptr, home.c_str(), {}, "home/Pictures/Orvela"},
             FolderCase{nullptr, nullptr, {}, "./Pictures/Orvela"},
         }) {
        fs::remove_all(root / "profile");
        for (const char* name : existing) fs::create_directories(root / "profile/Pictures" / name);
        userProfile ? setenv("USERPROFILE", userProfile, 1) : unsetenv("USERPROFILE");
        homeValue ? setenv("HOME", homeValue, 1) : unsetenv("HOME");
        const fs::path wanted = std::string_view(expected).starts_with(".") ? fs::path(expected) : root / expected;
        EXPECT_EQ(AppController::defaultFolder(), wanted) << expected;
    }
}

}  // namespace
