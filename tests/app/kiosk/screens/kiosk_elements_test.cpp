/*
 * Checks the portrait rule and the clock's text as plain functions, and the PIN pad and its dots
 * as widgets without a window. The pad's three calls all write to one list in PadPresses, so a
 * single comparison shows which keys fired and in what order. Those calls point back at the
 * PadPresses object, which is therefore declared before the pad and outlives it.
 */
#include "app/kiosk/screens/kiosk_elements.h"

#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/l10n/tr.h"
#include "tests/app/support/print_qstring.h"

namespace {

using namespace std::chrono_literals;

TEST(KioskElements, PortraitOnlyWhenTallerThanATenthMoreThanWide) {
    struct Case {
        QSizeF size;
        bool portrait;
    };
    // 1280 x 1.1 is 1408, and that height still counts as landscape: the limit itself is left out.
    for (const Case& c : {Case{{1280, 1408}, false}, Case{{1280, 1409}, true}, Case{{800, 800}, false},
                          Case{{1920, 1080}, false}, Case{{1080, 1920}, true}}) {
        EXPECT_EQ(kioskPortrait(c.size), c.portrait) << c.size.width() << " x " << c.size.height();
    }
}

TEST(KioskElements, ClockWritesMinutesAndSecondsNeverHours) {
    struct Case {
        std::chrono::milliseconds duration;
        const char* shown;
    };
    // Parts of a second are cut off, not rounded: 59.9 s reads 00:59. Minutes run on past 59, and
    // a negative time reads as zero.
    for (const Case& c : {Case{0ms, "00:00"}, Case{59'900ms, "00:59"}, Case{1h + 2min + 3s, "62:03"},
                          Case{100min + 5s, "100:05"}, Case{-5s, "00:00"}}) {
        EXPECT_EQ(kioskClock(c.duration), QString::fromLatin1(c.shown)) << c.duration.count() << " ms";
    }
}

struct PadPresses {
    QStringList seen;
    PinPad::Calls calls() {
        return {.digit = [this](const QString& digit) { seen << digit; },
                .clear = [this] { seen << QStringLiteral("clear"); },
                .back = [this] { seen << QStringLiteral("back"); }};
    }
};

TEST(KioskElements, PinPadKeysCallTheirCallsInGridOrder) {
    l10n::setVietnamese(false);
    PadPresses presses;
    PinPad pad(presses.calls(), 64);
    const QStringList names = {"pin-1", "pin-2", "pin-3", "pin-4", "pin-5", "pin-6",
                               "pin-7", "pin-8", "pin-9", "clear", "pin-0", "back"};
    for (const QString& name : names) {
        auto* key = pad.findChild<QPushButton*>(name);
        ASSERT_TRUE(key) << qPrintable(name);
        EXPECT_EQ(key->focusPolicy(), Qt::TabFocus) << qPrintable(name);
        EXPECT_FALSE(key->accessibleName().isEmpty()) << qPrintable(name);
        key->click();
    }
    EXPECT_EQ(presses.seen, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "clear", "0", "back"}));
    EXPECT_EQ(pad.findChild<QPushButton*>("clear")->text(), "Clear");
}

TEST(KioskElements, DisabledPinPadIgnoresEveryKey) {
    PadPresses presses;
    PinPad pad(presses.calls(), 64);
    pad.setEnabled(false);
    // Disabling the pad disables its child buttons, and click() on a disabled button does nothing.
    for (auto* key : pad.findChildren<QPushButton*>()) key->click();
    EXPECT_TRUE(presses.seen.isEmpty()) << presses.seen.join(' ').toStdString();
}

TEST(KioskElements, PinDotsFillNoMoreThanTheyHave) {
    PinDots dots(6);
    EXPECT_EQ(dots.filled(), 0);
    dots.setFilled(6);
    EXPECT_EQ(dots.filled(), 6);
    dots.setFilled(9);
    EXPECT_EQ(dots.filled(), 6);
    // Six dots of 22 and the five gaps of 14 between them: 132 + 70 = 202 wide.
    EXPECT_EQ(dots.sizeHint(), QSize(6 * 22 + 5 * 14, 22));
}

}  // namespace
