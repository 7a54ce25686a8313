#pragma once

// The Christmas skin's snow: the falling snow with its sparkles, the drifts, the pine-green
// backdrop that carries both, and the snow caps laid on cards and buttons.

#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <chrono>
#include <optional>

#include "app/kiosk/kiosk_timing.h"
#include "app/support/repeating_timer.h"

class ArtGenerator;
class QPainter;

// One flake of the falling snow.
struct SnowFlake {
    QPointF centre;
    qreal radius = 0;
    qreal opacity = 0;

    // The next flake of `generator` (seven draws) in an area of `size` at animation value
    // `t` (0..1 over the snow's cycle).
    static SnowFlake next(ArtGenerator& generator, QSizeF size, double t);
};

// The snow in an area of `size` at animation value `t`: `flakes` white flakes falling and
// swaying, then ten gold sparkles standing still. Every flake is worked out again from the
// seed at each paint.
void paintSnowFall(QPainter& painter, QSizeF size, double t, int flakes);

// Two cream snow banks filling `band` from its bottom edge.
void paintDrift(QPainter& painter, const QRectF& band);

// Falling snow over the whole of its area, pointer input passing through. The animation
// runs from the first show, one cycle every 30 seconds, and repaints this widget alone: its
// frames ask for no other widget to be drawn, though the widgets it overlaps are drawn
// again where it does.
class SnowFall : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds cycle{30'000};
    static constexpr std::chrono::milliseconds frame{16};

    // The clock and the frame timer come from `seams`: the program's unless a test passes
    // its own time.
    explicit SnowFall(int flakes, const KioskSeams& seams = {}, QWidget* parent = nullptr);

    // The animation value now: 0 until the first show.
    double value() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int flakes_;
    const SteadyClock& clock_;
    RepeatingTimer frames_;
    std::optional<std::chrono::steady_clock::time_point> start_;
};

// The skin's page: a pine-green radial gradient, optionally the drifts along the bottom,
// falling snow, and `child` over all of it, each filling the area.
class ChristmasBackdrop : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal driftHeight = 90;

    ChristmasBackdrop(QWidget* child, bool drifts, const KioskSeams& seams = {}, QWidget* parent = nullptr);

    // The gradient and drifts alone.
    static void paintBackground(QPainter& painter, const QRectF& area, bool drifts);

    SnowFall* snow() const { return snow_; }
    QWidget* child() const { return child_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool drifts_;
    QPixmap background_;
    SnowFall* snow_;
    QWidget* child_;
};

// The shape of a snow cap.
struct SnowCap {
    qreal cornerRadius = 0;
    int seed = 0;
    qreal longestDrip = 0;
    qreal depth = 0;
    friend bool operator==(const SnowCap&, const SnowCap&) = default;

    // The cap of a box `width` wide: x from the box's left edge, y from `depth` above its
    // top edge. Rounded bumps along the top, drips hanging from right to left.
    QPainterPath outline(qreal width) const;
    // The area the cap covers around `box`: 3 beyond it on each side, from `depth` above
    // its top to `longestDrip` + 14 below it.
    QRectF layerAround(const QRectF& box) const;
    // Paints the cap over `box` (a shadow 2 lower, then white).
    void paint(QPainter& painter, const QRectF& box) const;
};

// Snow lying on `child`: the cap is drawn over the child and beyond its edges, in a layer
// that pointer input passes through. The child keeps its own size; the layer is a sibling
// of this widget that follows it (in its parent, over it).
class SnowCapped : public QWidget {
    Q_OBJECT
public:
    SnowCapped(QWidget* child, SnowCap cap, QWidget* parent = nullptr);
    ~SnowCapped() override;

    // Draws the cap again when its shape differs.
    void setCap(const SnowCap& cap);
    const SnowCap& cap() const { return cap_; }
    QWidget* child() const { return child_; }
    // The cap's layer; none while this widget has no parent.
    QWidget* layer() const { return layer_; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The layer follows this widget's parent, place and visibility.
    void _placeLayer();

    QWidget* child_;
    SnowCap cap_;
    QPointer<QWidget> layer_;
};
