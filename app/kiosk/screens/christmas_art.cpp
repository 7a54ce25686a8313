/*
 * Draws decorations as vector shapes through QPainter and wraps them in widgets whose paintEvent()
 * calls the same paint code a screen can call directly. The tree, hat, present and bow go through
 * enterSpace(), which saves the painter and stretches a design space to the box, so each of them
 * ends with its own restore(). Widget sizes come from the same constants as the drawings, so a
 * shape moved past its space needs both changed. The instant photo works out its turned outline
 * once for the widget's size and again for the card's place in it, and the two must agree.
 */
#include "app/kiosk/screens/christmas_art.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <opencv2/imgproc.hpp>

namespace {

// A state below 2^31 times the multiplier in next(), itself below 2^31, stays below 2^62, so the
// 64-bit product cannot overflow before the modulus is taken.
constexpr std::uint64_t kModulus = std::uint64_t(1) << 31;

// Design spaces of the drawings that stretch to their box.
constexpr QSizeF kTreeSpace{200, 300};
constexpr QSizeF kHatSpace{100, 80};
// The pompom reaches past the hat's design space on the right.
constexpr qreal kPompomReach = 103;
constexpr QSizeF kPresentSpace{100, 100};
constexpr QSizeF kBowSpace{140, 90};
// The wreath's own side, which its unit scales from.
constexpr qreal kWreathSide = 132;
// Taken off on both sides, which leaves the child the middle 60 %: a side of 132 gives an inset of
// 26.4 and a child 79.2 across before rounding.
constexpr qreal kWreathInset = 0.2;
// The bow hangs below the wreath's square by this much of its unit.
constexpr qreal kWreathBowBelow = 10;
// The garland's control point for the skin's sag, as a part of its height.
constexpr qreal kGarlandSag = 0.35;
// A quadratic curve goes only halfway to its control point. With the ends at 0.12 and 0.2 of the
// height, the middle of the string lies at 0.25 * 0.12 + 0.5 * 0.68 + 0.25 * 0.2 = 0.42 of it.
constexpr qreal kGarlandControl = 0.68;

// The instant photo, in parts of its width.
constexpr qreal kPolaroidSide = 0.05;
// Together with the side margin on top and the photo, this makes the card's height. A width of 176
// gives 0.22 * 176 + 161.63, about 200.35.
constexpr qreal kPolaroidBottom = 0.17;
constexpr qreal kPhotoAspect = 0.98;
constexpr qreal kCaptionSize = 0.072;
constexpr qreal kCaptionLift = 0.02;
constexpr qreal kBadgeRight = 0.05;
constexpr qreal kBadgeBottom = 0.03;
// The shadow and the peg are in painter units, not parts of the width, so they keep their size on
// a small card and look larger beside it.
constexpr qreal kShadowDrop = 10;
constexpr qreal kShadowBlur = 20;
constexpr QSizeF kPeg{12, 28};
// Half the peg's height, so the card's top edge crosses the peg at its middle.
constexpr qreal kPegRise = 14;

// Interpolates each channel, alpha included: an amount of 0 gives `from`, 1 gives `to`.
QColor mixed(const QColor& from, const QColor& to, qreal amount) {
    const auto channel = [amount](float a, float b) { return a + (b - a) * float(amount); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

// Replaces the alpha the colour came with and does not multiply it. The colour is a copy, so the
// shared palette stays as it was.
QColor withOpacity(QColor color, qreal opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

// Saves the painter and maps `space` onto `box`, each axis on its own.
void enterSpace(QPainter& painter, const QRectF& box, QSizeF space) {
    // The matching restore() is the caller's, after its last shape. A return before it would leave
    // the painter scaled for whatever is drawn next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // Pens are scaled along with the shapes, so line widths are in design units too, and a box of
    // other proportions makes strokes uneven.
    painter.scale(box.width() / space.width(), box.height() / space.height());
    painter.setPen(Qt::NoPen);
}

// The same formula QPainterPath::quadTo() follows, so the points lie on the drawn curve. When the
// control's x is midway between the ends, x advances evenly with `t`; otherwise equal steps of `t`
// are not equal distances.
QPointF onQuad(QPointF start, QPointF control, QPointF end, qreal t) {
    return (1 - t) * (1 - t) * start + 2 * (1 - t) * t * control + t * t * end;
}

// Outlines the circle with whatever pen is set, so callers switch the pen off first. The brush
// stays changed afterwards.
void dot(QPainter& painter, QPointF centre, qreal radius, const QColor& color) {
    painter.setBrush(color);
    painter.drawEllipse(centre, radius, radius);
}

// A loop of a bow: out from `knot` to `tip` and back, curving through the two controls.
QPainterPath loop(QPointF knot, QPointF out, QPointF tip, QPointF back) {
    QPainterPath path(knot);
    path.quadTo(out, tip);
    path.quadTo(back, knot);
    path.closeSubpath();
    return path;
}

// Derives the height from the width by the space's proportions: a hat 100 wide is 80 high.
QSizeF sizeOf(QSizeF space, qreal width) { return {width, width * space.height() / space.width()}; }

// Rounds up because widgets have whole-pixel sizes; rounding down would cut the last fraction of a
// drawing off at the right and bottom.
QSize ceilSize(QSizeF size) { return {int(std::ceil(size.width())), int(std::ceil(size.height()))}; }

// Flutter-like blur sigma of a shadow's blur radius.
qreal blurSigma(qreal blur) { return blur * 0.57735 + 0.5; }

// A card's soft shadow: a black rectangle of `size`, blurred, on a margin of `pad`.
QPixmap shadowPicture(QSizeF size, qreal pad) {
    // The key names only the size, since the pad and the blur are the same for each card. If
    // either came to vary, it would have to join the key, or cards would be given each other's
    // shadows.
    const QString key = QStringLiteral("xmas-polaroid-shadow:%1x%2").arg(size.width()).arg(size.height());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;
    const QSize whole = ceilSize(size + QSizeF(2 * pad, 2 * pad));
    cv::Mat mask(whole.height(), whole.width(), CV_8UC1, cv::Scalar(0));
    // The rectangle starts at the whole part of the pad, 36 for a pad of 36.14, and leaves a black
    // margin around it for the blur to spread into.
    cv::rectangle(mask, cv::Rect(int(pad), int(pad), int(std::round(size.width())), int(std::round(size.height()))),
                  cv::Scalar(255), cv::FILLED);
    // A kernel size of zero lets OpenCV derive it from sigma. For 8-bit images it reaches about
    // three sigma to each side, which is the margin that shadowPad() provides.
    cv::GaussianBlur(mask, mask, cv::Size(0, 0), blurSigma(kShadowBlur));
    QImage image(whole, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < whole.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* alpha = mask.ptr<std::uint8_t>(y);
        // A quarter of the mask, so the darkest part of the shadow has an alpha of 63 out of 255.
        // The pixels must be premultiplied because the image's format says they are.
        for (int x = 0; x < whole.width(); ++x) line[x] = qPremultiply(qRgba(0, 0, 0, alpha[x] / 4));
    }
    cached = QPixmap::fromImage(image);
    // The local copy is what gets returned, so a picture the cache drops is only drawn again at a
    // later call.
    QPixmapCache::insert(key, cached);
    return cached;
}

// Three sigma of the blur: 20 * 0.57735 + 0.5 = 12.047, so the pad is about 36.14. The widget's
// size, the shadow's picture and its position all build on this value.
qreal shadowPad() { return 3 * blurSigma(kShadowBlur); }

// The photo's width is what the two side margins leave, and the aspect is width over height: a
// card 176 wide has a photo 158.4 wide and about 161.63 high.
qreal photoHeight(qreal width) { return (1 - 2 * kPolaroidSide) * width / kPhotoAspect; }

// The peg, centred on the card's top edge and rising above it.
QRectF pegOn(const QRectF& card) {
    return {QPointF(card.center().x() - kPeg.width() / 2, card.top() - kPegRise), kPeg};
}

// What a card's picture covers beyond the unturned card: the shadow and the peg.
QRectF unturnedExtent(const QRectF& card, bool peg) {
    const qreal pad = shadowPad();
    // The shadow is dropped first and padded after, so it reaches 26.14 above the card but 46.14
    // below it.
    const QRectF extent = card.united(card.translated(0, kShadowDrop).adjusted(-pad, -pad, pad, pad));
    // With the present constants the peg's rise of 14 lies within the shadow's reach, so the union
    // changes nothing; it counts once the peg rises higher or the shadow shrinks.
    return peg ? extent.united(pegOn(card)) : extent;
}

QTransform turnAbout(QPointF centre, qreal angle) {
    // Qt applies the last call first: a point is moved so that the centre is the origin, then
    // turned, then moved back. With y pointing down, a positive angle turns clockwise on screen.
    return QTransform().translate(centre.x(), centre.y()).rotateRadians(angle).translate(-centre.x(), -centre.y());
}

}  // namespace

ArtGenerator::ArtGenerator(std::int64_t seed)
    : state_(std::uint64_t(((seed % std::int64_t(kModulus)) + std::int64_t(kModulus)) % std::int64_t(kModulus))) {}

double ArtGenerator::next() {
    // The seed itself is never returned: the state advances first, so a seed of 0 gives 12345 /
    // 2147483647 as its first draw.
    state_ = (state_ * 1103515245u + 12345u) % kModulus;
    // The divisor is the largest possible state, so a draw can be exactly 1.0. Code that turns a
    // draw into an index must allow for that.
    return double(state_) / 2147483647.0;
}

void Sparkle::paintAt(QPainter& canvas, QPointF centre, const QBrush& paint, qreal reach) {
    // The controls lie this far from the centre on each axis. For a reach of 50 they are 3 away,
    // and the middle of the upper right side passes 14 right of and 14 above the centre.
    const qreal near = 0.06 * reach;
    const QPointF c = centre;
    QPainterPath star(c + QPointF(0, -reach));
    star.quadTo(c + QPointF(near, -near), c + QPointF(reach, 0));
    star.quadTo(c + QPointF(near, near), c + QPointF(0, reach));
    star.quadTo(c + QPointF(-near, near), c + QPointF(-reach, 0));
    star.quadTo(c + QPointF(-near, -near), c + QPointF(0, -reach));
    star.closeSubpath();
    // Filling a path leaves the painter's pen and brush alone, so no save is needed. Smooth edges
    // depend on the antialiasing the caller has set.
    canvas.fillPath(star, paint);
}

void paintTree(QPainter& painter, const QRectF& box) {
    enterSpace(painter, box, kTreeSpace);
    QPen line(XmasColors::gold, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);
    // Runs from the top down the left side, across the foot and up the right side; drawPolygon()
    // joins the last point to the top.
    painter.drawPolygon(QPolygonF({{100, 40},
                                   {40, 140},
                                   {72, 140},
                                   {24, 214},
                                   {62, 214},
                                   {12, 276},
                                   {188, 276},
                                   {138, 214},
                                   {176, 214},
                                   {128, 140},
                                   {160, 140}}));
    // Open at the top, where the foot line of the tree already closes the trunk.
    painter.drawPolyline(QPolygonF({{92, 276}, {92, 296}, {108, 296}, {108, 276}}));
    // The beads, balls and star that follow are filled only; with the gold pen still on, they
    // would grow by its width.
    painter.setPen(Qt::NoPen);

    struct Quad {
        QPointF start, control, end;
    };
    for (const Quad& string : {Quad{{58, 128}, {100, 150}, {142, 124}}, Quad{{40, 200}, {100, 228}, {160, 196}},
                               Quad{{26, 262}, {100, 290}, {174, 258}}}) {
        // Thirteen beads, with one on each end of the string. The controls are midway in x, so the
        // spacing across is even: the first string runs from 58 to 142 in steps of 7.
        for (int bead = 0; bead <= 12; ++bead)
            dot(painter, onQuad(string.start, string.control, string.end, bead / 12.0), 1.2, XmasColors::gold);
    }

    struct Ball {
        QPointF centre;
        bool gold;
    };
    // Placed by hand to hang just under the strings: the first string's middle is at y = 138 and
    // its ball at 141. Moving a string means moving its three balls.
    for (const Ball& ball : {Ball{{70, 135}, false}, Ball{{100, 141}, true}, Ball{{130, 132}, false},
                             Ball{{58, 208}, true}, Ball{{100, 216}, false}, Ball{{142, 205}, true},
                             Ball{{50, 270}, false}, Ball{{100, 280}, true}, Ball{{150, 268}, false}}) {
        dot(painter, ball.centre, 4, ball.gold ? XmasColors::gold : XmasColors::cream);
    }

    struct Snow {
        qreal x1, x2, y;
    };
    const QColor snow = withOpacity(XmasColors::cream, 0.95);
    // The upper four span the outer ends of the branches in the outline above, and the last two
    // only the corners of the foot, so these numbers must follow the outline.
    for (const Snow& end : {Snow{24, 62, 214}, Snow{138, 176, 214}, Snow{40, 72, 140}, Snow{128, 160, 140},
                            Snow{12, 48, 276}, Snow{152, 188, 276}}) {
        const qreal middle = (end.x1 + end.x2) / 2;
        QPainterPath lens({end.x1, end.y});
        // The curve rises half as far as its control, so the snow stands 4 units above the edge
        // and, with the 6 below, hangs 3 under it.
        lens.quadTo(middle, end.y - 8, end.x2, end.y);
        lens.quadTo(middle, end.y + 6, end.x1, end.y);
        lens.closeSubpath();
        painter.fillPath(lens, snow);
    }

    // The glow goes down before the star, which would otherwise be tinted by it.
    dot(painter, {100, 30}, 22, withOpacity(XmasColors::gold, 0.18));
    QPolygonF star;
    for (int j = 0; j < 10; ++j) {
        // Starts straight up and turns 36 degrees a step, with even points on the outer radius and
        // odd ones on the inner: point 0 is (100, 16), point 1 about (104.1, 26.3).
        const qreal angle = j * std::numbers::pi / 5 - std::numbers::pi / 2;
        const qreal radius = j % 2 == 0 ? 16 : 7;
        star << QPointF(100 + radius * std::cos(angle), 32 + radius * std::sin(angle));
    }
    painter.setBrush(XmasColors::gold);
    painter.drawPolygon(star);
    painter.restore();
}

void paintHat(QPainter& painter, const QRectF& box) {
    enterSpace(painter, box, kHatSpace);
    QPainterPath body({10, 62});
    body.quadTo(22, 4, 62, 6);
    body.quadTo(90, 10, 92, 37);
    body.quadTo(78, 24, 66, 29);
    body.quadTo(80, 48, 86, 62);
    body.closeSubpath();
    painter.fillPath(body, XmasColors::red);
    // A save of its own, so that the clip ends before the brim and the pompom, which lie partly
    // outside the body.
    painter.save();
    painter.setClipPath(body);
    painter.fillRect(QRectF(58, 0, 42, kHatSpace.height()), withOpacity(XmasColors::darkRed, 0.6));
    painter.restore();
    painter.setBrush(XmasColors::cream);
    // The corner radius is half the brim's height of 21, which makes the ends full half circles.
    // The brim covers the body's lower edge at y = 62.
    painter.drawRoundedRect(QRectF(QPointF(0, 56), QPointF(98, 77)), 10.5, 10.5);
    // The right edge is at 92 + 11 = 103, which kPompomReach repeats for the widget's width;
    // change them together.
    dot(painter, {92, 38}, 11, XmasColors::cream);
    painter.restore();
}

void paintPresent(QPainter& painter, const QRectF& box, const QColor& boxColor, const QColor& ribbonColor) {
    enterSpace(painter, box, kPresentSpace);
    painter.setBrush(boxColor);
    painter.drawRoundedRect(QRectF(QPointF(10, 40), QPointF(90, 98)), 5, 5);
    // The lid overlaps the box by 4 units, so no gap shows between their rounded corners.
    painter.drawRoundedRect(QRectF(QPointF(4, 28), QPointF(96, 44)), 5, 5);
    painter.setBrush(ribbonColor);
    painter.drawRect(QRectF(QPointF(44, 28), QPointF(56, 98)));
    painter.drawRect(QRectF(QPointF(4, 33), QPointF(96, 39)));
    // The two loops mirror each other about x = 50, so a change to one needs 100 - x in the other.
    painter.fillPath(loop({50, 26}, {34, 6}, {26, 20}, {30, 30}), ribbonColor);
    painter.fillPath(loop({50, 26}, {66, 6}, {74, 20}, {70, 30}), ribbonColor);
    painter.restore();
}

void paintBow(QPainter& painter, const QRectF& box) {
    enterSpace(painter, box, kBowSpace);
    // The control at y = -6 lies outside the space, but the curve only rises to about y = 10, so
    // the box does not cut it. The second loop is the mirror image about x = 70.
    painter.fillPath(loop({70, 40}, {30, -6}, {12, 18}, {2, 38}), XmasColors::red);
    painter.fillPath(loop({70, 40}, {110, -6}, {128, 18}, {138, 38}), XmasColors::red);
    // Curves from the knot to the tip, cuts straight across the ribbon's end to the corner, and
    // curves back to a point 4 units below the start.
    const auto tail = [](QPointF out, QPointF tip, QPointF corner, QPointF back) {
        QPainterPath path({70, 40});
        path.quadTo(out, tip);
        path.lineTo(corner);
        path.quadTo(back, {70, 44});
        path.closeSubpath();
        return path;
    };
    painter.fillPath(tail({40, 50}, {34, 86}, {50, 80}, {58, 58}), XmasColors::darkRed);
    painter.fillPath(tail({100, 50}, {106, 86}, {90, 80}, {82, 58}), XmasColors::darkRed);
    // Painted last to cover the place where the loops and tails meet.
    dot(painter, {70, 40}, 11, XmasColors::darkRed);
    painter.restore();
}

void paintWreath(QPainter& painter, const QRectF& box) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Taken from the width alone, while the centre comes from the whole box, so the ring fits only
    // a square box.
    const qreal s = box.width() / kWreathSide;
    const QPointF centre = box.center();
    // A radius of 52 under a pen of 22 covers 41 to 63 units from the centre, inside the half side
    // of 66.
    const QRectF ring(centre - QPointF(52 * s, 52 * s), QSizeF(104 * s, 104 * s));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(XmasColors::holly, 22 * s, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(ring);

    // Qt's angles turn the other way from the drawing's, which go from the right towards the bottom.
    painter.setPen(QPen(XmasColors::leaf, 10 * s, Qt::SolidLine, Qt::FlatCap));
    // A leaf spans 0.2 radians, about 11.46 degrees. With one starting at each 20 degrees, about
    // 8.54 degrees of the darker ring show between two leaves.
    const qreal sweep = 0.2 * 180 / std::numbers::pi;
    for (int i = 0; i < 18; ++i) {
        QPainterPath leaf;
        leaf.arcMoveTo(ring, -i * 20.0);
        leaf.arcTo(ring, -i * 20.0, -sweep);
        painter.drawPath(leaf);
    }
    painter.setPen(Qt::NoPen);
    // Degrees run clockwise from the right here because y points down, so -90 is the top.
    const auto around = [&](qreal degrees, qreal radius) {
        const qreal angle = degrees * std::numbers::pi / 180;
        return centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    };
    for (int i = 0; i < 6; ++i) {
        // Six red berries start at the top, 60 degrees apart, with a gold one 30 degrees after
        // each. The red ones reach 58 + 5 = 63 units, level with the ring's outer edge.
        dot(painter, around(i * 60 - 90, 58 * s), 5 * s, XmasColors::red);
        dot(painter, around(i * 60 - 60, 58 * s), 3.5 * s, XmasColors::gold);
    }

    // Units from the wreath's centre. The bow's lowest points are at 76, which is 10 past the half
    // side of 66 and is the amount the widget adds to its height.
    const auto at = [&](qreal x, qreal y) { return centre + QPointF(x * s, y * s); };
    QPainterPath bow(at(-14, 54));
    bow.quadTo(at(-26, 72), at(-20, 76));
    bow.quadTo(at(-8, 66), at(0, 56));
    bow.quadTo(at(8, 66), at(20, 76));
    bow.quadTo(at(26, 72), at(14, 54));
    bow.quadTo(at(0, 48), at(-14, 54));
    bow.closeSubpath();
    painter.fillPath(bow, XmasColors::red);
    painter.restore();
}

void paintGarland(QPainter& painter, const QRectF& box, qreal sag, bool lights) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = box.width();
    const qreal h = box.height();
    const QPointF start = box.topLeft() + QPointF(0, 0.12 * h);
    // The depth scales in proportion to `sag`: 0.35 puts the control at 0.68 of the height, 0.7 at
    // 1.36, which brings the string's middle to 0.76.
    const QPointF control = box.topLeft() + QPointF(w / 2, kGarlandControl * sag / kGarlandSag * h);
    const QPointF end = box.topLeft() + QPointF(w, 0.2 * h);
    QPainterPath string(start);
    string.quadTo(control, end);
    painter.strokePath(string, QPen(XmasColors::gold, 2));
    if (lights) {
        painter.setPen(Qt::NoPen);
        // The control is midway across, so `t` is also the part of the width: in a box 400 wide
        // the lights are at 60, 144, 256 and 340.
        for (qreal t : {0.15, 0.36, 0.64, 0.85}) dot(painter, onQuad(start, control, end, t), 3, XmasColors::cream);
    }
    painter.restore();
}

GoldTree::GoldTree(qreal height, QWidget* parent) : QWidget(parent) {
    // sizeOf() works from a width, so the height is turned into one first: 150 becomes 100, which
    // gives 100 x 150.
    setFixedSize(ceilSize(sizeOf(kTreeSpace, height * kTreeSpace.width() / kTreeSpace.height())));
}

void GoldTree::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintTree(painter, rect());
}

SantaHat::SantaHat(qreal width, QWidget* parent) : QWidget(parent), width_(width) {
    const QSizeF hat = sizeOf(kHatSpace, width);
    // Only the width is enlarged: a hat 100 wide needs a widget of 103 x 80.
    setFixedSize(ceilSize({hat.width() * kPompomReach / kHatSpace.width(), hat.height()}));
}

void SantaHat::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The box is the hat's own size and not rect(), which would stretch the hat over the strip
    // kept for the pompom.
    paintHat(painter, QRectF(QPointF(0, 0), sizeOf(kHatSpace, width_)));
}

