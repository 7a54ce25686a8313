// The controller's Wi-Fi half: the tether starts with the setting and its shots enter the
// library through the same intake as the camera's.
#include <QTest>
#include <gtest/gtest.h>

#include "tests/app/services/camera/wifi_fixture.h"
#include "tests/app/services/controller_fixture.h"

namespace {

class ControllerWifiTest : public ControllerTest {
protected:
    void useWifiOptions(const WifiTether::Options& options) {
        controller = std::make_unique<AppController>(
            hub.appEnd(), AppController::Options{.makeTimer = [this] { return time.makeScheduler(); }, .wifi = options});
    }
    bool waitUntil(const std::function<bool()>& done) {
        return QTest::qWaitFor([&] {
            testsupport::drainUiQueue();
            return done();
        }, 15000);
    }
};

TEST_F(ControllerWifiTest, AWifiShotEntersTheLibraryAsACameraShotDoes) {
    ipcam::Config config;
    config.objects = {{"DSCF0007.JPG", smallJpeg(), 0x3801, {}}};
    testsupport::WifiRig rig(config);
    rig.tether.reset();
    useWifiOptions(rig.options);
    SettingsStore::instance().setBool("wifiTether.enabled", true);
    SettingsStore::instance().setString("workingFolder", QString::fromStdString(folder.string()));
    testsupport::waitForTask(controller->init());

    ASSERT_TRUE(waitUntil([&] { return library().photos().size() == 1; })) << controller->wifiTether().log().join("\n").toStdString();
    EXPECT_EQ(listedNames(), std::vector<std::string>{"XT5_20250314_093005.jpg"});
    EXPECT_EQ(library().photos().front()->path().parent_path(), folder);
    EXPECT_EQ(controller->wifiTether().status(), WifiTetherStatus::ready);

    testsupport::waitForTask(controller->setWifiTether(false));
    EXPECT_EQ(controller->wifiTether().status(), WifiTetherStatus::off);
    EXPECT_EQ(SettingsStore::instance().getBool("wifiTether.enabled"), false);
}

TEST_F(ControllerWifiTest, TheSwitchStoresTheSettingAndStartsTheTether) {
    testsupport::WifiRig rig;
    rig.tether.reset();
    useWifiOptions(rig.options);
    SettingsStore::instance().setString("workingFolder", QString::fromStdString(folder.string()));
    testsupport::waitForTask(controller->init());
    EXPECT_EQ(controller->wifiTether().status(), WifiTetherStatus::off);

    testsupport::waitForTask(controller->setWifiTether(true));
    EXPECT_EQ(SettingsStore::instance().getBool("wifiTether.enabled"), true);
    ASSERT_TRUE(waitUntil([&] { return library().photos().size() == 1; }));
}

}  // namespace
