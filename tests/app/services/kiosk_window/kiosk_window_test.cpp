// The window lock from the booth's side, through the real channel link to the host's window
// channel and main window on the offscreen platform.
#include "app/services/kiosk_window/kiosk_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

#include "app/channels/qt_task_poster.h"
#include "channels/method_channel.h"
#include "host/host_window.h"
#include "qt_task.h"
#include "tests/app/support/log_capture.h"
#include "tests/host/window_lock_checks.h"

namespace {

using testsupport::waitForTask;

class KioskWindowTest : public testing::Test {
protected:
    void openWindow() {
        window = std::make_unique<host::HostWindow>(hub.nativeEnd());
        window->setCentralWidget(new QWidget);
        window->setGeometry(normalPlace);
        ASSERT_TRUE(window->createNativeWindow());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // A close request as the window system sends it; true when the window takes it.
    bool closeRequestAccepted() {
        QCloseEvent request;
        QCoreApplication::sendEvent(window.get(), &request);
        return request.isAccepted();
    }

    channels::MessageHub hub{qtTaskPoster()};
    KioskWindow kiosk{hub.appEnd()};
    const QRect normalPlace{60, 70, 640, 400};
    const Qt::WindowFlags normalFlags = QMainWindow().windowFlags();
    std::unique_ptr<host::HostWindow> window;
};

TEST_F(KioskWindowTest, LockedTheWindowCoversItsMonitorAndRefusesToCloseUntilGivenBack) {
    openWindow();
    host::lockchecks::expectUnlocked(*window, normalFlags, normalPlace);
    waitForTask(kiosk.lock(true));
    host::lockchecks::expectLocked(*window);
    EXPECT_FALSE(closeRequestAccepted());
    EXPECT_TRUE(window->isVisible());

    waitForTask(kiosk.lock(false));
    host::lockchecks::expectUnlocked(*window, normalFlags, normalPlace);
    EXPECT_TRUE(closeRequestAccepted());
}

TEST_F(KioskWindowTest, GivingBackAWindowNeverLockedChangesNothing) {
    openWindow();
    testsupport::LogCapture log;
    waitForTask(kiosk.lock(false));
    host::lockchecks::expectUnlocked(*window, normalFlags, normalPlace);
    EXPECT_TRUE(closeRequestAccepted());
    EXPECT_FALSE(log.contains("Kiosk window"));
}

TEST_F(KioskWindowTest, WithoutTheHostsWindowChannelTheLockDoesNothingSilently) {
    testsupport::LogCapture log;
    waitForTask(kiosk.lock(true));
    waitForTask(kiosk.lock(false));
    EXPECT_FALSE(log.contains("Kiosk window"));
}

TEST_F(KioskWindowTest, AnErrorAnswerIsLoggedAndTheLockStillCompletes) {
    channels::MethodChannel host(hub.nativeEnd(), "orvela/window");
    bool asked = false;
    host.setMethodCallHandler([&](const channels::MethodCall& call, std::unique_ptr<channels::MethodResult> result) {
        asked = call.method == "setKiosk" && call.arguments.as<bool>() && *call.arguments.as<bool>();
        result->error("busy", "The display is being reconfigured");
    });
    testsupport::LogCapture log;
    waitForTask(kiosk.lock(true));
    EXPECT_TRUE(asked) << "the flag itself is the argument";
    EXPECT_EQ(log.lines(), QStringList{"Kiosk window: The display is being reconfigured"});
}

TEST_F(KioskWindowTest, AnAnswerThatIsNoMethodReplyReachesTheCaller) {
    hub.nativeEnd().setMessageHandler("orvela/window",
                                      [](const channels::Bytes&, channels::BinaryReply reply) { reply({0x7f, 0x01}); });
    EXPECT_THROW(waitForTask(kiosk.lock(true)), std::runtime_error);
}

}  // namespace
