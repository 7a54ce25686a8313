#pragma once

#include <QWidget>
#include <functional>

#include "app/services/camera/camera_service.h"

class QLabel;
class QPushButton;

// The canvas while no photo is selected: a camera, a line that depends on whether a camera
// is ready, and the import button.
class EmptyState : public QWidget {
    Q_OBJECT

public:
    EmptyState(std::function<void()> importAction, QWidget* parent = nullptr);

    void setCameraStatus(CameraStatus status);

protected:
    void changeEvent(QEvent* event) override;

private:
    void _retranslate();

    CameraStatus status_ = CameraStatus::waiting;
    QLabel* icon_;
    QLabel* title_;
    QLabel* hint_;
    QPushButton* import_;
};
