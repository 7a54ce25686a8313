#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>
#include <vector>

#include "app/services/camera/video_input.h"

class AppController;
class DropDown;
class IconButton;
class ThemedLabel;

// The capture card live view comes from: "Automatic", "Off", each card the camera service
// lists, and a card chosen earlier that is not plugged in, which stays selected. A choice goes
// to the tether settings; the line under it tells where live view comes from now. The cards
// are asked for when the picker first shows and again on its refresh button; they last as
// long as the picker.
class HdmiInputPicker : public QWidget {
    Q_OBJECT
public:
    explicit HdmiInputPicker(AppController& app, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> _lookForCards();
    // The drop-down's items and value from the tether settings and the cards.
    void _showChoice();
    // The line under the row, from the camera service.
    void _showSource();
    void _retranslate();

    AppController& app_;
    std::vector<VideoInput> cards_;
    bool asked_ = false;
    ThemedLabel* title_;
    DropDown* choice_;
    IconButton* refresh_;
    ThemedLabel* source_;
};
