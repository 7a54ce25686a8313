#pragma once

#include <QWidget>

#include "app/ui/theme/icons.h"
#include "app/ui/theme/studio_colors.h"

// One icon glyph in a colour role of the theme, painted centred in a square of its size; it
// takes no input.
class GlyphLabel : public QWidget {
    Q_OBJECT
public:
    using ColorRole = QColor StudioColors::*;

    GlyphLabel(Icon icon, qreal size, ColorRole color, bool filled = false, QWidget* parent = nullptr);

    void setIcon(Icon icon);
    void setColor(ColorRole color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon icon_;
    qreal size_;
    ColorRole color_;
    bool filled_;
};
