#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/services/settings/settings_store.h"

// The kiosk's settings, kept in the settings as the JSON text of one object under
// "kiosk.settings". For now: how the program opens (`startMode`). `changed` follows every
// load and every update.
class KioskSettings : public QObject {
    Q_OBJECT
public:
    static constexpr const char* selfbooth = "selfbooth";
    static constexpr const char* editor = "editor";

    // For `update`: the fields given change, the others keep their values.
    struct Changes {
        std::optional<QString> startMode = std::nullopt;
    };

    explicit KioskSettings(QObject* parent = nullptr);

    // selfbooth, editor, or empty while no choice was made.
    const QString& startMode() const { return startMode_; }

    // Keeps `store` and reads what it holds; a stored value that cannot be read leaves the
    // default. Updates are written from then on.
    QCoro::Task<> load(SettingsStore& store = SettingsStore::instance());
    // A start mode other than selfbooth or editor is ignored. Saved once loaded; notified
    // in any case.
    void update(const Changes& changes);

signals:
    void changed();

private:
    void _save();

    SettingsStore* store_ = nullptr;
    QString startMode_;
};
