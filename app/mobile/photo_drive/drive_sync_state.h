#pragma once

#include <QString>
#include <optional>

#include "app/mobile/photo_drive/drive_uploader.h"
#include "app/ui/theme/icons.h"

class Photo;

// What the Drive button of the selected photo shows: the photo's state with the upload
// choice in mind (its original, its edited copy as edited now, or both), the text, the share
// of the file sent while it goes up, and the text of the action the button offers, if any.
struct DriveSyncState {
    UploadState state = UploadState::none;
    QString text;
    double progress = 0;
    // "Upload now" where an upload of the photo would help (it runs
    // `AppController::uploadPhoto`); none while it waits or goes.
    std::optional<QString> action;

    static DriveSyncState of(const DriveUploader& drive, const Photo& photo);
};

// The icon of a Drive state on the photo's controls; none for none.
std::optional<Icon> driveStateIcon(UploadState state);
