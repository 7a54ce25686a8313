/*
 * Holds the user's colour references in memory and mirrors them to one settings text. Both add and
 * remove change the list first, then _save writes it whole and emits changed, so listeners already
 * find the new list.
 */
#include "app/services/looks/color_ref_store.h"

#include "app/services/looks/user_list_setting.h"

namespace {

const QString kUserRefsKey = QStringLiteral("colorRefs.mine");

}  // namespace

ColorRefStore::ColorRefStore(UserItemIds::MicrosecondClock clock, QObject* parent)
    : QObject(parent), ids_(std::move(clock)) {}

QCoro::Task<> ColorRefStore::load(SettingsStore& store) {
    store_ = &store;
    userRefs_ = readUserList<ColorRef>(store, kUserRefsKey,
                                       "[colorRefs] cannot read the stored colour references:");
    emit changed();
    co_return;
}

ColorRef ColorRefStore::add(const QString& name, const std::vector<double>& stats) {
    ColorRef ref(ids_.nextAmong(userRefs_), name, stats);
    userRefs_.push_back(ref);
    _save();
    return ref;
}

void ColorRefStore::remove(const QString& id) {
    std::erase_if(userRefs_, [&id](const ColorRef& ref) { return ref.id() == id; });
    _save();
}

void ColorRefStore::_save() {
    // Before load there is no store: a change is then announced but not written, and load later
    // replaces it.
    if (store_) store_->setString(kUserRefsKey, userListText(userRefs_));
    emit changed();
}
