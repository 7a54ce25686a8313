// The first screens of the program as the host starts it, with the real controller, pool and
// library and the camera plug-in on fake devices: splash, start gate, mode picker and the
// selfbooth start page's way into the studio.
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>

#include "app/main/main.h"
#include "app/main/orvela_app.h"
#include "app/services/settings/language.h"
#include "app/services/settings/usage.h"
#include "app/ui/navigator.h"
#include "app/ui/start/mode_picker_page.h"
#include "app/ui/start/selfbooth_start_page.h"
#include "app/ui/start/splash_view.h"
#include "app/ui/start/start_gate.h"
#include "app/ui/studio/home_page.h"
#include "app/ui/theme/studio_theme.h"
#include "qt_task.h"
#include "screenshot.h"
#include "tests/app/support/manual_animations.h"
#include "tests/app/support/print_qstring.h"
#include "tests/app/support/simulated_plugin.h"
#include "tests/app/support/ui_queue.h"

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// Wraps the future in a coroutine task, the form the test's waiting helpers take. The future is
// passed by value, so the coroutine frame keeps its own copy for as long as it waits.
QCoro::Task<> finished(QFuture<void> future) { co_await future; }

class StartScreens : public SimulatedPluginTest {
protected:
    StartScreens() { testsupport::pinScreenshotFonts(); }

    // The start task is awaited before the root goes, because it may still be working on it.
    // takeCentralWidget() hands ownership to the caller, so the delete ends the program while
    // window_ and animations_ still exist. The queue is drained last, for what the teardown itself
    // posted. A test that never started has no root, and deleting null does nothing.
    ~StartScreens() override {
        if (root()) testsupport::outcomeOf(finished(root()->startTask()));
        delete window_.takeCentralWidget();
        testsupport::drainUiQueue();
    }

    // The program on a settings file holding `settings`, in a 1440 x 900 window.
    void start(const Json& settings = Json::object()) {
        QDir support(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        // mkpath() also succeeds when the folder is already there, as it is after an earlier test.
        ASSERT_TRUE(support.mkpath("."));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before startup::main runs on it.
        std::ofstream(support.filePath("settings.json").toStdString()) << settings.dump();
        testsupport::waitForTask(startup::main(hub.appEnd(), window_));
        window_.resize(1440, 900);
        window_.show();
    }
    // The start to its end and the intro with the cross-fade after it.
    void pastSplash() {
        // The real work of the start is waited for first. The animations run on the manual clock
        // and move only when advance() is called, so the order fixes what is on screen afterwards.
        testsupport::waitForTask(finished(root()->startTask()));
        animations_.advance(2000ms);
    }

    // Null until startup::main has set the central widget. Apart from the destructor, the helpers
    // below use it unchecked, so a test calls start() first.
    OrvelaApp* root() const { return dynamic_cast<OrvelaApp*>(window_.centralWidget()); }
    AppController& controller() const { return root()->controller(); }
    StartGate* gate() const { return root()->findChild<StartGate*>(); }
    template <typename Screen>
    Screen* shown() const {
        // Null both while there is no gate, as during the splash, and when the gate shows a screen
        // of another type. One check against null therefore covers both.
        return gate() ? qobject_cast<Screen*>(gate()->current()) : nullptr;
    }
    QWidget* key(const char* name) const { return root()->findChild<QWidget*>(QString::fromLatin1(name)); }
    void click(const char* name) {
        QWidget* target = key(name);
        ASSERT_NE(target, nullptr) << name;
        // The place is in the widget's own coordinates, near its top left corner instead of the
        // centre that mouseClick() takes by default.
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(20, 20));
        QCoreApplication::processEvents();
    }
    // The setting is a string that itself holds JSON. None means that nothing was ever stored, and
    // an empty string means that the JSON has no startMode.
    std::optional<QString> storedStartMode() const {
        const std::optional<QString> text = SettingsStore::instance().getString("kiosk.settings");
        if (!text) return std::nullopt;
        return QString::fromStdString(Json::parse(text->toStdString()).value("startMode", ""));
    }

