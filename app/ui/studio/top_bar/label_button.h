#pragma once

#include <QAbstractButton>
#include <optional>

#include "app/ui/theme/icons.h"

// A flat text button of the top bars: an icon before its label, or a drop-down mark after
// it, or both. A label too long for the button's width is cut with an ellipsis.
class LabelButton : public QAbstractButton {
    Q_OBJECT

public:
    LabelButton(std::optional<Icon> lead, bool dropDown, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _chromeWidth() const;

    std::optional<Icon> lead_;
    bool dropDown_;
};
