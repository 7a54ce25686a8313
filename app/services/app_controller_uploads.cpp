// What the working folder still has to send to Drive, and the explicit uploads.
#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"

namespace fs = std::filesystem;

AppController::PendingUploads AppController::pendingUploads() const {
    PendingUploads pending;
    const DriveUploadWhat what = drive_.what();
    for (const PhotoPtr& photo : library_.photos()) {
        if (qualityFilter_.holds(*photo)) continue;
        // 1.
        if (what != DriveUploadWhat::edited && !drive_.isUploaded(photo->path())) pending.shots.push_back(photo);
        // 2.
        if (what != DriveUploadWhat::originals && photo->isEdited() && !drive_.isEditUploaded(editedKey(*photo)))
            pending.edited.push_back(photo);
    }
    return pending;
}

QCoro::Task<> AppController::uploadAllNow() {
    const std::weak_ptr<const bool> alive = alive_;
    // 1. Photos never judged are judged first, so that a bad shot is not sent unseen.
    if (qualityFilter_.enabled()) {
        const PendingUploads before = pendingUploads();
        std::vector<PhotoPtr> unjudged;
        for (const std::vector<PhotoPtr>* list : {&before.shots, &before.edited})
            for (const PhotoPtr& photo : *list)
                if (!photo->issues() && std::find(unjudged.begin(), unjudged.end(), photo) == unjudged.end())
                    unjudged.push_back(photo);
        for (const PhotoPtr& photo : unjudged) {
            auto checking = checkQuality(photo);
            co_await checking;
            if (alive.expired()) co_return;
        }
    }
    // 2.
    const PendingUploads pending = pendingUploads();
    // 3. Oldest first: the library lists the newest first.
    for (auto photo = pending.shots.rbegin(); photo != pending.shots.rend(); ++photo) {
        auto queued = drive_.enqueue((*photo)->path());
        co_await queued;
    }
    // 4.
    std::vector<PhotoPtr> toExport;
    for (auto photo = pending.edited.rbegin(); photo != pending.edited.rend(); ++photo) {
        auto queued = _enqueueCurrentCopy(*photo);
        if (!co_await queued) toExport.push_back(*photo);
    }
    // 5.
    if (toExport.empty()) co_return;
    auto exported = exportService_.exportPhotos(toExport, library_);
    co_await exported;
    if (alive.expired()) co_return;
    int missing = 0;
    for (const PhotoPtr& photo : toExport) {
        auto queued = _enqueueCurrentCopy(photo);
        if (!co_await queued) ++missing;
    }
    if (missing > 0)
        throw std::runtime_error(l10n::tr(QStringLiteral("Could not make {n} edited copies: {error}"),
                                          {{"n", missing}, {"error", exportService_.lastError().value_or(QString())}})
                                     .toStdString());
}

std::vector<PhotoPtr> AppController::heldBack() const {
    std::vector<PhotoPtr> held;
    for (const PhotoPtr& photo : library_.photos())
        if (qualityFilter_.holds(*photo)) held.push_back(photo);
    return held;
}

QCoro::Task<> AppController::uploadAnyway(PhotoPtr photo) {
    library_.setQuality(*photo, {.uploadAnyway = true});
    auto uploading = uploadPhoto(std::move(photo));
    co_await uploading;
}

QCoro::Task<> AppController::uploadPhoto(PhotoPtr photo) {
    const std::weak_ptr<const bool> alive = alive_;
    // 1.
    if (qualityFilter_.holds(*photo)) library_.setQuality(*photo, {.uploadAnyway = true});
    const DriveUploadWhat what = drive_.what();
    // 2. With the choice of edited copies, a photo without edits goes up as it is.
    if (what != DriveUploadWhat::edited || !photo->isEdited()) {
        auto queued = drive_.enqueue(photo->path());
        co_await queued;
    }
    // 3.
    if (what == DriveUploadWhat::originals || !photo->isEdited()) co_return;
    auto queued = _enqueueCurrentCopy(photo);
    if (co_await queued) co_return;
    auto exported = exportService_.exportPhotos({photo}, library_);
    co_await exported;
    if (alive.expired()) co_return;
    auto requeued = _enqueueCurrentCopy(photo);
    if (!co_await requeued)
        throw std::runtime_error(l10n::tr(QStringLiteral("Could not make the edited copy: {error}"),
                                          {{"error", exportService_.lastError().value_or(QString())}})
                                     .toStdString());
}

std::optional<fs::path> AppController::_currentCopy(const Photo& photo) {
    if (!photo.exportedPath() || photo.exportedRecipe() != photo.adjustments()) return std::nullopt;
    const fs::path copy = photo.exportedPath()->toStdString();
    std::error_code gone;
    if (!fs::is_regular_file(copy, gone)) return std::nullopt;
    return copy;
}

QCoro::Task<bool> AppController::_enqueueCurrentCopy(PhotoPtr photo) {
    const std::optional<fs::path> copy = _currentCopy(*photo);
    if (!copy) co_return false;
    auto queued = drive_.enqueueEdited(*copy, editedKey(*photo), photo->path());
    co_await queued;
    co_return true;
}