    // Declared before the window, so it is made first and destroyed last: no widget of the window
    // outlives the clock that drives its animations.
    ManualAnimations animations_;
    QMainWindow window_;
};

TEST_F(StartScreens, WithNoModeStoredTheSplashLeadsToThePickerWhoseEditorChoiceIsStoredAndShown) {
    start();
    auto* splash = root()->findChild<SplashView*>("splash");
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    // The gate is not merely hidden behind the splash; it does not exist until the start is
    // through.
    EXPECT_EQ(gate(), nullptr);

    pastSplash();
    ASSERT_NE(shown<ModePickerPage>(), nullptr);
    // findChild() also finds hidden widgets, so this shows that the splash has left the widget
    // tree.
    EXPECT_EQ(root()->findChild<SplashView*>(), nullptr);
    click("start-mode-editor");
    EXPECT_EQ(shown<ModePickerPage>()->selected(), "editor");
    EXPECT_EQ(storedStartMode(), std::nullopt) << "stored only by Continue";
    click("start-mode-continue");
    EXPECT_EQ(storedStartMode(), "editor");
    EXPECT_NE(shown<HomePage>(), nullptr);
}

TEST_F(StartScreens, AStoredEditorModeOpensStraightIntoTheStudio) {
    // The inner JSON is a raw string, because the setting's value is text and not a nested object.
    // storedStartMode() parses it the same way.
    start({{"kiosk.settings", R"({"startMode": "editor"})"}});
    pastSplash();
    EXPECT_NE(shown<HomePage>(), nullptr);
}

TEST_F(StartScreens, ContinueUntouchedStoresSelfboothWhosePageOpensTheStudioOverItself) {
    start();
    pastSplash();
    // No card was clicked, so what gets stored is the choice the picker opens with.
    click("start-mode-continue");
    EXPECT_EQ(storedStartMode(), "selfbooth");
    ASSERT_NE(shown<SelfboothStartPage>(), nullptr);
    // The start page is a screen inside the gate and not a route of its own, so the navigator is
    // still at its root.
    ASSERT_EQ(root()->navigator().currentName(), "/");

    // The studio is pushed as a route above the gate, which keeps the start page below. The pop
    // further down uncovers it again.
    click("start-open-editor");
    EXPECT_EQ(root()->navigator().currentName(), "editor");
    EXPECT_NE(qobject_cast<HomePage*>(root()->navigator().currentWidget()), nullptr);
    root()->navigator().pop();
    EXPECT_EQ(root()->navigator().currentName(), "/");
    EXPECT_NE(shown<SelfboothStartPage>(), nullptr) << "leaving the studio returns to the page";
}

TEST_F(StartScreens, TheGateNamesItsScreenForUsageAndTheRoutesReportTheirs) {
    // The homeScreen follows the gate even while a route covers it. The currentScreen follows the
    // route on top and equals homeScreen only at the root.
    Usage& usage = Usage::instance();
    start();
    pastSplash();
    EXPECT_EQ(usage.homeScreen, "mode_picker");
    EXPECT_EQ(usage.currentScreen, "mode_picker");
    controller().kiosk().update({.startMode = "selfbooth"});
    EXPECT_EQ(usage.homeScreen, "selfbooth_start");
    EXPECT_EQ(usage.currentScreen, "selfbooth_start");
    click("start-open-editor");
    EXPECT_EQ(usage.currentScreen, "editor");
    // The gate changes its screen underneath the open studio, so only homeScreen moves here. The
    // pop then makes the new root screen the current one.
    controller().kiosk().update({.startMode = "editor"});
    EXPECT_EQ(usage.homeScreen, "library");
    EXPECT_EQ(usage.currentScreen, "editor") << "the root is not the route shown";
    root()->navigator().pop();
    EXPECT_EQ(usage.currentScreen, "library");
}