Present::Present(qreal side, QColor boxColor, QColor ribbonColor, QWidget* parent)
    : QWidget(parent), box_(std::move(boxColor)), ribbon_(std::move(ribbonColor)) {
    setFixedSize(ceilSize({side, side}));
}

void Present::setColors(const QColor& boxColor, const QColor& ribbonColor) {
    if (boxColor == box_ && ribbonColor == ribbon_) return;
    box_ = boxColor;
    ribbon_ = ribbonColor;
    update();
}

void Present::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintPresent(painter, rect(), box_, ribbon_);
}

Bow::Bow(qreal width, QWidget* parent) : QWidget(parent) { setFixedSize(ceilSize(sizeOf(kBowSpace, width))); }

void Bow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBow(painter, rect());
}

Wreath::Wreath(qreal side, QWidget* child, QWidget* parent) : QWidget(parent), side_(side) {
    // A side of 132 gives 132 x 142, the extra 10 holding the bow.
    setFixedSize(ceilSize({side, side * (1 + kWreathBowBelow / kWreathSide)}));
    // The child is required: it is used without a null check, and the wreath then owns it. Its
    // geometry is set once here, with no layout to change it later.
    child->setParent(this);
    const qreal inset = kWreathInset * side;
    child->setGeometry(QRectF(inset, inset, side - 2 * inset, side - 2 * inset).toRect());
}

