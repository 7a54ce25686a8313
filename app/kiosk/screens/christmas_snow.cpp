/*
 * Paints the Christmas skin's falling snow, the lit backdrop with its drifts, and the snow caps
 * that hang over widgets. Positions and shapes are recomputed from fixed seeds and a time value at
 * each paint, so no flake is stored. The backdrop stacks the snow over a cached picture and the
 * page's widget over the snow. A cap reaches beyond its widget's box, where that widget cannot
 * paint, so a separate sibling layer draws it and must follow the owner's parent, geometry,
 * visibility and stacking order.
 */
#include "app/kiosk/screens/christmas_snow.h"

#include <QEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/kiosk/screens/christmas_art.h"

namespace {

// Fixed because the whole fall is generated anew for each frame: another seed per frame would
// scatter the flakes instead of moving them.
constexpr int kSnowSeed = 11;
// Wherever the skin lets snow fall.
constexpr int kFlakes = 130;
constexpr int kSparkles = 10;
constexpr qreal kSway = 12;
constexpr qreal kSparkleOpacity = 0.7;
// Where the backdrop is lit, in units of its half sizes from its centre, and how far its
// gradient reaches, in shorter sides.
constexpr QPointF kBackdropLight{-0.2, -0.36};
constexpr qreal kBackdropReach = 1.25;
// The cap layer's reach beyond its box: on each side, and below the longest drip.
constexpr qreal kCapSide = 3;
constexpr qreal kCapBelowDrip = 14;
// Drips keep this far from the box's sides.
constexpr qreal kDripMargin = 6;

// One snow bank of a band `w` x `h`: up the left edge to `a`, bumps through `b`, `c` and
// `d` (parts of the height), down the right edge.
QPainterPath bank(qreal w, qreal h, qreal a, qreal b, qreal c, qreal d) {
    // The last bump's control point can lie above the band: with `b` 0.22 it sits at -0.03 `h`.
    // The curve only bends towards it and peaks near 0.14 `h`, so the snow stays inside the band.
    QPainterPath path({0, h});
    path.lineTo(0, a * h);
    path.quadTo(0.16 * w, b * h, 0.33 * w, c * h);
    path.quadTo(0.5 * w, d * h, 0.67 * w, b * h);
    path.quadTo(0.84 * w, (b - 0.25) * h, w, c * h);
    path.lineTo(w, h);
    path.closeSubpath();
    return path;
}

// Places `widget` directly over `below` among their parent's children.
void stackOver(QWidget* widget, QWidget* below) {
    // Qt keeps sibling widgets in stacking order, lowest first, so the first other non-window
    // widget after `below` is the one to slip under. Both widgets must already share a parent.
    const QObjectList& siblings = below->parentWidget()->children();
    const qsizetype at = siblings.indexOf(below);
    for (qsizetype i = at + 1; i < siblings.size(); ++i) {
        auto* sibling = qobject_cast<QWidget*>(siblings[i]);
        if (sibling && sibling != widget && !sibling->isWindow()) {
            widget->stackUnder(sibling);
            return;
        }
    }
    // Nothing else lies above `below`, so the top of the stack is directly over it.
    widget->raise();
}

// The cap's own layer: paints the cap over its owner's box, takes no input.
class CapLayer final : public QWidget {
public:
    CapLayer(const SnowCapped& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The owner's geometry is in the parent's coordinates, the painter in the layer's. With
        // the owner at (100, 50) and the layer at (97, 40), the box starts at (3, 10).
        owner_.cap().paint(painter, QRectF(owner_.geometry()).translated(-QPointF(pos())));
    }

private:
    const SnowCapped& owner_;
};

}  // namespace

// Takes exactly seven draws whatever the time, so every flake keeps its own numbers from frame to
// frame. Only the fraction of `fallen` counts, which brings a flake back in at the top: a start of
// 0.7, speed 1.1 and `t` 0.5 give 1.25, a quarter of the way down. Multiplying two draws for the
// radius favours small flakes.
SnowFlake SnowFlake::next(ArtGenerator& generator, QSizeF size, double t) {
    const double r1 = generator.next();
    const double r2 = generator.next();
    const double r3 = generator.next();
    const double r4 = generator.next();
    const double r5 = generator.next();
    const double r6 = generator.next();
    const double r7 = generator.next();
    const double speed = 0.5 + 1.2 * r3;
    const double fallen = r2 + t * speed;
    return {.centre = {r1 * size.width() + kSway * std::sin(2 * std::numbers::pi * (t * speed + r6)),
                       (fallen - std::floor(fallen)) * size.height()},
            .radius = 0.8 + 3.2 * r4 * r5,
            .opacity = 0.18 + 0.5 * r7};
}

