#pragma once

#include <QScrollArea>
#include <QString>
#include <functional>
#include <optional>

#include "app/services/camera/camera_service.h"

class AppController;
class FolderButton;
class GlyphLabel;
class Hint;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class SwitchRow;
class ThemedLabel;

// The title and text of the tether panel's status card.
struct CameraStatusCard {
    QString title;
    QString text;
};
CameraStatusCard cameraStatusCard(CameraStatus status, const std::optional<QString>& cameraName,
                                  const std::optional<QString>& error);

// The "Tethered Capture" panel: whether the camera is there, the Wi-Fi tether, and what
// happens to each new shot. It keeps no state but its sections' open flags, and follows the
// camera service, the tether settings, the looks, the library and the Wi-Fi tether.
class TetherPanel : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kLabelWidth = 84;
    // Between a row's label and its control, so a label that fills its column never touches it.
    static constexpr int kLabelGap = 8;
    static constexpr int kLogHeight = 180;

    explicit TetherPanel(AppController& app, QWidget* parent = nullptr);

    // Reads every service again.
    void refresh();

private:
    QWidget* _statusCard();
    QWidget* _row(const QString& label, QWidget* control);
    QComboBox* _dropDown(const QStringList& labels, std::function<void(int)> chosen);
    void _chooseFolder();

    AppController& app_;
    GlyphLabel* cameraIcon_;
    ThemedLabel* cardTitle_;
    ThemedLabel* cardText_;
    QComboBox* format_;
    QComboBox* preview_;
    QComboBox* nextEffect_;
    Hint* effectHint_;
    QComboBox* autoFrame_;
    SwitchRow* mirror_;
    FolderButton* folder_;
    QComboBox* naming_;
    QWidget* customRow_;
    QLineEdit* customName_;
    QPlainTextEdit* log_;
};
