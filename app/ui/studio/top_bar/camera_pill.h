#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <optional>

#include "app/services/camera/camera_service.h"
#include "app/ui/theme/studio_colors.h"

class QLabel;

// How the pill shows a camera status: the dot's colour role and the text.
struct CameraPillLook {
    QColor StudioColors::*dot;
    QString text;
};
CameraPillLook cameraPillLook(CameraStatus status, const std::optional<QString>& cameraName);

// The camera's status in a rounded pill: a coloured dot, the camera icon and, unless
// compact, the status text. A tap on it leads to the tethered-capture panel.
class CameraPill : public QFrame {
    Q_OBJECT

public:
    CameraPill(bool compact, QWidget* parent = nullptr);

    void showCamera(const CameraService& camera);
    QColor dotColor() const { return dotColor_; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool compact_;
    QColor dotColor_;
    QWidget* dot_;
    QLabel* icon_;
    QLabel* text_ = nullptr;
};
