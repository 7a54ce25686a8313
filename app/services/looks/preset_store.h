#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "app/models/adjustments.h"
#include "app/services/looks/look_import.h"
#include "app/services/looks/preset.h"
#include "app/services/settings/settings_store.h"
#include "app/services/looks/user_item_ids.h"

// The looks the program offers: the user's own (kept in the settings under "presets.mine")
// followed by the built-in ones, and the look that new camera shots receive automatically.
class PresetStore : public QObject {
    Q_OBJECT
public:
    // New looks are named after the microsecond they were made in.
    explicit PresetStore(UserItemIds::MicrosecondClock clock = &UserItemIds::systemMicroseconds,
                         QObject* parent = nullptr);

    // Keeps `store` and reads the user's looks and the auto-apply settings from it; every
    // later change is written at once. Stored looks that cannot be read leave the user's
    // list empty and are kept aside under "presets.mine.broken".
    QCoro::Task<> load(SettingsStore& store = SettingsStore::instance());

    std::vector<Preset> userLooks() const { return userLooks_; }
    // The user's looks in their order, then the built-in ones.
    std::vector<Preset> all() const;
    // `mine` first when the user has looks, then each other category that has a look.
    std::vector<PresetCategory> categories() const;
    // The first look with that id, the user's before the built-in ones.
    std::optional<Preset> byId(const std::optional<QString>& id) const;

    // Adds a look of the user's, named "mine-" and the present microsecond.
    Preset create(const QString& name, const Adjustments& adjustments);
    // Removes every look of the user's with that id; auto-apply of that id is switched off.
    void remove(const QString& id);
    // Unset arguments keep their current values.
    void setAuto(bool enabled, std::optional<double> intensity = std::nullopt,
                 std::optional<QString> lookId = std::nullopt);

    const std::optional<QString>& autoLookId() const { return autoLookId_; }
    double autoIntensity() const { return autoIntensity_; }
    bool autoEnabled() const { return autoEnabled_; }
    std::optional<Preset> autoLook() const { return byId(autoLookId_); }
    // The auto-apply look's recipe at the auto-apply strength, when auto-apply is in force.
    std::optional<Adjustments> autoAdjustments() const;

    // Writes every user look and the look files they use into one presets file at `path`;
    // answers the number of looks written. A look file that cannot be read, or a presets
    // file that cannot be written, fails the export.
    QCoro::Task<int> exportMine(QString path);
    // Adds the looks of the presets file at `path` to the user's, with fresh ids and their
    // look files copied into the looks folder; answers how many. A file that does not read
    // whole, or a look file that cannot be written, adds nothing and leaves no file behind.
    QCoro::Task<int> importFrom(QString path);
    // Turns each Lightroom preset (XMP, DNG, .lrtemplate) or .cube file into a look of the
    // user's whose colour lives in a new look file. A file that fails is logged and listed in
    // `failed`; the others go on. Throws only when the looks folder cannot be made.
    QCoro::Task<LookImport> importLightroom(QStringList paths);
    // The folder "looks" of the application's support folder, made when missing.
    QCoro::Task<std::filesystem::path> _looksDir();

signals:
    void changed();

private:
    void _save();
    void _append(const std::vector<Preset>& looks);

    UserItemIds ids_;
    SettingsStore* store_ = nullptr;
    std::vector<Preset> userLooks_;
    std::optional<QString> autoLookId_;
    double autoIntensity_ = 1.0;
    bool autoEnabled_ = false;
};
