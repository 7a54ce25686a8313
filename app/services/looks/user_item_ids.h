#pragma once

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <vector>

// Ids of the things the user makes: "mine-" and the creation time in microseconds since the
// epoch. The clock alone repeats within a microsecond (and may step back), so each id moves
// past the last one issued and past every id already taken.
class UserItemIds {
public:
    using MicrosecondClock = std::function<qint64()>;
    static qint64 systemMicroseconds();

    explicit UserItemIds(MicrosecondClock clock = &UserItemIds::systemMicroseconds);

    QString next(const std::function<bool(const QString& id)>& taken);
    // The present microsecond for a batch of names made of it, moved past the last one issued
    // and past every one `taken` says is in use.
    qint64 nextMicroseconds(const std::function<bool(qint64 microseconds)>& taken = {});
    // The next id that none of `items` (anything with an id()) already has.
    template <class Item>
    QString nextAmong(const std::vector<Item>& items) {
        return next([&items](const QString& id) {
            return std::any_of(items.begin(), items.end(), [&id](const Item& item) { return item.id() == id; });
        });
    }

private:
    MicrosecondClock clock_;
    qint64 lastMicroseconds_ = 0;
};
