/*
 * Tests two parts of the kiosk page that can run without its services: the canvas, which scales a
 * 1280 by 800 layout to the window, and the staff PIN dialog with its lock. The dialog is given
 * its lock and its schedulers from outside, so the fixture can put both on a manual clock and pass
 * waits of up to 15 minutes at once. The lock belongs to the fixture and not to a dialog, which is
 * how misses carry over from one dialog to the next.
 */
#include "app/kiosk/kiosk_page.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/kiosk/kiosk_canvas.h"
#include "app/kiosk/screens/kiosk_elements.h"
#include "app/kiosk/staff_pin_lock.h"
#include "app/l10n/tr.h"
#include "tests/app/support/manual_time.h"
#include "tests/app/support/print_qstring.h"
#include "tests/support/screenshot.h"

namespace {

using namespace std::chrono_literals;

// The scale is the smaller of width / 1280 and height / 800, and the box is the window divided by
// it. For 1920 by 1080 that is min(1.5, 1.35) = 1.35 and a box of about 1422 by 800, so one side
// keeps its reference length and the other can only grow. A window with an empty side gives scale
// 0 and an empty box, not a division by zero.
TEST(KioskCanvas, ScalesTheReferenceToTheWindow) {
    struct Case {
        QSizeF window;
        qreal scale;
        QSizeF box;
    };
    for (const Case& c : {Case{{1280, 800}, 1.0, {1280, 800}}, Case{{1920, 1080}, 1.35, {1920 / 1.35, 800}},
                          Case{{1080, 1920}, 0.84375, {1280, 1920 / 0.84375}}, Case{{640, 400}, 0.5, {1280, 800}},
                          Case{{0, 800}, 0, {}}, Case{{1280, 0}, 0, {}}}) {
        SCOPED_TRACE(testing::Message() << c.window.width() << " x " << c.window.height());
        EXPECT_DOUBLE_EQ(KioskCanvas::scaleFor(c.window), c.scale);
        EXPECT_NEAR(KioskCanvas::boxFor(c.window).width(), c.box.width(), 1e-9);
        EXPECT_NEAR(KioskCanvas::boxFor(c.window).height(), c.box.height(), 1e-9);
    }
}

TEST(KioskCanvas, ContentIsLaidOutAtTheBoxAndTakesPresses) {
    auto* content = new QWidget;
    auto* button = new QPushButton(QStringLiteral("Press"), content);
    // The button fills the bottom right corner of the reference, with its centre at (1230, 750),
    // far enough from the origin for a wrong scale to miss it.
    button->setGeometry(1180, 700, 100, 100);
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
    KioskCanvas canvas(content);
    canvas.resize(1920, 1080);
    canvas.show();
    // 1920 / 1.35 is about 1422.2 and widget widths are whole numbers, hence the tolerance.
    EXPECT_NEAR(content->width(), 1422, 1);
    EXPECT_EQ(content->height(), 800);
    // The button's centre on the window, through the scale.
    const QPoint centre = canvas.mapFromScene(QPointF(1230, 750) * 1.35);
    // A graphics view takes mouse events on its viewport, so the click goes there and not to the
    // canvas itself.
    QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(pressed, 1);
}

// The dialog on the test's clock, and its keys pressed by name.
class StaffPinTest : public testing::Test {
protected:
    StaffPinTest() { l10n::setVietnamese(false); }

    // Each dialog shares the fixture's lock and runs its timers on the fixture's clock. open()
    // returns at once, where exec() would block the test.
    std::unique_ptr<StaffPinDialog> dialog(const QString& pin) {
        auto made = std::make_unique<StaffPinDialog>(pin, nullptr, &lock, [this] { return time.makeScheduler(); });
        made->open();
        return made;
    }
    static void press(StaffPinDialog& dialog, const QString& keys) {
        for (const QChar key : keys) {
            const QString name = key == 'C' ? QStringLiteral("clear")
                                 : key == '<' ? QStringLiteral("back")
                                              : QStringLiteral("pin-") + key;
            auto* button = dialog.findChild<QPushButton*>(name);
            ASSERT_TRUE(button) << qPrintable(name);
            button->click();
        }
    }
    static QString note(const StaffPinDialog& dialog) {
        return dialog.findChild<QLabel*>(QStringLiteral("staff-pin-note"))->text();
    }
    static int dots(const StaffPinDialog& dialog) { return dialog.findChild<PinDots*>()->filled(); }
    static bool padOn(const StaffPinDialog& dialog) { return dialog.findChild<PinPad*>()->isEnabled(); }

