#pragma once

#include <QWidget>
#include <functional>
#include <vector>

class AdjustSlider;
class AppController;
class LiquifyController;
class QAbstractButton;
class QPushButton;
class SwitchRow;
class ThemedLabel;

// The body of the Liquify panel over the open tool's controller: the ten brush tools as
// tiles, the brush sliders, the frozen area's switch and "Reset all", with Cancel and Done
// fixed under them. It shows the controller's state in place at each change. Done saves a
// changed field beside the photo (a failure says why and keeps the tool open), then closes
// the tool through `onClose`, as Cancel does without saving.
class LiquifyPanel : public QWidget {
    Q_OBJECT

public:
    LiquifyPanel(AppController& app, LiquifyController& controller, std::function<void()> onClose,
                 QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    AdjustSlider* _slider(const char* key, double defaultValue, std::function<void(double)> onChanged,
                          QWidget* parent);
    void _show();
    void _showIcons();
    void _done();

    AppController& app_;
    LiquifyController& controller_;
    std::function<void()> onClose_;
    std::vector<QAbstractButton*> tiles_;
    ThemedLabel* toolTitle_;
    AdjustSlider* size_;
    AdjustSlider* density_;
    AdjustSlider* pressure_;
    AdjustSlider* rate_;
    SwitchRow* showMask_;
    QPushButton* resetAll_;
    QPushButton* cancel_;
    QPushButton* done_;
};
