#pragma once

#include <QTimer>
#include <functional>

#include "app/ui/studio/icon_button.h"

// The unedited photo's eye: a click toggles it for good; a press held as long as the
// system's press-and-hold peeks at it until the release, without toggling.
class EyeButton : public IconButton {
    Q_OBJECT

public:
    EyeButton(std::function<void()> toggle, std::function<void(bool)> hold, QWidget* parent = nullptr);

    // Showing: the canvas shows the unedited photo, for good or held.
    void setShowing(bool showing);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _endHold();

    std::function<void()> toggle_;
    std::function<void(bool)> hold_;
    QTimer holdTimer_;
    bool holding_ = false;
};
