#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

#include "app/mobile/photo_drive/drive_target.h"

// A Drive access borrowed from the studio server (a kiosk order, an event): the uploader asks
// it for tokens and for where a target's folders are now.
struct DriveAccount {
    // The current access token, or none.
    std::function<QCoro::Task<std::optional<QString>>()> token;
    // Drops a cached token, so that the next `token` fetches a fresh one.
    std::function<void()> forgetToken;
    // Where the target's folders are now: a new target, or none when they have not moved.
    // Without `missing` only a change of the studio's Drive account is looked for; with it
    // the server is asked. Throws DriveTargetGone when the server no longer knows the order
    // or event. May be empty: targets of this account are then never relocated.
    std::function<QCoro::Task<std::optional<DriveTarget>>(DriveTarget target, bool missing)> relocate;
};

// The studio server no longer knows the order or event of a target: its uploads are dropped.
class DriveTargetGone : public std::runtime_error {
public:
    explicit DriveTargetGone(const QString& reason)
        : std::runtime_error(("DriveTargetGone: " + reason).toStdString()), reason_(reason) {}
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};
