#pragma once

#include <QFrame>

class AccountButton;
class CameraPill;
class DriveButton;
class DriveSyncButton;
class LabelButton;
class EyeButton;
class HomePage;
class IconButton;
class ProgressButton;
class QMenu;
class Segmented;
class ShootButton;

// The studio window's top bar in the wide layout: the mode switch, zoom, undo and redo, the
// unedited-photo eye, mirror, histogram, the working folder, shooting, the camera's status,
// the way back or to the kiosk, the account, resetting the photo, export progress and Drive.
// It keeps no state: each refresh reads the window and the services.
class StudioTopBar : public QFrame {
    Q_OBJECT

public:
    static constexpr int kHeight = 56;

    explicit StudioTopBar(HomePage& page, QWidget* parent = nullptr);

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    HomePage& page_;
    Segmented* mode_;
    LabelButton* zoom_;
    QMenu* zoomMenu_;
    IconButton* fit_;
    IconButton* undo_;
    IconButton* redo_;
    EyeButton* eye_;
    IconButton* mirror_;
    IconButton* histogram_;
    LabelButton* folder_;
    ShootButton* shoot_;
    IconButton* live_;
    CameraPill* pill_;
    IconButton* back_;
    IconButton* kiosk_;
    AccountButton* account_;
    IconButton* reset_;
    ProgressButton* progress_;
    DriveSyncButton* driveSync_;
    DriveButton* drive_;
};
