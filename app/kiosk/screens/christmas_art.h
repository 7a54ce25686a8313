#pragma once

// The Christmas skin's drawn decorations: the tree, the hat, presents, the bow, the wreath,
// garlands, baubles and instant photos. None takes input but the widgets they frame; the
// snow (falling snow, drifts, the backdrop and snow caps) is in christmas_snow.h.
//
// Each decoration is a paint function that a screen may call with a painter and a box, and
// a widget of the decoration's own size that paints it. The tree, hat, present and bow are
// drawn in a design space of their own, stretched to the box on each axis; the wreath is
// scaled by its width; the others draw in the units of their box.

#include <QBrush>
#include <QColor>
#include <QPointF>
#include <QRadialGradient>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

class QPainter;

// The skin's colours.
namespace XmasColors {
inline const QColor pine{0x0F, 0x35, 0x27};
inline const QColor gold{0xE8, 0xC4, 0x6A};
inline const QColor cream{0xFF, 0xF8, 0xEC};
inline const QColor red{0xB3, 0x20, 0x2A};
inline const QColor darkRed{0x86, 0x18, 0x20};
inline const QColor holly{0x1C, 0x6B, 0x45};
inline const QColor leaf{0x2E, 0x8B, 0x5E};
inline const QColor snowShadow{0xDC, 0xE7, 0xEE};
inline const QColor pegTan{0xC0, 0x8B, 0x55};
// The backdrop's gradient from its lit corner outwards.
inline const QColor backdropLight{0x1D, 0x5A, 0x43};
inline const QColor backdropMiddle{0x12, 0x3F, 0x30};
inline const QColor backdropDark{0x0D, 0x33, 0x26};
}  // namespace XmasColors

// The seeded randomness of the drawings: a linear congruential generator whose state stays
// below 2^31. A painter makes a fresh one at every paint, so a seed and a size always give
// the same picture.
class ArtGenerator {
public:
    explicit ArtGenerator(std::int64_t seed);

    // The next draw, in 0..1.
    double next();

private:
    std::uint64_t state_;
};

// A four-pointed star.
struct Sparkle {
    // Tips `reach` above, right of, below and left of `centre`, the sides curving in to
    // pass close by the centre.
    static void paintAt(QPainter& canvas, QPointF centre, const QBrush& paint, qreal reach);
};

void paintTree(QPainter& painter, const QRectF& box);
// The pompom reaches 3 % of the width past the box on the right.
void paintHat(QPainter& painter, const QRectF& box);
void paintPresent(QPainter& painter, const QRectF& box, const QColor& boxColor, const QColor& ribbonColor);
void paintBow(QPainter& painter, const QRectF& box);
// The ring of leaves and berries around what the wreath holds, `box` square; its bow hangs
// 10/132 of the side below the box.
void paintWreath(QPainter& painter, const QRectF& box);
// A gold string hanging across `box`, `sag` deep (0.35 is the skin's), lights optional.
void paintGarland(QPainter& painter, const QRectF& box, qreal sag, bool lights);

// The gold line-art tree: 200 x 300 at height 300, narrower in proportion when lower.
class GoldTree : public QWidget {
    Q_OBJECT
public:
    explicit GoldTree(qreal height, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The Santa hat, 0.8 of its width high; the widget is 3 % wider for the pompom.
class SantaHat : public QWidget {
    Q_OBJECT
public:
    explicit SantaHat(qreal width, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal width_;
};

// A wrapped present, `side` square.
class Present : public QWidget {
    Q_OBJECT
public:
    Present(qreal side, QColor boxColor, QColor ribbonColor, QWidget* parent = nullptr);

    // Repaints when a colour differs.
    void setColors(const QColor& boxColor, const QColor& ribbonColor);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor box_;
    QColor ribbon_;
};

// A ribbon bow, 9/14 of its width high.
class Bow : public QWidget {
    Q_OBJECT
public:
    explicit Bow(qreal width, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A holly wreath `side` square around `child`, which sits inset by a fifth of the side and
// keeps its own input. The widget reaches a little below the square for the bow.
class Wreath : public QWidget {
    Q_OBJECT
public:
    Wreath(qreal side, QWidget* child, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal side_;
};

// A garland across the whole of its area; pointer input passes through it.
class Garland : public QWidget {
    Q_OBJECT
public:
    explicit Garland(qreal sag, bool lights, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal sag_;
    bool lights_;
};

// A Christmas bauble: a gold cap over a shaded ball `diameter` across, 1.15 diameters high
// in all, `child` (optional) centred in the ball.
class Bauble : public QWidget {
    Q_OBJECT
public:
    Bauble(qreal diameter, QColor color, QWidget* child = nullptr, QWidget* parent = nullptr);

    // The ball's shading: lighter up and left, darker at the rim. Laid over the box of
    // whatever it fills.
    static QRadialGradient shade(const QColor& color);
    // The cap and the ball, 1.15 `diameter` high from `topLeft`.
    static void paint(QPainter& painter, QPointF topLeft, qreal diameter, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal diameter_;
    QColor color_;
};

// What an instant photo shows.
struct PolaroidArt {
    // Paints the photo into the box it is given (clipped to that box).
    using Picture = std::function<void(QPainter&, const QRectF&)>;
    struct Badge {
        QSizeF size;
        Picture paint;
    };

    Picture photo = nullptr;
    std::optional<QString> caption = std::nullopt;
    std::optional<Badge> badge = std::nullopt;
    qreal width = 176;
    qreal angle = 0;  // radians, clockwise on screen
    bool peg = false;
};

// An instant photo: a white card `width` wide on a soft shadow, the photo in a box of 0.98
// width to height, the caption in the broad bottom margin, the badge at its bottom right, a
// peg on top, all turned about the card's centre.
class Polaroid : public QWidget {
    Q_OBJECT
public:
    explicit Polaroid(PolaroidArt art, QWidget* parent = nullptr);

    // The card unturned, without shadow or peg: the box a layout gives it.
    static QSizeF cardSize(qreal width);
    // Paints the card whose unturned box is `card`; the shadow, the peg and the turn reach
    // beyond it.
    static void paint(QPainter& painter, const QRectF& card, const PolaroidArt& art);

    // The widget is as large as the turned card with its shadow and peg; this places the
    // unturned card's top left corner at `topLeft` of the parent.
    void moveCardTo(QPointF topLeft);
    // The unturned card within the widget.
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PolaroidArt art_;
};
