#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QWidget>
#include <optional>

class LiquifyController;

// The liquify tool's layer over the fitted photo: a mouse drag (one pointer) is a stroke of
// dabs, two fingers (Qt's pinch gesture) set only the controller's view transform. It draws
// the freeze mask and the brush outline under the pointer, and follows the controller. It
// covers its parent, where the viewer fits the photo of `imageSize` (the rendered
// preview's pixels); a stroke that leaves the photo dabs along its edge.
class LiquifyOverlay : public QWidget {
    Q_OBJECT

public:
    LiquifyOverlay(LiquifyController& controller, QSize imageSize, QWidget* parent = nullptr);

    // Where the fitted photo lies in the overlay.
    QRectF photoRect() const;
    // `point` of the overlay in photo coordinates, each clamped to 0..1.
    QPointF normalised(QPointF point) const;
    const std::optional<QPointF>& hover() const { return hover_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // One gesture runs while a mouse button or a pinch is down, however the two overlap.
    bool _gestureOpen() const { return mouseDown_ || pinching_; }
    void _beginGesture();
    // An update of the gesture with `pointers` down around `focal` (overlay coordinates),
    // `scale` the pinch's spread since it began.
    void _updateGesture(int pointers, QPointF focal, double scale = 1);
    void _endGesture();
    void _endStroke();
    void _pinchView(QPointF focal, double scale);

    LiquifyController& controller_;
    QSize imageSize_;
    std::optional<QPointF> hover_;
    bool mouseDown_ = false;
    bool pinching_ = false;
    bool strokeRunning_ = false;
    int pointersSeen_ = 0;
    QPointF pinchAnchor_;
    double baseZoom_ = 1;
};