    // Must stay above lock, which takes its clock from it: members are built in the order of their
    // declaration.
    ManualTime time;
    StaffPinLock lock{time.steady()};
};

TEST_F(StaffPinTest, EntryRules) {
    struct Case {
        const char* name;
        const char* pin;
        const char* keys;  // digits, C for "Clear", < for back
        int dots;
        const char* note;
        bool open;
    };
    const Case cases[] = {
        {"a wrong PIN clears the dots and shows the note", "5827", "1234", 0, "Wrong PIN", true},
        {"Clear leaves the note", "5827", "1234C", 0, "Wrong PIN", true},
        {"back leaves the note", "5827", "1234<", 0, "Wrong PIN", true},
        {"the next digit hides it", "5827", "12349", 1, "", true},
        {"back with nothing typed does nothing", "5827", "<", 0, "", true},
        {"back removes the last digit", "5827", "58<", 1, "", true},
        {"six digits are checked only at the sixth", "135790", "13579", 5, "", true},
        {"a sixth wrong digit", "135790", "135791", 0, "Wrong PIN", true},
        {"the right PIN", "5827", "5827", 4, "", false},
        {"the right PIN after a miss", "5827", "00005827", 4, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one lock and miss six times between them. Without this reset the fifth
        // miss in a row could lock the pad and replace the "Wrong PIN" note.
        lock.pass();
        auto shown = dialog(QString::fromLatin1(c.pin));
        // The row of dots gives away the PIN's length: four for 5827, six for 135790.
        EXPECT_EQ(shown->findChild<PinDots*>()->dots(), int(qstrlen(c.pin)));
        press(*shown, QString::fromLatin1(c.keys));
        if (c.open) EXPECT_EQ(dots(*shown), c.dots);
        EXPECT_EQ(note(*shown), QString::fromLatin1(c.note));
        EXPECT_EQ(shown->isVisible(), c.open);
        EXPECT_EQ(shown->outcome(), c.open ? std::nullopt : std::optional<bool>(true));
    }
}

// The outcome has three states: true for the right PIN, false for the close button, and no value
// while the dialog is undecided or after reject().
TEST_F(StaffPinTest, OutcomeOfEachWayOut) {
    auto closed = dialog(QStringLiteral("5827"));
    closed->findChild<QAbstractButton*>(QStringLiteral("staff-pin-close"))->click();
    EXPECT_EQ(closed->outcome(), std::optional<bool>(false));
    EXPECT_EQ(closed->findChild<QAbstractButton*>(QStringLiteral("staff-pin-close"))->toolTip(), "Close");

    auto dismissed = dialog(QStringLiteral("5827"));
    dismissed->reject();
    EXPECT_EQ(dismissed->outcome(), std::nullopt);
}

TEST_F(StaffPinTest, FiveMissesLockThePadForThirtySecondsThenDoubling) {
    auto shown = dialog(QStringLiteral("5827"));
    // Four misses cost nothing; the fifth, below, starts the first wait.
    for (int miss = 1; miss <= 4; ++miss) press(*shown, QStringLiteral("1111"));
    EXPECT_TRUE(padOn(*shown));
    press(*shown, QStringLiteral("1111"));
    EXPECT_FALSE(padOn(*shown));
    EXPECT_EQ(note(*shown), "Too many tries. Wait 00:30.");

    // The countdown moves with the clock and the pad comes back when it runs out.
    time.advance(10s);
    EXPECT_EQ(note(*shown), "Too many tries. Wait 00:20.");
    time.advance(20s);
    EXPECT_TRUE(padOn(*shown));
    // When the wait runs out, the note of the last miss comes back and stays until the next digit.
    EXPECT_EQ(note(*shown), "Wrong PIN");

    struct Miss {
        std::chrono::milliseconds wait;
        const char* shown;
    };
    // Once a wait has run out, a single miss locks the pad again for twice as long: 60, 120, 240,
    // then 480 seconds. The next would be 960, but the wait stops growing at 15 minutes, which is
    // 900, so the last two rows are alike.
    for (const Miss& miss : {Miss{60s, "01:00"}, Miss{120s, "02:00"}, Miss{240s, "04:00"}, Miss{480s, "08:00"},
                             Miss{15min, "15:00"}, Miss{15min, "15:00"}}) {
        press(*shown, QStringLiteral("2222"));
        EXPECT_EQ(note(*shown), QStringLiteral("Too many tries. Wait %1.").arg(QLatin1String(miss.shown)));
        // One millisecond short the pad is still locked, and on the exact end it is free.
        time.advance(miss.wait - 1ms);
        EXPECT_FALSE(padOn(*shown)) << miss.shown;
        time.advance(1ms);
        EXPECT_TRUE(padOn(*shown)) << miss.shown;
    }
}

TEST_F(StaffPinTest, LockOutlivesTheDialogAndTheRightPinLiftsIt) {
    {
        // The inner block destroys this dialog, so what the next one knows of the misses can come
        // only from the lock.
        auto first = dialog(QStringLiteral("5827"));
        for (int miss = 0; miss < StaffPinLock::freeMisses; ++miss) press(*first, QStringLiteral("1111"));
        EXPECT_FALSE(padOn(*first));
    }
    auto again = dialog(QStringLiteral("5827"));
    EXPECT_FALSE(padOn(*again));
    EXPECT_EQ(note(*again), "Too many tries. Wait 00:30.");
    // Digits typed while locked go nowhere, though the keyboard can still reach the buttons.
    press(*again, QStringLiteral("5827"));
    EXPECT_EQ(again->outcome(), std::nullopt);
    time.advance(30s);
    press(*again, QStringLiteral("5827"));
    EXPECT_EQ(again->outcome(), std::optional<bool>(true));

    // Forgiven: five more misses before the next lock, and that one is 30 s again.
    auto next = dialog(QStringLiteral("5827"));
    // Starts at 1, so this makes one miss fewer than the lock needs.
    for (int miss = 1; miss < StaffPinLock::freeMisses; ++miss) press(*next, QStringLiteral("1111"));
    EXPECT_TRUE(padOn(*next));
    press(*next, QStringLiteral("1111"));
    EXPECT_EQ(note(*next), "Too many tries. Wait 00:30.");
}

TEST_F(StaffPinTest, LockedNoteInVietnamese) {
    l10n::setVietnamese(true);
    // Missed on the lock directly, so the dialog is already locked when it opens.
    for (int miss = 0; miss < StaffPinLock::freeMisses; ++miss) lock.miss();
    auto shown = dialog(QStringLiteral("5827"));
    EXPECT_EQ(note(*shown), l10n::inVietnamese(QStringLiteral("Too many tries. Wait {time}.")).replace("{time}", "00:30"));
    // A text without a translation could come back in English and satisfy the check above, so the
    // English note is ruled out.
    EXPECT_NE(note(*shown), "Too many tries. Wait 00:30.");
}

// misses are put on the lock before the dialog opens, and keys are pressed after it.
struct PinPicture {
    const char* name;
    bool vietnamese;
    const char* keys;
    int misses;
};

class StaffPinPicture : public StaffPinTest, public testing::WithParamInterface<PinPicture> {};

TEST_P(StaffPinPicture, TheDialog) {
    const PinPicture& picture = GetParam();
    testsupport::pinScreenshotFonts();
    // Replaces the English set by the fixture's constructor, and must come before the dialog
    // builds its texts.
    l10n::setVietnamese(picture.vietnamese);
    for (int miss = 0; miss < picture.misses; ++miss) lock.miss();
    auto shown = dialog(QStringLiteral("5827"));
    press(*shown, QString::fromLatin1(picture.keys));
    QApplication::processEvents();
    EXPECT_TRUE(testsupport::matchesScreenshot(
        *shown, QStringLiteral("app/kiosk/screenshots/staff_pin_%1.png").arg(QLatin1String(picture.name))));
}

// The manual clock stands still, so the locked pictures show the full 00:30 on each run.
INSTANTIATE_TEST_SUITE_P(Pictures, StaffPinPicture,
                         testing::Values(PinPicture{"typing_en", false, "58", 0}, PinPicture{"typing_vi", true, "58", 0},
                                         PinPicture{"wrong_en", false, "1111", 0}, PinPicture{"wrong_vi", true, "1111", 0},
                                         PinPicture{"locked_en", false, "", StaffPinLock::freeMisses},
                                         PinPicture{"locked_vi", true, "", StaffPinLock::freeMisses}),
                         [](const testing::TestParamInfo<PinPicture>& info) { return std::string(info.param.name); });

}  // namespace
