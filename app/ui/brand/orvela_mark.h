#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

class QPainter;

// The crown mark, fitted into `box` (centred, proportions kept) in `color`; `dot` (0 to 1,
// clamped) is the progress of the centre dot, which swells past its final size and springs
// back.
void paintOrvelaMark(QPainter& painter, const QRectF& box, const QColor& color, qreal dot);

// The centre dot's radius in the artwork's units (the ring's inner radius is 178) at `dot`.
qreal orvelaMarkDotRadius(qreal dot);

// The mark as a widget `size` x `size` pixels; the splash animates its dot. Without a colour it takes the theme's default
// text colour, and black outside every theme.
class OrvelaMark : public QWidget {
    Q_OBJECT
public:
    OrvelaMark(qreal size, std::optional<QColor> color, qreal dot, QWidget* parent = nullptr);

    void setDot(qreal dot);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal size_;
    std::optional<QColor> color_;
    qreal dot_;
};