TEST_F(StartScreens, AStartModeChangeSwapsTheScreenAndOnlyThen) {
    start();
    pastSplash();
    QWidget* picker = gate()->current();
    // An update that names no field still runs through the controller. The unchanged pointer shows
    // that the gate did not build its screen again.
    controller().kiosk().update({});
    EXPECT_EQ(gate()->current(), picker) << "the same mode keeps its screen and its state";

    controller().kiosk().update({.startMode = "selfbooth"});
    QWidget* page = gate()->current();
    EXPECT_NE(qobject_cast<SelfboothStartPage*>(page), nullptr);
    controller().kiosk().update({.startMode = "selfbooth"});
    EXPECT_EQ(gate()->current(), page);
    controller().kiosk().update({.startMode = "editor"});
    EXPECT_NE(shown<HomePage>(), nullptr);
}

TEST_F(StartScreens, ThePickerTextsFollowALanguageChangeAtOnce) {
    start({{"language", "en"}});
    pastSplash();
    // The same button is read before and after the language changes, so the page has to set new
    // texts on its widgets and not replace them.
    auto* go = qobject_cast<QPushButton*>(key("start-mode-continue"));
    ASSERT_NE(go, nullptr);
    // Reads the labels afresh at each call, so it gives the texts of the moment. Buttons are not
    // labels, which is why the Continue button is checked on its own.
    const auto texts = [this] {
        QStringList all;
        for (const QLabel* label : shown<ModePickerPage>()->findChildren<QLabel*>())
            if (!label->text().isEmpty()) all << label->text();
        return all;
    };
    EXPECT_EQ(go->text(), "Continue");
    EXPECT_TRUE(texts().contains("How do you use Orvela?"));
    EXPECT_TRUE(texts().contains("•  Staff leave the selfbooth with their PIN"));

    Language::instance().set(AppLanguage::vi);
    QCoreApplication::processEvents();
    EXPECT_EQ(go->text(), "Tiếp tục");
    EXPECT_TRUE(texts().contains("Bạn dùng Orvela như thế nào?"));
    EXPECT_TRUE(texts().contains("Chỉnh sửa ảnh"));
    EXPECT_TRUE(texts().contains("•  Nhân viên thoát chế độ tự chụp bằng mã PIN của mình"));
    EXPECT_FALSE(texts().contains("Continue"));

    Language::instance().set(AppLanguage::en);
    QCoreApplication::processEvents();
    EXPECT_EQ(go->text(), "Continue");
}

TEST_F(StartScreens, ThePickerInTheLightThemeThenInTheDarkOneAfterItsChange) {
    start({{"language", "en"}, {"appearance.mode", "light"}});
    pastSplash();
    EXPECT_TRUE(testsupport::matchesScreenshot(*root(), "app/ui/start/screenshots/mode_picker_light.png"));

    controller().appearance().setMode(ThemeMode::dark);
    // The steps add up to 80, 120 and 220 ms. The brightness flips between the first two, and the
    // picture is taken after the third, once the fade is over.
    animations_.advance(80ms);
    EXPECT_EQ(StudioTheme::of(root()).brightness, Brightness::light) << "the theme switches halfway";
    animations_.advance(40ms);
    EXPECT_EQ(StudioTheme::of(root()).brightness, Brightness::dark);
    animations_.advance(100ms);
    EXPECT_TRUE(testsupport::matchesScreenshot(*root(), "app/ui/start/screenshots/mode_picker_dark.png"));
}

TEST_F(StartScreens, TheCardsWrapBelowEachOtherOnANarrowPage) {
    start();
    pastSplash();
    const QWidget* selfbooth = key("start-mode-selfbooth");
    const QWidget* editor = key("start-mode-editor");
    // 832 is the narrowest page that keeps the cards in a row and 831 the widest that wraps them.
    // 1440 comes last to show that wrapped cards return to a row.
    for (const auto& [width, sideBySide] : {std::pair{832, true}, std::pair{831, false}, std::pair{1440, true}}) {
        window_.resize(width, 900);
        QCoreApplication::processEvents();
        EXPECT_EQ(selfbooth->y() == editor->y(), sideBySide) << width;
        EXPECT_EQ(selfbooth->x() < editor->x(), sideBySide) << width;
    }
}

}  // namespace
