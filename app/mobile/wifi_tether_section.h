#pragma once

#include <QDialog>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "app/services/camera/wifi_tether.h"
#include "app/ui/bottom_sheet.h"
#include "app/ui/studio/switch_row.h"
#include "app/ui/theme/studio_colors.h"

class AppController;
class GlyphLabel;
class IconButton;
class QLabel;
class QVBoxLayout;
class ThemedLabel;

// What the Wi-Fi part of the tether panel shows: the tether's state and the USB camera's name.
struct WifiTetherView {
    WifiTetherStatus status = WifiTetherStatus::off;
    std::optional<QString> message;
    std::optional<QString> camera;
    std::optional<QString> address;
    QStringList log;
    bool enabled = false;
    std::optional<QString> usbCamera;
};

// The small monospaced face of the camera logs.
QFont logFont();

// The controller's Wi-Fi tether and camera service as they stand.
WifiTetherView wifiTetherView(AppController& app);

// The status line under the switch's title, and the colour of the leading icon.
struct WifiStatusLook {
    QString text;
    QColor StudioColors::* color;
    QColor StudioColors::* iconColor;
};
WifiStatusLook wifiStatusLook(const WifiTetherView& view);

// The switch row that turns Wi-Fi tethering on and off and tells its state, with the button
// that opens the "connect_info" sheet. It follows the tether and the camera service.
class WifiTetherSection : public SwitchRow {
    Q_OBJECT
public:
    explicit WifiTetherSection(AppController& app, QWidget* parent = nullptr);

    // Shows `view`; the section calls it with the services' state on every change.
    void display(const WifiTetherView& view);
    // The sheet with the steps that connect a camera; closes with the section's window.
    void openConnectInfo();

protected:
    void changeEvent(QEvent* event) override;

private:
    AppController& app_;
    GlyphLabel* icon_;
    IconButton* info_;
};

// The sheet's content: the title, the three steps, this computer's address and the last
// lines of the tether's log.
class ConnectInfoBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLogLines = 6;

    explicit ConnectInfoBody(QWidget* parent = nullptr);
    void display(const WifiTetherView& view);

private:
    QVBoxLayout* column_;
    ThemedLabel* cameraStep_;
    ThemedLabel* address_;
    QWidget* logBox_;
    QLabel* logLines_;
};

// A modal bottom sheet over the window holding a ConnectInfoBody that follows the services.
class ConnectInfoSheet : public BottomSheet {
    Q_OBJECT
public:
    ConnectInfoSheet(AppController& app, QWidget* window);

private:
    ConnectInfoSheet(AppController& app, QWidget* window, ConnectInfoBody* body);
    void _refresh();

    AppController& app_;
    ConnectInfoBody* body_;
};
