#pragma once

#include <QWidget>

#include "app/models/photo.h"

class AppController;

// The selected photo's Drive state, and the upload that would help it.
class DriveSyncButton : public QWidget {
    Q_OBJECT

public:
    DriveSyncButton(AppController& app, QWidget* parent = nullptr);

    void setPhoto(PhotoPtr photo);

private:
    PhotoPtr photo_;
};
