#include "app/mobile/photo_drive/drive_sync_state.h"

#include <cmath>

#include "app/l10n/tr.h"
#include "app/models/photo.h"

DriveSyncState DriveSyncState::of(const DriveUploader& drive, const Photo& photo) {
    const bool wantsEdited = drive.what() != DriveUploadWhat::originals && photo.isEdited();
    const bool wantsOriginal = drive.what() != DriveUploadWhat::edited || !photo.isEdited();
    const QString key = DriveUploader::editedKey(photo.path(), photo.adjustments().jsonText());
    const UploadState original = drive.stateOf(photo.path());
    const UploadState edited = wantsEdited ? drive.editedStateOf(photo.path(), key) : UploadState::none;
    const auto either = [&](UploadState state) { return original == state || edited == state; };
    const QString uploadNow = l10n::tr(QStringLiteral("Upload now"));

    if (either(UploadState::uploading)) {
        const int percent = int(std::floor(drive.progress() * 100));
        return {UploadState::uploading, l10n::tr(QStringLiteral("Uploading {n}%"), {{"n", percent}}), drive.progress(),
                std::nullopt};
    }
    if (either(UploadState::failed))
        return {UploadState::failed, l10n::tr(QStringLiteral("Upload failed, tap to retry")), 0, uploadNow};
    if (either(UploadState::waiting)) return {UploadState::waiting, l10n::tr(QStringLiteral("Waiting to upload")), 0, {}};

    const bool originalDone = drive.isUploaded(photo.path());
    const bool editedDone = drive.isEditUploaded(key);
    if ((!wantsOriginal || originalDone) && (!wantsEdited || editedDone))
        return {UploadState::done, l10n::tr(QStringLiteral("Uploaded")), 1, std::nullopt};
    // Some version is there, but not all of what the choice takes as the photo is now.
    if (originalDone || editedDone || drive.hasEditedCopy(photo.path()))
        return {UploadState::done, l10n::tr(QStringLiteral("On Drive")), 1, uploadNow};
    return {UploadState::none, l10n::tr(QStringLiteral("Not on Drive")), 0, uploadNow};
}

std::optional<Icon> driveStateIcon(UploadState state) {
    switch (state) {
    case UploadState::none: return std::nullopt;
    case UploadState::waiting: return Icon::schedule;
    case UploadState::uploading: return Icon::cloudUpload;
    case UploadState::failed: return Icon::cloudAlert;
    case UploadState::done: return Icon::cloudDone;
    }
    return std::nullopt;
}
