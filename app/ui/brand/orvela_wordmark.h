#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>
#include <optional>

class QPainter;

// The product name as one line at font size `size` (weight 800, letter spacing -0.04 x size,
// line height 1.0 x size), in the face of `base`.
QFont orvelaWordmarkFont(const QFont& base, qreal size);
QSizeF orvelaWordmarkSize(const QFont& base, qreal size);
void paintOrvelaWordmark(QPainter& painter, QPointF topLeft, const QFont& base, qreal size, const QColor& color);

// The wordmark as a widget in the widget's own face. Without a colour it takes the theme's
// default text colour, outside every theme the palette's.
class OrvelaWordmark : public QWidget {
    Q_OBJECT
public:
    OrvelaWordmark(qreal size, std::optional<QColor> color, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal size_;
    std::optional<QColor> color_;
};
