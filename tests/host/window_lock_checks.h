#pragma once

#include <QRect>
#include <QScreen>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

#include "host/host_window.h"

// What a locked window and one given back look like. Window-system changes arrive as
// events: each check waits for what it reads.
namespace host::lockchecks {

inline std::string text(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

inline void expectState(const HostWindow& window, Qt::WindowStates state) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.windowState() == state; })) << window.windowState().toInt();
}

inline void expectLocked(const HostWindow& window) {
    EXPECT_TRUE(window.isKiosk());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    expectState(window, Qt::WindowFullScreen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.geometry() == window.screen()->geometry(); }))
        << "the whole monitor, panels included";
    EXPECT_TRUE(window.isVisible());
}

// With the flags and place the window had before it was locked.
inline void expectUnlocked(const HostWindow& window, Qt::WindowFlags flags, const QRect& place) {
    EXPECT_FALSE(window.isKiosk());
    EXPECT_EQ(window.windowFlags(), flags);
    expectState(window, Qt::WindowNoState);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.geometry() == place; })) << text(window.geometry());
    EXPECT_TRUE(window.isVisible());
}

}  // namespace host::lockchecks