void paintSnowFall(QPainter& painter, QSizeF size, double t, int flakes) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    ArtGenerator generator(kSnowSeed);
    for (int i = 0; i < flakes; ++i) {
        const SnowFlake flake = SnowFlake::next(generator, size, t);
        painter.setOpacity(flake.opacity);
        painter.drawEllipse(flake.centre, flake.radius, flake.radius);
    }
    // The sparkles do not depend on `t` and stand still. They continue the flakes' generator, so
    // another flake count also moves them.
    painter.setOpacity(kSparkleOpacity);
    for (int i = 0; i < kSparkles; ++i) {
        const double x = generator.next() * size.width();
        const double y = 0.88 * generator.next() * size.height();
        const double reach = 4 + 5 * generator.next();
        Sparkle::paintAt(painter, {x, y}, XmasColors::gold, reach);
    }
    painter.restore();
}

void paintDrift(QPainter& painter, const QRectF& band) {
    painter.save();
    painter.translate(band.topLeft());
    painter.setPen(Qt::NoPen);
    const qreal w = band.width();
    const qreal h = band.height();
    QColor back = XmasColors::cream;
    back.setAlphaF(0.12f);
    painter.fillPath(bank(w, h, 0.56, 0.22, 0.51, 0.8), back);
    QColor front = XmasColors::cream;
    front.setAlphaF(0.16f);
    // Painted over the back bank: where the two overlap, the cream adds up to about 0.26 opacity.
    painter.fillPath(bank(w, h, 0.71, 0.44, 0.69, 0.93), front);
    painter.restore();
}

SnowFall::SnowFall(int flakes, const KioskSeams& seams, QWidget* parent)
    : QWidget(parent), flakes_(flakes), clock_(seams.steadyClock()), frames_(seams.timer()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

double SnowFall::value() const {
    // Not shown yet: the snow stands at the start of its cycle. Afterwards the remainder repeats
    // it, so 1.25 cycles give 0.25.
    if (!start_) return 0;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now() - *start_);
    return double(elapsed.count() % cycle.count()) / double(cycle.count());
}

void SnowFall::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Set on the first show only, so a screen shown again picks up the running cycle instead of
    // restarting it.
    if (!start_) start_ = clock_.now();
    // Only this widget: the frames must not draw the page under it again.
    frames_.start(frame, [this] { update(); });
}

void SnowFall::hideEvent(QHideEvent* event) {
    // Unseen, the snow needs no frames; the animation's time runs on.
    frames_.stop();
    QWidget::hideEvent(event);
}

void SnowFall::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSnowFall(painter, size(), value(), flakes_);
}

ChristmasBackdrop::ChristmasBackdrop(QWidget* child, bool drifts, const KioskSeams& seams, QWidget* parent)
    : QWidget(parent), drifts_(drifts), snow_(new SnowFall(kFlakes, seams)), child_(child) {
    // The gradient covers every pixel: what lies under the backdrop is never drawn for it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The layout makes the backdrop the parent of both widgets, which ties their lifetime to it.
    auto* layers = new QStackedLayout(this);
    layers->setStackingMode(QStackedLayout::StackAll);
    layers->addWidget(snow_);
    layers->addWidget(child_);
    // The shown widget of a stack of all is the one on top.
    layers->setCurrentWidget(child_);
}

void ChristmasBackdrop::paintBackground(QPainter& painter, const QRectF& area, bool drifts) {
    // For an area of 1080 x 1920 the light sits at (432, 614.4), up and left of the centre, and
    // the gradient reaches 1350.
    const QPointF centre = area.center() + QPointF(kBackdropLight.x() * area.width() / 2,
                                                   kBackdropLight.y() * area.height() / 2);
    QRadialGradient gradient(centre, kBackdropReach * std::min(area.width(), area.height()));
    gradient.setColorAt(0, XmasColors::backdropLight);
    gradient.setColorAt(0.48, XmasColors::backdropMiddle);
    gradient.setColorAt(1, XmasColors::backdropDark);
    painter.fillRect(area, gradient);
    if (drifts) paintDrift(painter, QRectF(area.left(), area.bottom() - driftHeight, area.width(), driftHeight));
}

void ChristmasBackdrop::paintEvent(QPaintEvent*) {
    // The snow's frames draw the backdrop under it again each time: from a picture, made
    // once per size.
    const qreal ratio = devicePixelRatioF();
    // Compared in device pixels, so a move to a screen with another pixel ratio also renews the
    // picture. The ratio is set before painting starts, which lets the painter work in the
    // widget's own coordinates.
    if (background_.size() != size() * ratio) {
        background_ = QPixmap(size() * ratio);
        background_.setDevicePixelRatio(ratio);
        QPainter picture(&background_);
        picture.setRenderHint(QPainter::Antialiasing);
        paintBackground(picture, rect(), drifts_);
    }
    QPainter(this).drawPixmap(0, 0, background_);
}

