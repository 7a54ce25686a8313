#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

#include "app/channels/channel_exceptions.h"
#include "app/channels/method_channel_client.h"
#include "app/channels/qt_task_poster.h"
#include "host/host_window.h"
#include "host/machine_id.h"
#include "qt_task.h"
#include "screens.h"
#include "test_environment.h"
#include "window_lock_checks.h"

namespace host {
namespace {

using channels::EncodableMap;
using channels::EncodableValue;

using lockchecks::text;

// The answer to one call, or what the call threw.
EncodableValue answerTo(const MethodChannelClient& client, const std::string& method,
                        const EncodableValue& arguments = {}) {
    return testsupport::waitForTask(client.invoke(method, arguments));
}

// Two monitors side by side, the primary one on the left; the platform is chosen before the
// test main makes the application object.
const bool screensChosen = qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ORVELA_TWO_SCREENS);

// The main window on the 800 x 800 primary monitor, reached from the application's side of
// the real channel link.
class WindowChannelTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screensChosen);
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 800));
        std::ofstream(machineIdFile_) << "3d1219c7c4c5404aaa1f6d2a48adfda4\n";
        openWindow({machineIdFile_});
    }

    // One window at a time: the channel name has one handler.
    void openWindow(std::vector<std::filesystem::path> machineIdFiles) {
        window_.reset();
        window_ = std::make_unique<HostWindow>(hub_.nativeEnd(), std::move(machineIdFiles));
        window_->setCentralWidget(new QWidget);
        window_->setGeometry(normalPlace_);
        ASSERT_TRUE(window_->createNativeWindow());
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    EncodableValue call(const std::string& method, const EncodableValue& arguments = {}) {
        return answerTo(windowChannel_, method, arguments);
    }

    void expectState(Qt::WindowStates state) { lockchecks::expectState(*window_, state); }
    void expectLocked() { lockchecks::expectLocked(*window_); }
    void expectUnlockedAsBefore() { lockchecks::expectUnlocked(*window_, normalFlags_, normalPlace_); }

    channels::MessageHub hub_{qtTaskPoster()};
    std::filesystem::path machineIdFile_ = testsupport::makeTempDir() / "machine-id";
    QRect normalPlace_{100, 120, 640, 480};
    std::unique_ptr<HostWindow> window_;
    const Qt::WindowFlags normalFlags_ = QMainWindow().windowFlags();
    MethodChannelClient windowChannel_{hub_.appEnd(), "orvela/window"};
};

TEST_F(WindowChannelTest, KioskLockCoversTheMonitorAndRefusesToCloseUntilReleased) {
    EXPECT_TRUE(call("setKiosk", true).isNull());
    expectLocked();
    EXPECT_FALSE(window_->close()) << "a close request while locked is ignored";
    EXPECT_TRUE(window_->isVisible());

    EXPECT_TRUE(call("setKiosk", false).isNull());
    expectUnlockedAsBefore();
    EXPECT_TRUE(window_->close());
    EXPECT_FALSE(window_->isVisible());
}

TEST_F(WindowChannelTest, TheLockCoversTheMonitorTheWindowIsOn) {
    const QScreen& right = screenNamed("right");
    normalPlace_ = QRect(right.geometry().topLeft() + QPoint(50, 60), QSize(640, 480));
    window_->setGeometry(normalPlace_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->screen() == &right; }));
    call("setKiosk", true);
    expectLocked();
    EXPECT_EQ(window_->geometry(), right.geometry());
    call("setKiosk", false);
    expectUnlockedAsBefore();
}

TEST_F(WindowChannelTest, ASecondLockKeepsThePlaceSavedByTheFirst) {
    call("setKiosk", true);
    expectLocked();
    call("setKiosk", true);
    call("setKiosk", false);
    expectUnlockedAsBefore();
}

TEST_F(WindowChannelTest, ReleasingAWindowThatIsNotLockedChangesNothing) {
    EXPECT_TRUE(call("setKiosk", false).isNull());
    expectUnlockedAsBefore();
    EXPECT_TRUE(window_->close());
}

TEST_F(WindowChannelTest, AMaximisedWindowComesBackMaximisedWithItsNormalPlace) {
    window_->showMaximized();
    expectState(Qt::WindowMaximized);
    call("setKiosk", true);
    expectLocked();
    call("setKiosk", false);
    expectState(Qt::WindowMaximized);
    window_->showNormal();
    expectState(Qt::WindowNoState);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window_->geometry() == normalPlace_; })) << text(window_->geometry());
}

TEST_F(WindowChannelTest, SetKioskWithoutABoolIsNotImplemented) {
    for (const EncodableValue& argument :
         {EncodableValue(), EncodableValue("true"), EncodableValue(int32_t{1}),
          EncodableValue(EncodableMap{{EncodableValue("on"), EncodableValue(true)}})}) {
        EXPECT_THROW(call("setKiosk", argument), MissingPluginException);
    }
    EXPECT_FALSE(window_->isKiosk());
}

TEST_F(WindowChannelTest, UnknownMethodsAreNotImplemented) {
    for (const char* method : {"SetKiosk", "setKiosk ", "machineID", "print"}) {
        EXPECT_THROW(call(method, true), MissingPluginException) << method;
    }
}

TEST_F(WindowChannelTest, AnUnregisteredChannelHasNoHandler) {
    EXPECT_THROW(answerTo(MethodChannelClient(hub_.appEnd(), "orvela/windows"), "machineId"), MissingPluginException);
}

TEST_F(WindowChannelTest, MachineIdIsTheApplicationsGuidForThisMachine) {
    const EncodableValue answer = call("machineId");
    ASSERT_TRUE(answer.is<std::string>());
    EXPECT_EQ(*answer.as<std::string>(), applicationMachineId({machineIdFile_}));
    EXPECT_EQ(answer.as<std::string>()->size(), 36u);
    EXPECT_EQ(call("machineId", "ignored"), answer);
}

TEST_F(WindowChannelTest, MachineIdIsNullWhenNoMachineIdCanBeRead) {
    openWindow({machineIdFile_.parent_path() / "missing"});
    EXPECT_TRUE(call("machineId").isNull());
}

TEST_F(WindowChannelTest, LockingWaitsForTheNativeWindow) {
    window_.reset();
    window_ = std::make_unique<HostWindow>(hub_.nativeEnd());
    EXPECT_TRUE(call("setKiosk", true).isNull());
    EXPECT_FALSE(window_->isKiosk());
    EXPECT_FALSE(window_->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(WindowChannelTest, TheChannelGoesWithTheWindow) {
    window_.reset();
    EXPECT_THROW(call("machineId"), MissingPluginException);
}

}  // namespace
}  // namespace host
