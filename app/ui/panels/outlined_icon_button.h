#pragma once

#include <QAbstractButton>
#include <QString>

#include "app/ui/theme/icons.h"

// A square button with a 1-pixel outline and one icon glyph, reached by Tab and outlined in
// the accent while it has the focus; `selected` fills it with the soft accent.
class OutlinedIconButton : public QAbstractButton {
    Q_OBJECT

public:
    OutlinedIconButton(Icon icon, qreal iconSize, int side, QWidget* parent = nullptr);

    // The button's text, tooltip and accessible name.
    void setLabel(const QString& label);

    // The glyph turned by `degrees`, clockwise.
    void setTurn(qreal degrees);
    void setSelected(bool selected);
    bool selected() const { return selected_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon icon_;
    qreal iconSize_;
    int side_;
    qreal turn_ = 0;
    bool selected_ = false;
};
