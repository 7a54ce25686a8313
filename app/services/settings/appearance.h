#pragma once

#include <QObject>
#include <qcoro/qcorotask.h>

#include "app/services/settings/settings_store.h"

// How the interface is drawn: following the system, light or dark.
enum class ThemeMode { system, light, dark };

// The theme mode the user chose, kept under the setting "appearance.mode".
class Appearance : public QObject {
    Q_OBJECT
public:
    // The system's own look is the application palette at construction, before the
    // program's theme replaces it.
    explicit Appearance(QObject* parent = nullptr);

    ThemeMode mode() const { return mode_; }

    // Keeps `store`, takes the stored mode when it names one (else the current one stays),
    // then notifies.
    QCoro::Task<> load(SettingsStore& store = SettingsStore::instance());
    // A new mode is stored (once loaded) and notified.
    void setMode(ThemeMode mode);

    // Whether the interface is dark: `system` is dark when the system's window colour is
    // darker than its text colour.
    bool isDark() const;

signals:
    void changed();

private:
    ThemeMode mode_ = ThemeMode::system;
    SettingsStore* store_ = nullptr;
    bool systemIsDark_;
};