void Wreath::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintWreath(painter, QRectF(0, 0, side_, side_));
}

Garland::Garland(qreal sag, bool lights, QWidget* parent) : QWidget(parent), sag_(sag), lights_(lights) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Garland::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintGarland(painter, rect(), sag_, lights_);
}

Bauble::Bauble(qreal diameter, QColor color, QWidget* child, QWidget* parent)
    : QWidget(parent), diameter_(diameter), color_(std::move(color)) {
    setFixedSize(ceilSize({diameter, 1.15 * diameter}));
    if (!child) return;
    // Centred in the ball below the cap, whatever size the child comes to want.
    auto* ball = new QGridLayout(this);
    // The top margin is the cap's height, 15 for a diameter of 100, which leaves the layout just
    // the ball's square to centre in.
    ball->setContentsMargins(0, int(std::round(0.15 * diameter)), 0, 0);
    ball->addWidget(child, 0, 0, Qt::AlignCenter);
}

QRadialGradient Bauble::shade(const QColor& color) {
    // Over the box of what it fills: (-0.3, -0.4) from the centre in half sizes, half the side out.
    QRadialGradient gradient(QPointF(0.35, 0.3), 0.5);
    // The coordinates are fractions of the filled shape's bounds, so one gradient fits a ball of
    // any diameter.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, mixed(color, Qt::white, 0.22));
    gradient.setColorAt(0.55, color);
    // The gradient pads past its radius, so points over half a side from the light spot, such as
    // the lower right rim, keep this darkest colour.
    gradient.setColorAt(1, mixed(color, Qt::black, 0.28));
    return gradient;
}

