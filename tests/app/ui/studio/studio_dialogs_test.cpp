// The studio's shortcuts and help dialogs: their routes, their Close, and how they look in
// both languages.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "app/l10n/tr.h"
#include "app/ui/navigator.h"
#include "app/ui/studio/studio_dialogs.h"
#include "app/ui/theme/studio_theme.h"
#include "screenshot.h"

namespace {

// Opens the shortcuts and help dialogs over a small themed screen, closes them through their own
// button and compares them with reference pictures. The fixture builds the window, with a
// Navigator on top or without one, and hands the screen to the dialog's show function. That
// function returns nothing, so the dialog is looked up again among the application's top-level
// widgets by its object name. The picture cases take the same path, with the language set first.
struct Dialog {
    // The dialog's object name; with "-close" added, that of its close button:
    // "help-dialog-close".
    const char* key;
    void (*show)(QWidget* parent);
};

constexpr Dialog kShortcuts{"shortcuts-dialog", showShortcutsDialog};
constexpr Dialog kHelp{"help-dialog", showHelpDialog};

class StudioDialogsTest : public ::testing::Test {
protected:
    StudioDialogsTest() {
        testsupport::pinScreenshotFonts();
        l10n::setVietnamese(false);
    }
    // Runs before the window member is destroyed, so a dialog left open by a failed assertion goes
    // while its parent still lives.
    ~StudioDialogsTest() override {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(top)) delete top;
    }

    // A themed screen, held by a navigator unless `routed` is false.
    QWidget* showScreen(bool routed = true) {
        auto* screen = new QWidget;
        if (routed) {
            window = std::make_unique<Navigator>("home", screen);
        } else {
            // The screen is itself the top-level window here, so `screen->window()` gives the
            // screen.
            window.reset(screen);
        }
        StudioTheme::install(window.get(), buildTheme(Brightness::light, false));
        window->resize(900, 700);
        window->show();
        QApplication::processEvents();
        return screen;
    }

    // A closed dialog can keep its name until it is deleted, so only a visible one counts.
    static QDialog* shown(const char* key) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QDialog*>(top); found && found->objectName() == key && found->isVisible())
                return found;
        return nullptr;
    }

    std::unique_ptr<QWidget> window;
};

TEST_F(StudioDialogsTest, EachDialogIsARouteOfTheNavigatorUntilClosed) {
    for (const Dialog& dialog : {kShortcuts, kHelp}) {
        QWidget* screen = showScreen();
        auto& navigator = static_cast<Navigator&>(*window);
        dialog.show(screen);
        // The QPointer turns null when the dialog is deleted, which the last check waits for; a
        // plain pointer would dangle.
        QPointer<QDialog> open = shown(dialog.key);
        ASSERT_TRUE(open) << dialog.key;
        EXPECT_TRUE(open->isModal());
        // The home route and the dialog's; closing leaves home alone.
        EXPECT_EQ(navigator.routes().size(), 2u) << dialog.key;
        open->findChild<QPushButton*>(QString(dialog.key) + "-close")->click();
        EXPECT_EQ(navigator.routes().size(), 1u) << dialog.key;
        EXPECT_TRUE(QTest::qWaitFor([&] { return open.isNull(); })) << dialog.key << " is not deleted";
    }
}

TEST_F(StudioDialogsTest, WithoutANavigatorEachDialogStillOpensAndCloses) {
    for (const Dialog& dialog : {kShortcuts, kHelp}) {
        QWidget* screen = showScreen(false);
        dialog.show(screen);
        QPointer<QDialog> open = shown(dialog.key);
        ASSERT_TRUE(open) << dialog.key;
        EXPECT_EQ(open->parentWidget(), screen->window());
        open->findChild<QPushButton*>(QString(dialog.key) + "-close")->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return open.isNull(); })) << dialog.key << " is not deleted";
    }
}

struct DialogLook {
    const char* name;
    Dialog dialog;
    bool vietnamese;
    const char* reference;
};

// GoogleTest finds this by argument lookup and names a failing case by it instead of dumping the
// struct's bytes.
void PrintTo(const DialogLook& look, std::ostream* out) { *out << look.name; }

class StudioDialogLook : public StudioDialogsTest, public ::testing::WithParamInterface<DialogLook> {};

TEST_P(StudioDialogLook, MatchesItsPicture) {
    // Overrides the English set by the fixture's constructor, and must come before the dialog is
    // built.
    l10n::setVietnamese(GetParam().vietnamese);
    QWidget* screen = showScreen();
    GetParam().dialog.show(screen);
    QDialog* open = shown(GetParam().dialog.key);
    ASSERT_TRUE(open);
    QApplication::processEvents();
    EXPECT_TRUE(testsupport::matchesScreenshot(*open, QString("app/ui/studio/screenshots/") + GetParam().reference));
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, StudioDialogLook,
    ::testing::Values(DialogLook{"ShortcutsInEnglish", kShortcuts, false, "shortcuts_dialog.png"},
                      DialogLook{"ShortcutsInVietnamese", kShortcuts, true, "shortcuts_dialog_vi.png"},
                      DialogLook{"HelpInEnglish", kHelp, false, "help_dialog.png"},
                      DialogLook{"HelpInVietnamese", kHelp, true, "help_dialog_vi.png"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
