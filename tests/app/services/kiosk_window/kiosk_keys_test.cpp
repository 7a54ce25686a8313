// The staff's keys on real widgets, pressed through the window system as a keyboard would.
#include "app/services/kiosk_window/kiosk_keys.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <map>
#include <memory>

#include "app/ui/navigator.h"

namespace {

// Counts the key presses that reach the widget it watches.
class PressesSeen : public QObject {
public:
    explicit PressesSeen(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Control && key != Qt::Key_Shift) ++count;
        }
        return false;
    }
};

// The kiosk page in a window's navigator: a button and one of each text field, wrapped in
// the staff's bindings, each binding noting its name when it runs.
class KioskKeysTest : public testing::Test {
protected:
    void SetUp() override {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        for (QWidget* widget : std::initializer_list<QWidget*>{button, line, text, plain, spin}) layout->addWidget(widget);
        const auto note = [this](const char* name) { return [this, name] { ran.push_back(name); }; };
        keys = new KioskKeys({{QKeyCombination(Qt::Key_Escape), note("staff")},
                              {QKeyCombination(Qt::ControlModifier, Qt::Key_Return), note("menu")},
                              {QKeyCombination(Qt::ControlModifier, Qt::Key_Return), note("second")},
                              {QKeyCombination(Qt::Key_F2), note("f2")}},
                             content, [this] { return navigator->currentWidget(); });
        navigator = new Navigator(QStringLiteral("kiosk"), keys, &window);
        (new QVBoxLayout(&window))->addWidget(navigator);
        window.resize(480, 480);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        focus(button);
    }

    void focus(QWidget* widget) {
        widget->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == widget; }));
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }

    QWidget window;
    QPushButton* button = new QPushButton("Start");
    QLineEdit* line = new QLineEdit;
    QTextEdit* text = new QTextEdit;
    QPlainTextEdit* plain = new QPlainTextEdit;
    QSpinBox* spin = new QSpinBox;
    KioskKeys* keys = nullptr;
    Navigator* navigator = nullptr;
    std::vector<std::string> ran;
};

TEST_F(KioskKeysTest, TheFirstBindingOfTheKeyAndItsExactModifiersRunsAndTheKeyStops) {
    struct Row {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* runs;  // none: the key goes on to the button
    };
    const std::vector<Row> rows = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier, "staff"},
        {"Control+Enter, first of two", Qt::Key_Return, Qt::ControlModifier, "menu"},
        {"a key without modifiers", Qt::Key_F2, Qt::NoModifier, "f2"},
        {"Enter without Control", Qt::Key_Return, Qt::NoModifier, nullptr},
        {"Control+Shift+Enter", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, nullptr},
        {"Control+Escape", Qt::Key_Escape, Qt::ControlModifier, nullptr},
        {"an unbound key", Qt::Key_A, Qt::NoModifier, nullptr},
    };
    for (const Row& row : rows) {
        ran.clear();
        PressesSeen seen(button);
        press(row.key, row.modifiers);
        EXPECT_EQ(ran, row.runs ? std::vector<std::string>{row.runs} : std::vector<std::string>{}) << row.what;
        EXPECT_EQ(seen.count, row.runs ? 0 : 1) << row.what;
    }
}

TEST_F(KioskKeysTest, InATextFieldOnlyEscapeActsAndTheOtherKeysReachTheField) {
    for (QWidget* field : std::initializer_list<QWidget*>{line, text, plain, spin}) {
        const std::string name = field->metaObject()->className();
        focus(field);
        PressesSeen seen(field);
        ran.clear();
        press(Qt::Key_Return, Qt::ControlModifier);
        press(Qt::Key_F2);
        EXPECT_TRUE(ran.empty()) << name;
        EXPECT_EQ(seen.count, 2) << name;
        press(Qt::Key_Escape);
        EXPECT_EQ(ran, std::vector<std::string>{"staff"}) << name;
        EXPECT_EQ(seen.count, 2) << name << ": Escape went no further";
    }
}

TEST_F(KioskKeysTest, HoldingEscapeRunsTheActionOnce) {
    QTest::keyPress(window.windowHandle(), Qt::Key_Escape);
    for (int repeat = 0; repeat < 5; ++repeat)
        qt_handleKeyEvent(window.windowHandle(), QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QTest::keyRelease(window.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(ran, std::vector<std::string>{"staff"});
}

TEST_F(KioskKeysTest, ADialogOverThePageGetsEscape) {
    auto* dialog = new QDialog(&window);
    bool rejected = false;
    QObject::connect(dialog, &QDialog::rejected, [&] { rejected = true; });
    navigator->showPopup(QStringLiteral("staff_menu"), dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(rejected);
    EXPECT_TRUE(ran.empty());

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    press(Qt::Key_Escape);
    EXPECT_EQ(ran, std::vector<std::string>{"staff"}) << "the page on top again";
}

TEST_F(KioskKeysTest, APagePushedOverTheKioskPageKeepsItsKeys) {
    auto* over = new QLineEdit;
    navigator->push(QStringLiteral("help"), over);
    focus(over);
    PressesSeen seen(over);
    press(Qt::Key_F2);
    press(Qt::Key_Escape);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(seen.count, 2);

    navigator->pop();
    focus(button);
    press(Qt::Key_F2);
    EXPECT_EQ(ran, std::vector<std::string>{"f2"});
}

TEST_F(KioskKeysTest, AnotherWindowsKeysAreNotThePages) {
    QLineEdit other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    PressesSeen seen(&other);
    QTest::keyClick(other.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(seen.count, 1);
}

}  // namespace
