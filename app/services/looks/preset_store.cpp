/*
 * Keeps the user's looks and the auto-apply choice in memory, joins them with the built-in looks
 * for queries, and writes them back to the settings. load must run first for changes to be stored.
 * Each change then goes through _save, which writes all four settings and emits changed.
 * Auto-apply holds an id rather than a look, so it is looked up anew whenever it is needed.
 */
#include "app/services/looks/preset_store.h"

#include <algorithm>

#include "app/services/looks/built_in_looks.h"
#include "app/services/looks/user_list_setting.h"

namespace {

const QString kUserLooksKey = QStringLiteral("presets.mine");
const QString kAutoLookKey = QStringLiteral("autoApply.look");
const QString kAutoIntensityKey = QStringLiteral("autoApply.intensity");
const QString kAutoEnabledKey = QStringLiteral("autoApply.enabled");

}  // namespace

PresetStore::PresetStore(UserItemIds::MicrosecondClock clock, QObject* parent)
    : QObject(parent), ids_(std::move(clock)) {}

QCoro::Task<> PresetStore::load(SettingsStore& store) {
    store_ = &store;
    userLooks_ = readUserList<Preset>(store, kUserLooksKey, "[looks] cannot read the stored looks:");
    autoLookId_ = store.getString(kAutoLookKey);
    // Without stored values auto-apply is off and its strength is full.
    autoIntensity_ = store.getDouble(kAutoIntensityKey).value_or(1.0);
    autoEnabled_ = store.getBool(kAutoEnabledKey).value_or(false);
    // Emitted last, so that listeners find the looks and the auto-apply values already read.
    emit changed();
    co_return;
}

std::vector<Preset> PresetStore::all() const {
    std::vector<Preset> looks = userLooks_;
    const std::vector<Preset>& builtIn = builtInLooks();
    looks.insert(looks.end(), builtIn.begin(), builtIn.end());
    return looks;
}

std::vector<PresetCategory> PresetStore::categories() const {
    const auto holds = [](const std::vector<Preset>& looks, PresetCategory category) {
        return std::any_of(looks.begin(), looks.end(),
                           [category](const Preset& look) { return look.category() == category; });
    };
    std::vector<PresetCategory> categories;
    if (!userLooks_.empty()) categories.push_back(PresetCategory::mine);
    for (const PresetCategory category : kPresetCategories) {
        // `mine` stands last in kPresetCategories but was already put first, so it is passed over
        // here.
        if (category == PresetCategory::mine) continue;
        // The user's looks count too, because a stored look may carry any category, not just
        // `mine`.
        if (holds(userLooks_, category) || holds(builtInLooks(), category)) categories.push_back(category);
    }
    return categories;
}

std::optional<Preset> PresetStore::byId(const std::optional<QString>& id) const {
    // Accepting an unset id lets autoLook pass autoLookId_ on as it is.
    if (!id) return std::nullopt;
    const auto matches = [&id](const Preset& look) { return look.id() == *id; };
    const auto user = std::find_if(userLooks_.begin(), userLooks_.end(), matches);
    if (user != userLooks_.end()) return *user;
    const std::vector<Preset>& builtIn = builtInLooks();
    const auto fixed = std::find_if(builtIn.begin(), builtIn.end(), matches);
    if (fixed != builtIn.end()) return *fixed;
    return std::nullopt;
}

Preset PresetStore::create(const QString& name, const Adjustments& adjustments) {
    Preset look(ids_.nextAmong(userLooks_), name, PresetCategory::mine, adjustments);
    userLooks_.push_back(look);
    _save();
    return look;
}

void PresetStore::remove(const QString& id) {
    std::erase_if(userLooks_, [&id](const Preset& look) { return look.id() == id; });
    // An unset autoLookId_ equals no id. The strength is kept for the next look chosen.
    if (autoLookId_ == id) {
        autoLookId_.reset();
        autoEnabled_ = false;
    }
    _save();
}

void PresetStore::setAuto(bool enabled, std::optional<double> intensity,
                          std::optional<QString> lookId) {
    // Unset means "keep", so this cannot clear the chosen look; remove does that.
    if (lookId) autoLookId_ = std::move(lookId);
    if (intensity) autoIntensity_ = *intensity;
    autoEnabled_ = enabled;
    _save();
}

std::optional<Adjustments> PresetStore::autoAdjustments() const {
    if (!autoEnabled_) return std::nullopt;
    const std::optional<Preset> look = autoLook();
    // Switched on is not enough: the id may be unset or belong to no look. With a strength of 0.5
    // the recipe found is passed through scaled(0.5).
    if (!look) return std::nullopt;
    return look->adjustments().scaled(autoIntensity_);
}

void PresetStore::_save() {
    if (store_) {
        store_->setString(kUserLooksKey, userListText(userLooks_));
        if (autoLookId_) {
            store_->setString(kAutoLookKey, *autoLookId_);
        } else {
            // Dropping the key keeps an earlier id from coming back at the next load.
            store_->remove(kAutoLookKey);
        }
        store_->setDouble(kAutoIntensityKey, autoIntensity_);
        store_->setBool(kAutoEnabledKey, autoEnabled_);
    }
    emit changed();
}
