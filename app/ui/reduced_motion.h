#pragma once

#include <QObject>
#include <chrono>
#include <functional>

// Whether the desktop asks programs to leave animations out. Qt has no flag for it on Linux:
// GNOME's "enable-animations" (org.gnome.desktop.interface) is read through the desktop
// portal's Settings interface on the session bus.
//
// Asked asynchronously: `whenReduced` runs (on the UI thread, while `context` lives) only when
// the desktop answered within `timeout` that animations are off. No session bus, no portal,
// an error or no answer in time all mean animations stay on, and nothing runs.
using ReducedMotionQuery = std::function<void(QObject* context, std::function<void()> whenReduced)>;

void askReducedMotionWithin(std::chrono::milliseconds timeout, QObject* context, std::function<void()> whenReduced);

// Within half a second: a portal that answers at all answers well within it.
inline void askReducedMotion(QObject* context, std::function<void()> whenReduced) {
    askReducedMotionWithin(std::chrono::milliseconds(500), context, std::move(whenReduced));
}
