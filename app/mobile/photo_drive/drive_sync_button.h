#pragma once

#include "app/mobile/photo_drive/drive_sync_state.h"
#include "app/models/photo.h"
#include "app/ui/studio/icon_button.h"

class AppController;

// The selected photo's Drive state as an icon, its text as the tooltip and a ring of the share
// sent while it goes up; a press runs the upload the state offers, if any, and a failure shows
// in the snack bar. It follows the uploader and the library.
class DriveSyncButton : public IconButton {
    Q_OBJECT

public:
    DriveSyncButton(AppController& app, QWidget* parent = nullptr);

    void setPhoto(PhotoPtr photo);
    const DriveSyncState& state() const { return state_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _refresh();
    void _press();

    AppController& app_;
    PhotoPtr photo_;
    DriveSyncState state_;
};
