#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// What the screens and services report usage through: the program's one `Usage`.
class Analytics {
public:
    // Nothing to wait for: reporting starts with the first event.
    static QCoro::Task<> init();
    static void screenView(const QString& name);
    static void tap(const QString& label);
    // Tracks `key` at `value`; none ends its tracking.
    static void state(const QString& key, const std::optional<QString>& value);
    // The name reported for the root route.
    static void setHomeScreen(const QString& name);
    static QString homeScreen();
};
