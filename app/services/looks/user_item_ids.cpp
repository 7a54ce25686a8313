#include "app/services/looks/user_item_ids.h"

#include <algorithm>
#include <chrono>

qint64 UserItemIds::systemMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

UserItemIds::UserItemIds(MicrosecondClock clock) : clock_(std::move(clock)) {}

qint64 UserItemIds::nextMicroseconds(const std::function<bool(qint64 microseconds)>& taken) {
    qint64 microseconds = std::max(clock_(), lastMicroseconds_ + 1);
    while (taken && taken(microseconds)) ++microseconds;
    lastMicroseconds_ = microseconds;
    return microseconds;
}

QString UserItemIds::next(const std::function<bool(const QString& id)>& taken) {
    qint64 microseconds = nextMicroseconds();
    QString id;
    do {
        id = QStringLiteral("mine-%1").arg(microseconds++);
    } while (taken(id));
    lastMicroseconds_ = microseconds - 1;
    return id;
}
