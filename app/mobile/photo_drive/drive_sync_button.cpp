#include "app/mobile/photo_drive/drive_sync_button.h"

DriveSyncButton::DriveSyncButton(AppController&, QWidget* parent) : QWidget(parent) {
    setObjectName("drive-sync");
}

void DriveSyncButton::setPhoto(PhotoPtr photo) { photo_ = std::move(photo); }