void Bauble::paint(QPainter& painter, QPointF topLeft, qreal diameter, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.translate(topLeft);
    const qreal d = diameter;
    painter.setBrush(XmasColors::gold);
    // Centred, from 0.35 to 0.65 of the diameter; its foot meets the ball's top at 0.15.
    painter.drawRoundedRect(QRectF(0.35 * d, 0, 0.3 * d, 0.15 * d), 2, 2);
    painter.setBrush(shade(color));
    painter.drawEllipse(QRectF(0, 0.15 * d, d, d));
    painter.restore();
}

void Bauble::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, {0, 0}, diameter_, color_);
}

Polaroid::Polaroid(PolaroidArt art, QWidget* parent) : QWidget(parent), art_(std::move(art)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QRectF card(QPointF(0, 0), cardSize(art_.width));
    // Reads `art_`, since the parameter has been moved from. The widget gets the bounding box of
    // the turned card with its shadow; at angle 0 and width 176 that is about 248.28 x 272.63,
    // rounded up.
    const QRectF turned = turnAbout(card.center(), art_.angle).mapRect(unturnedExtent(card, art_.peg));
    setFixedSize(ceilSize(turned.size()));
}

QSizeF Polaroid::cardSize(qreal width) {
    return {width, (kPolaroidSide + kPolaroidBottom) * width + photoHeight(width)};
}

