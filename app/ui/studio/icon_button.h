#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <optional>

#include "app/ui/theme/icons.h"

// A compact button drawn as one icon glyph: outlined or filled, in a colour of its own or the
// theme's text colour; faded while disabled.
class IconButton : public QAbstractButton {
    Q_OBJECT

public:
    IconButton(Icon icon, qreal iconSize, QWidget* parent = nullptr);

    void setIcon(Icon icon);
    void setFilled(bool filled);
    // Absent: the theme's text colour.
    void setColor(std::optional<QColor> color);
    Icon icon() const { return icon_; }
    bool filled() const { return filled_; }
    const std::optional<QColor>& color() const { return color_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Icon icon_;
    qreal iconSize_;
    bool filled_ = false;
    std::optional<QColor> color_;
    // Focus that came from the keyboard, which the button marks with a ring.
    bool keyboardFocus_ = false;
};

// Whether focus given for `reason` came from the keyboard (Tab, Backtab or a shortcut).
bool isKeyboardFocus(Qt::FocusReason reason);

// The glyph as an icon for Qt's own buttons, drawn at `size` in `color`.
QIcon glyphIcon(Icon icon, qreal size, const QColor& color, bool filled = false);
