#pragma once

#include <QWidget>

class AppController;
class IconButton;
class QPushButton;

// The root screen of a program set to open into the selfbooth: its top bar with
// "Open photo editor", which shows the studio window over this page, and the settings.
class SelfboothStartPage : public QWidget {
    Q_OBJECT
public:
    explicit SelfboothStartPage(AppController& controller, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void openEditor();
    void retranslate();
    void applyColors();

    AppController& controller_;
    QPushButton* openEditor_;
    IconButton* settings_;
};
