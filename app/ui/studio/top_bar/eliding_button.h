#pragma once

#include <QPushButton>

// A bar's button whose label may be cut with an ellipsis, down to its icon, when the bar is
// short.
class ElidingButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