QRectF Polaroid::cardRect() const {
    const QRectF card(QPointF(0, 0), cardSize(art_.width));
    const QRectF turned = turnAbout(card.center(), art_.angle).mapRect(unturnedExtent(card, art_.peg));
    // Shifts the turned outline's top left corner to the widget's origin. At angle 0 the card then
    // starts at about (36.14, 26.14). The outline must be worked out as in the constructor, or the
    // widget's edge would cut it.
    return card.translated(-turned.topLeft());
}

// Whole pixels only: at angle 0, a card wanted at (100, 100) puts the widget at (64, 74).
void Polaroid::moveCardTo(QPointF topLeft) { move((topLeft - cardRect().topLeft()).toPoint()); }

void Polaroid::paint(QPainter& painter, const QRectF& card, const PolaroidArt& art) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // `true` combines the turn with the transform already set; replacing it would lose the
    // caller's offset and scale.
    painter.setTransform(turnAbout(card.center(), art.angle), true);
    const qreal w = card.width();
    const qreal pad = shadowPad();
    // The shadow lies under the card and inside the turn, so its drop tilts along with the card.
    painter.drawPixmap(card.topLeft() + QPointF(-pad, kShadowDrop - pad), shadowPicture(card.size(), pad));
    painter.fillRect(card, Qt::white);

    const QRectF photo(card.left() + kPolaroidSide * w, card.top() + kPolaroidSide * w, (1 - 2 * kPolaroidSide) * w,
                       photoHeight(w));
    if (art.photo) {
        // Confines the clip and whatever the callback changes on the painter to the photo.
        // Intersecting keeps a clip the caller has set.
        painter.save();
        painter.setClipRect(photo, Qt::IntersectClip);
        art.photo(painter, photo);
        painter.restore();
    }
    if (art.caption) {
        QFont font(QStringLiteral("VelmoorSerif"));
        const qreal size = kCaptionSize * w;
        // QFont accepts only pixel sizes above zero, so a tiny card still gets 1. A width of 176
        // gives 12.67, rounded to 13.
        font.setPixelSize(std::max(1, int(std::round(size))));
        font.setWeight(QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, -0.02 * size);
        painter.setFont(font);
        painter.setPen(XmasColors::pine);
        const QRectF line(photo.left(), card.bottom() - kCaptionLift * w - 1.1 * size, photo.width(), 1.1 * size);
        // Measured with the same font and letter spacing it is drawn in; a long caption ends in an
        // ellipsis within the photo's width.
        const QString text = QFontMetricsF(font).elidedText(*art.caption, Qt::ElideRight, line.width());
        painter.drawText(line, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    // A badge may be set without a painter, and calling an empty std::function throws.
    if (art.badge && art.badge->paint) {
        const QSizeF size = art.badge->size;
        art.badge->paint(painter, QRectF(QPointF(card.right() - kBadgeRight * w - size.width(),
                                                 card.bottom() - kBadgeBottom * w - size.height()),
                                         size));
    }
    // Last, so that the peg lies over the card's edge and the photo.
    if (art.peg) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(XmasColors::pegTan);
        painter.drawRoundedRect(pegOn(card), 3, 3);
    }
    painter.restore();
}

void Polaroid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, cardRect(), art_);
}
