#pragma once

#include <QWidget>

class AppController;
class QPushButton;

// The studio's kiosk buttons in a wrapping row: "Open kiosk", which opens the kiosk page over
// the current screen, and with `withSettings` "Kiosk settings…", which opens the kiosk's
// settings dialog. A dialog holding the row stays open under the kiosk, hidden until the kiosk
// closes.
class KioskActions : public QWidget {
    Q_OBJECT
public:
    KioskActions(AppController& app, bool withSettings, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void _openKiosk();
    void _applyColors();
    void _retranslate();

    AppController& app_;
    QPushButton* open_;
    QPushButton* settings_ = nullptr;
};
