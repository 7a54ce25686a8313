#include "app/kiosk/kiosk_delivery.h"

#include <QDebug>
#include <qcoro/qcorofuture.h>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/services/camera/photo_video.h"
#include "app/support/fitted_name.h"

namespace fs = std::filesystem;

namespace {

// The booth's photo video: 25 frames a second, 1080 pixels, a minute at most, a second a photo.
const PhotoVideoSettings kBoothVideo{.framesPerSecond = 25, .shortSide = 1080,
                                     .longestVideo = std::chrono::seconds(60),
                                     .longestHold = std::chrono::seconds(1)};

QCoro::Task<> makePhotoVideo(AppController& app, const KioskDelivery& delivery) {
    // 1.
    std::vector<PhotoVideo::Candidates> entries;
    for (const PhotoPtr& shot : delivery.shots) {
        PhotoVideo::Candidates candidates;
        if (shot->exportedPath()) candidates.push_back(shot->exportedPath()->toStdString());
        candidates.push_back(shot->path());
        entries.push_back(std::move(candidates));
    }
    // 2. and 3.
    const PhotoVideo maker(kBoothVideo);
    auto making = maker.make(std::move(entries), photoVideoPath(delivery.folder, delivery.order.code));
    const std::optional<fs::path> video = co_await making;
    // 4.
    if (!video) {
        app.camera().note(QStringLiteral("Kiosk: could not make the photo video of ") + delivery.order.code);
        co_return;
    }
    auto queued = app.drive().enqueue(*video);
    co_await queued;
}

QCoro::Task<> deliverCopies(AppController& app, KioskDelivery& delivery) {
    // 2.
    co_await delivery.pending;
    // 3. A copy of an older edit is as missing as no copy.
    std::vector<PhotoPtr> missing;
    for (const PhotoPtr& shot : delivery.edited)
        if (!currentCopy(*shot)) missing.push_back(shot);
    if (!missing.empty()) {
        auto exporting = app.exportService().exportPhotos(missing, app.library(), delivery.folder / "Export");
        co_await exporting;
    }
    // 4.
    for (const PhotoPtr& shot : delivery.edited) {
        const std::optional<fs::path> copy = currentCopy(*shot);
        if (!copy) continue;
        auto queued = app.drive().enqueueEdited(*copy, AppController::editedKey(*shot), shot->path());
        co_await queued;
    }
    // 5.
    if (delivery.video && !delivery.folder.empty() && !delivery.shots.empty()) {
        auto making = makePhotoVideo(app, delivery);
        co_await making;
    }
}

}  // namespace

fs::path photoVideoPath(const fs::path& folder, const QString& code) {
    const QString extension = QStringLiteral(".mp4");
    // A long order code gives way to the extension and the counter.
    const std::string name =
        fitted_name::fit(l10n::tr("Photo video {code}", {{"code", code}}),
                         fitted_name::utf8Size(extension) + fitted_name::kNumberRoom)
            .toStdString();
    fs::path path = folder / (name + extension.toStdString());
    std::error_code unknown;
    for (int counter = 2; fs::exists(path, unknown); ++counter)
        path = folder / (name + "-" + std::to_string(counter) + extension.toStdString());
    return path;
}

std::optional<fs::path> currentCopy(const Photo& shot) {
    if (!shot.exportedPath() || shot.exportedRecipe() != shot.adjustments()) return std::nullopt;
    const fs::path copy = shot.exportedPath()->toStdString();
    std::error_code unknown;
    if (!fs::is_regular_file(copy, unknown)) return std::nullopt;
    return copy;
}

QCoro::Task<> deliver(AppController& app, KioskDelivery delivery) {
    // 1.
    auto finishing = app.online().finishInBackground(delivery.order.id, static_cast<int>(delivery.shots.size()));
    // 2. to 6.
    try {
        auto copies = deliverCopies(app, delivery);
        co_await copies;
    } catch (const std::exception& failure) {
        app.camera().note(QStringLiteral("Kiosk: could not save the edited photos of ") + delivery.order.code +
                          QStringLiteral(": ") + QString::fromUtf8(failure.what()));
    }
    // 7.
    try {
        co_await finishing;
    } catch (const std::exception& failure) {
        qDebug().noquote() << "[kiosk] finish: " + QString::fromUtf8(failure.what());
    }
    app.drive().removeRoute(delivery.folder);
}