// Runs clockwise from the left corner: bumps along the top, then drips back along the lower edge.
// The box's top lies at y = `depth`, so the snow above it has smaller values. The seed is fixed,
// so one width always gives the same outline. With `w` 400, `depth` 10 and `cornerRadius` 20, the
// path starts at (0, 22) and the first bump at (14, 6.5).
QPainterPath SnowCap::outline(qreal w) const {
    ArtGenerator generator(seed);
    // A narrow box gets smaller corners, so that the two leave room for bumps: at `w` 40 a radius
    // of 20 becomes 10.
    const qreal k = std::min(cornerRadius, w / 4);
    const qreal e = depth + 2;
    const qreal rightCorner = w - 0.7 * k;
    QPainterPath path({0, e + 0.5 * k});
    path.quadTo(0, e - 2, 0.7 * k, e - 0.55 * depth);
    for (qreal x = 0.7 * k; x < rightCorner;) {
        const double r1 = generator.next();
        const double r2 = generator.next();
        const double r3 = generator.next();
        // The last bump is cut to end exactly at the right corner, which also ends the loop.
        const qreal next = std::min(x + 30 + 40 * r1, rightCorner);
        path.quadTo((x + next) / 2, 0.6 * depth * r2 - 1, next, e - (0.35 + 0.35 * r3) * depth);
        x = next;
    }
    path.quadTo(w, e - 2, w, e + 0.5 * k);
    for (qreal x = w - kDripMargin; x > kDripMargin;) {
        const double r1 = generator.next();
        const double r2 = generator.next();
        const double r3 = generator.next();
        const double r4 = generator.next();
        const qreal y = e + 3 + 2 * r4;
        path.lineTo(x, y);
        const qreal start = x - (14 + 40 * r1);
        const qreal end = start - (8 + 12 * r2);
        // A drip that would cross the left margin is dropped, and the edge runs straight on to the
        // left side.
        if (end < kDripMargin) break;
        path.lineTo(start, y);
        const qreal tip = y + 3 + longestDrip * r3;
        // Both control points lie at `tip`, so the drip itself hangs only three quarters of the
        // way down to it.
        path.cubicTo(start, tip, end, tip, end, y);
        x = end;
    }
    path.lineTo(0, e + 5);
    path.closeSubpath();
    return path;
}

QRectF SnowCap::layerAround(const QRectF& box) const {
    // The lowest control point lies at most 10 below `depth` plus `longestDrip` for draws up to 1,
    // and the shadow adds 2, so the 14 of `kCapBelowDrip` leaves 2 to spare. Raise it if `outline`
    // or the shadow reaches further down.
    return {box.left() - kCapSide, box.top() - depth, box.width() + 2 * kCapSide,
            depth + longestDrip + kCapBelowDrip};
}

void SnowCap::paint(QPainter& painter, const QRectF& box) const {
    const QPainterPath path = outline(box.width()).translated(box.left(), box.top() - depth);
    // The shadow is the same shape 2 lower and goes first, so the white leaves only its lower rim
    // showing.
    painter.fillPath(path.translated(0, 2), XmasColors::snowShadow);
    painter.fillPath(path, Qt::white);
}

SnowCapped::SnowCapped(QWidget* child, SnowCap cap, QWidget* parent) : QWidget(parent), child_(child), cap_(cap) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child_);
    _placeLayer();
}

// The layer is a child of this widget's parent, not of this widget, so Qt would not delete it
// along with its owner, to which it holds a reference.
SnowCapped::~SnowCapped() { delete layer_; }

void SnowCapped::setCap(const SnowCap& cap) {
    if (cap == cap_) return;
    cap_ = cap;
    _placeLayer();
    // A new cap may leave the layer's geometry as it was, and then moving it alone would not
    // repaint it.
    if (layer_) layer_->update();
}

bool SnowCapped::event(QEvent* event) {
    // Each of these can leave the layer in the wrong parent, place, state or order; size changes
    // come through `resizeEvent`.
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        _placeLayer();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void SnowCapped::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeLayer();
}

// Brings the layer in line with its owner and can be called at any time, as it sets everything
// from the current state. Without a parent there is nowhere to put a layer, so none is kept.
void SnowCapped::_placeLayer() {
    QWidget* parent = parentWidget();
    if (!parent) {
        delete layer_;
        return;
    }
    if (!layer_) layer_ = new CapLayer(*this, parent);
    else if (layer_->parentWidget() != parent) layer_->setParent(parent);
    // Rounded outwards to whole pixels, so that a fractional cap is not cut at the edges.
    layer_->setGeometry(cap_.layerAround(geometry()).toAlignedRect());
    stackOver(layer_, this);
    // Comes last because `setParent` hides a widget, and a new child of a visible parent starts
    // hidden. `isHidden` tells the owner's own state: if only an ancestor is hidden, the layer
    // stays ready to appear with it.
    layer_->setVisible(!isHidden());
}
