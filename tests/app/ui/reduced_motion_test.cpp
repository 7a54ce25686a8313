// The desktop's wish for reduced motion: from a portal of the test's own on a private
// session bus, and where no session bus runs, as in CI.
#include "app/ui/reduced_motion.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The desktop portal's Settings interface, answering "enable-animations" as told.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    enum class Answer { value, wrappedTwice, error, never };

    QVariant value;
    Answer answer = Answer::value;
    int reads = 0;

public slots:
    Q_SCRIPTABLE QDBusVariant Read(const QString& group, const QString& key) {
        ++reads;
        // Any other group or key gets an error too, so a question with the wrong name can't pass
        // as an answer. Once an error is sent or the reply is marked as delayed, QtDBus drops the
        // slot's return value, so falling through to the returns below sends nothing more.
        if (group != "org.gnome.desktop.interface" || key != "enable-animations" || answer == Answer::error)
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("not found"));
        else if (answer == Answer::never)
            setDelayedReply(true);
        // The declared return type is already one variant; here it holds a second one around the
        // value, which the asker has to unwrap twice.
        if (answer == Answer::wrappedTwice) return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
        return QDBusVariant(value);
    }
};

// A session bus of the test's own, made the process's session bus.
class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        // Without forking the daemon stays the direct child of QProcess, so the kill in TearDown
        // reaches it.
        daemon_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address"});
        ASSERT_TRUE(daemon_.waitForStarted());
        ASSERT_TRUE(daemon_.waitForReadyRead(10000));
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        // Replaces an address that is already set, so the question goes to this bus and not to the
        // developer's desktop.
        setenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8().constData(), 1);
    }

    void TearDown() override {
        daemon_.kill();
        daemon_.waitForFinished();
    }

    void servePortal() {
        // Qt keeps a named connection open after this local handle is gone, so the portal goes on
        // answering once the helper has returned.
        QDBusConnection connection = QDBusConnection::connectToBus(address_, QStringLiteral("portal"));
        ASSERT_TRUE(connection.isConnected()) << connection.lastError().message().toStdString();
        ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        ASSERT_TRUE(connection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                              QDBusConnection::ExportScriptableSlots));
    }

    // Asks, and waits until the answer, an error or the time-out came.
    bool reduced(std::chrono::milliseconds timeout = 5s) {
        QObject context;
        bool told = false;
        askReducedMotionWithin(timeout, &context, [&told] { told = true; });
        // The pending call's watcher is a child of the context, so no watcher left means the call
        // is over, whether or not the callback ran. The 10 seconds exceed the default time-out of
        // 5, which lets the question's own time-out come first.
        EXPECT_TRUE(QTest::qWaitFor(
            [&context] { return context.findChildren<QDBusPendingCallWatcher*>().isEmpty(); }, 10000));
        return told;
    }

    FakePortal portal;

private:
    QProcess daemon_;
    QString address_;
};

TEST_F(PrivateBus, OnlyADesktopThatSaysAnimationsAreOffReducesMotion) {
    servePortal();
    struct Case {
        QVariant value;
        FakePortal::Answer answer;
        bool reduced;
    };
    // The text "false" must not count: QVariant would convert it to the boolean false, so this row
    // fails if the type isn't checked.
    for (const auto& [value, answer, expected] : {
             Case{false, FakePortal::Answer::value, true},
             Case{false, FakePortal::Answer::wrappedTwice, true},
             Case{true, FakePortal::Answer::value, false},
             Case{true, FakePortal::Answer::wrappedTwice, false},
             Case{QStringLiteral("false"), FakePortal::Answer::value, false},
             Case{false, FakePortal::Answer::error, false},
         }) {
        portal.value = value;
        portal.answer = answer;
        EXPECT_EQ(reduced(), expected) << value.toString().toStdString() << " " << static_cast<int>(answer);
    }
    // One read for each of the six rows: an error is not asked again.
    EXPECT_EQ(portal.reads, 6);
}

TEST_F(PrivateBus, APortalThatNeverAnswersLeavesAnimationsOnAfterTheTimeOut) {
    servePortal();
    portal.value = false;
    // The value is false, so an answer that did get through would show up as reduced motion. The
    // single read shows that the portal was reached and the time-out ended the call.
    portal.answer = FakePortal::Answer::never;
    EXPECT_FALSE(reduced(50ms));
    EXPECT_EQ(portal.reads, 1);
}

TEST_F(PrivateBus, ABusWithoutAPortalLeavesAnimationsOn) { EXPECT_FALSE(reduced()); }

TEST(ReducedMotion, WithoutASessionBusNothingIsAskedAndAnimationsStayOn) {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    QObject context;
    bool told = false;
    askReducedMotion(&context, [&told] { told = true; });
    EXPECT_TRUE(context.findChildren<QDBusPendingCallWatcher*>().isEmpty());
    // Gives a queued callback its chance to run before told is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(told);
}

}  // namespace

#include "reduced_motion_test.moc"
