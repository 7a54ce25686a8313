#pragma once

#include <QComboBox>

// A dense outlined drop-down, its arrow drawn from the icon font.
class DropDown : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};
