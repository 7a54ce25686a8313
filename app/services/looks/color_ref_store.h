#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <vector>

#include "app/services/looks/color_ref.h"
#include "app/services/settings/settings_store.h"
#include "app/services/looks/user_item_ids.h"

// The user's own colour references, kept in the settings under "colorRefs.mine" (the
// built-in ones are ColorRef::builtIn and are never stored).
class ColorRefStore : public QObject {
    Q_OBJECT
public:
    explicit ColorRefStore(UserItemIds::MicrosecondClock clock = &UserItemIds::systemMicroseconds,
                           QObject* parent = nullptr);

    // Keeps `store` and reads the user's references from it; every later change is written
    // at once. Stored references that cannot be read leave the list empty (they never stop
    // the start) and are kept aside under "colorRefs.mine.broken".
    QCoro::Task<> load(SettingsStore& store = SettingsStore::instance());

    // In the order they were added.
    const std::vector<ColorRef>& userRefs() const { return userRefs_; }

    // Adds a reference of the user's with id "mine-" and the present microsecond (later when
    // that id is taken).
    ColorRef add(const QString& name, const std::vector<double>& stats);
    // Removes every reference of the user's with that id.
    void remove(const QString& id);

signals:
    void changed();

private:
    void _save();

    UserItemIds ids_;
    SettingsStore* store_ = nullptr;
    std::vector<ColorRef> userRefs_;
};
