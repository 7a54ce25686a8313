/*
 * Runs the whole program, first inside the test process and then as the installed executable.
 * Inside the process, timers act as the user, because runProgram doesn't return until the program
 * ends: one inspects and closes the main window, another ends a run that hangs. Entries that fail
 * on purpose check the exit code and the error text. The last test starts the executable with a
 * damaged settings file and watches the folder and the process.
 */
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <qcoro/qcorotimer.h>
#include <sstream>
#include <stdexcept>

#include "app/main/main.h"
#include "host/host_window.h"
#include "host/program.h"

namespace host {
namespace {

// Defined ahead of the flag below because variables in one source file are initialised in the
// order they are written. The installed program gets the same value through its environment.
const QString studioScreenPlatform = QStringLiteral("offscreen:configfile=" ORVELA_STUDIO_SCREEN);

// The program runs on a studio PC's 1920 x 1080 screen; the platform is chosen before the
// test main makes the application object.
const bool studioScreenChosen = qputenv("QT_QPA_PLATFORM", studioScreenPlatform.toUtf8());

// Returns null if no main window is visible; a window that exists but is hidden doesn't count.
HostWindow* shownMainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<HostWindow*>(widget); window && window->isVisible()) return window;
    }
    return nullptr;
}

// What the test saw of the main window while the program ran.
struct Seen {
    QString title;
    QSize size;
    QPoint position;
    QSize minimumSize;
    QSize draggedSmall;
    bool hasRoot = false;
};

TEST(Program, ShowsTheMainWindowCentredOnTheScreenAndEndsWhenItCloses) {
    ASSERT_TRUE(studioScreenChosen);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));

    std::optional<Seen> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        HostWindow* window = shownMainWindow();
        if (!window) return;
        // Stopping first keeps a later tick from overwriting what was seen while the window
        // closes.
        watch.stop();
        seen = Seen{window->windowTitle(), window->size(), window->pos(), window->minimumSize(), {},
                    window->centralWidget() != nullptr};
        // 900 x 600 is below the minimum size in both directions, so the window should stop at
        // 1100 x 700.
        window->resize(900, 600);
        seen->draggedSmall = window->size();
        window->close();
    });
    watch.start(10);
    // Should the window never show, the program is ended rather than left waiting.
    QTimer::singleShot(60'000, [] { QCoreApplication::exit(2); });

    EXPECT_EQ(runProgram(startup::main), 0);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title, "Orvela");
    EXPECT_EQ(seen->size, QSize(1440, 900));
    // Centred means (1920 - 1440) / 2 = 240 and (1080 - 900) / 2 = 90.
    EXPECT_EQ(seen->position, QPoint(240, 90));
    EXPECT_EQ(seen->minimumSize, QSize(1100, 700));
    EXPECT_EQ(seen->draggedSmall, QSize(1100, 700));
    EXPECT_TRUE(seen->hasRoot);
}

// Captures what is written to std::cerr while it lives.
class CapturedStderr {
public:
    // Only the std::cerr stream is redirected, so output of child processes or through C's stderr
    // isn't captured.
    CapturedStderr() : previous_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~CapturedStderr() { std::cerr.rdbuf(previous_); }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;
    std::string text() const { return text_.str(); }

private:
    // Has to be declared before previous_, whose initialiser already uses this stream's buffer.
    std::ostringstream text_;
    std::streambuf* previous_;
};

QCoro::Task<> failingAtOnce(channels::BinaryMessenger&, QMainWindow&) {
    throw std::runtime_error("the settings folder is gone");
    // Never reached, but it makes the function a coroutine, so the exception is stored in the task
    // instead of being thrown straight at the caller.
    co_return;
}

QCoro::Task<> failingLater(channels::BinaryMessenger&, QMainWindow&) {
    // The wait hands control back to the event loop, so the failure comes after the entry has
    // already returned its task.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw std::runtime_error("no certificates");
}

TEST(Program, AnEntryThatFailsEndsTheProgramWithCode1AndItsErrorOnStderr) {
    struct Case {
        const char* what;
        Entry entry;
        const char* error;
    };
    const Case cases[] = {
        {"before its first wait", failingAtOnce, "the settings folder is gone"},
        {"after a wait", failingLater, "no certificates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTimer::singleShot(60'000, [] { QCoreApplication::exit(2); });
        CapturedStderr stderrText;
        EXPECT_EQ(runProgram(c.entry), 1);
        EXPECT_NE(stderrText.text().find(c.error), std::string::npos) << stderrText.text();
        EXPECT_EQ(shownMainWindow(), nullptr);
    }
}

// The installed program: its libraries load, and it starts up and keeps running.
TEST(OrvelaProgram, StartsAndSetsADamagedSettingsFileAsideBeforeReadingIt) {
    const QDir support(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    ASSERT_TRUE(support.mkpath("."));
    // The JSON breaks off after a key. The temporary stream is closed at the end of this
    // statement, so the file is complete before the program starts.
    std::ofstream(support.filePath("settings.json").toStdString()) << "{\"language\": ";

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", studioScreenPlatform);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(ORVELA_PROGRAM);
    ASSERT_TRUE(program.waitForStarted());

    const auto setAside = [&] {
        // Both halves are needed: a copy under the new name alone would leave the damaged file in
        // place.
        return !support.entryList({"settings.broken-*.json"}, QDir::Files).isEmpty() && !support.exists("settings.json");
    };
    // The wait also ends when the process stops, so a crash at startup is reported at once and not
    // after a minute.
    EXPECT_TRUE(QTest::qWaitFor([&] { return setAside() || program.state() != QProcess::Running; }, 60'000));
    EXPECT_TRUE(setAside());
    EXPECT_EQ(program.state(), QProcess::Running) << "exit code " << program.exitCode();

    // The program would run on by itself, so it is killed and waited for before its QProcess is
    // destroyed.
    program.kill();
    program.waitForFinished();
}

}  // namespace
}  // namespace host
