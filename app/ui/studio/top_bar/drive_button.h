#pragma once

#include "app/ui/studio/icon_button.h"

class AppController;

// Opens the Google Drive dialog: the own account's sign-in and what goes up by itself.
class DriveButton : public IconButton {
    Q_OBJECT

public:
    explicit DriveButton(AppController& app, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
};
