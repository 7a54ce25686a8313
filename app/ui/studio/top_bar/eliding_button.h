#pragma once

#include <QPushButton>

// A bar's button whose label may be cut with an ellipsis, down to its icon alone, when the
// bar is short.
class ElidingButton : public QPushButton {
    Q_OBJECT

public:
    // Gives way to its neighbours first: its width may fall from its label's to its minimum.
    explicit ElidingButton(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
