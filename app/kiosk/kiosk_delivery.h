#pragma once

#include <filesystem>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "app/models/photo.h"
#include "app/services/booth/studio_records.h"

class AppController;

// What a finished session hands to its delivery: values and the services, never the kiosk
// controller, so that the delivery outlives the session, the next guest and the kiosk page.
struct KioskDelivery {
    OnlineOrder order;
    std::filesystem::path folder;
    // The shots with an edit of their own, and all shots.
    std::vector<PhotoPtr> edited;
    std::vector<PhotoPtr> shots;
    // The edited copies still being made when the session ended.
    QCoro::Task<> pending;
    bool video = false;
};

// The session's delivery in the background: the studio server is told the order is finished;
// the edited copies that are missing or stale are exported into the session folder's own
// "Export" and queued for the order's Drive, with the photo video; then the folder's route
// is removed. Failures are told in the camera log; nothing is thrown.
QCoro::Task<> deliver(AppController& app, KioskDelivery delivery);

// "Photo video {code}.mp4" in `folder`, or with "-2", "-3", … before ".mp4" when taken; the
// name cut to fit a file name.
std::filesystem::path photoVideoPath(const std::filesystem::path& folder, const QString& code);

// The shot's exported copy, when it exists and was rendered from the shot's edit of now.
std::optional<std::filesystem::path> currentCopy(const Photo& shot);
