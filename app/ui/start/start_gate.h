#pragma once

#include <QWidget>

class AppController;

// The app's first real screen: by the kiosk setting `startMode`, the selfbooth start page,
// the studio window or, while no mode is chosen, the mode picker. It follows the setting,
// replacing its screen only when the mode it shows changes.
class StartGate : public QWidget {
    Q_OBJECT
public:
    enum class Screen { selfbooth, editor, modePicker };

    explicit StartGate(AppController& controller, QWidget* parent = nullptr);

    // The screen shown.
    QWidget* current() const { return current_; }

private:
    void follow();

    AppController& controller_;
    Screen screen_ = Screen::modePicker;
    QWidget* current_ = nullptr;
};
