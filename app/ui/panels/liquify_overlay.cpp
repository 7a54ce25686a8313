/*
 * Feeds mouse and pinch input into one gesture and paints the mask and brush over the photo. The
 * event handlers only keep `mouseDown_` and `pinching_` and call `_beginGesture`, `_updateGesture`
 * and `_endGesture`; the update decides between a stroke, sent to the controller in photo
 * coordinates, and a change of its view. `pointersSeen_` lasts for the whole gesture, so once two
 * fingers were down the rest of it cannot paint. The controller's `changed` signal triggers the
 * repaint.
 */
#include "app/ui/panels/liquify_overlay.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPinchGesture>
#include <algorithm>

#include "app/ui/panels/liquify_controller.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/zoom_transform.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr float kMaskShownFrom = 0.05f;
constexpr double kMaskOpacity = 0.35;
const QColor kMaskRed = QColor::fromRgba(0xFFFF5252);
// Each cell overlaps its neighbours by this much, so no seams show between them.
constexpr double kCellOverlap = 0.5;
// A view zoomed less than this at a gesture's end goes back to the identity.
constexpr double kViewSnap = 1.02;

// The freeze mask over the photo, one rectangle per frozen cell, and the brush outline
// centred on the pointer while it is over the photo.
void paintLiquify(QPainter& painter, const LiquifyController& controller, const QRectF& photo,
                  const std::optional<QPointF>& hover, const QColor& primary) {
    if (controller.showMask()) {
        const LiquifyField& field = controller.field();
        // The field's grid is stretched over the photo, so a cell need not be square or a whole
        // number of pixels.
        const double cellWidth = photo.width() / field.w();
        const double cellHeight = photo.height() / field.h();
        const auto mask = field.freezeMask();
        for (int row = 0; row < field.h(); ++row) {
            for (int column = 0; column < field.w(); ++column) {
                // The mask is stored row by row.
                const float frozen = mask[std::size_t(row) * field.w() + column];
                if (frozen < kMaskShownFrom) continue;
                QColor color = kMaskRed;
                // A fully frozen cell is painted at opacity 0.35, a half frozen one at 0.175.
                color.setAlphaF(float(frozen * kMaskOpacity));
                painter.fillRect(QRectF(photo.left() + column * cellWidth, photo.top() + row * cellHeight,
                                        cellWidth + kCellOverlap, cellHeight + kCellOverlap),
                                 color);
            }
        }
    }
    if (!hover || !photo.contains(*hover)) return;
    // The radius is a share of the longer side: size 0.3 on a 1000 x 600 photo gives 0.067 * 1000
    // = 67.
    const double radius =
        LiquifyController::brushRadius(controller.size()) * std::max(photo.width(), photo.height());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Divided by the view's zoom, so a view that enlarges the overlay does not thicken the ring:
    // at zoom 3 the pen is 0.5 wide.
    painter.setPen(QPen(Qt::white, 1.5 / ZoomTransform::scaleOf(controller.view())));
    painter.drawEllipse(*hover, radius, radius);
    QColor inner = primary;
    inner.setAlphaF(0.8f);
    painter.setPen(QPen(inner, 1));
    // The inner ring stands for the density, from 0.2 of the radius at 0 to 0.8 at 1; density 0.4
    // puts it at 0.44.
    const double innerRadius = radius * (controller.density() * 0.6 + 0.2);
    painter.drawEllipse(*hover, innerRadius, innerRadius);
}

}  // namespace

LiquifyOverlay::LiquifyOverlay(LiquifyController& controller, QSize imageSize, QWidget* parent)
    : QWidget(parent), controller_(controller), imageSize_(imageSize) {
    setObjectName("liquify-overlay");
    // Without tracking, moves arrive only while a button is down and the outline could not follow
    // a free pointer.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    if (parent) {
        setGeometry(parent->rect());
        // The overlay is in no layout here; the filter is how it learns of its parent's new size.
        parent->installEventFilter(this);
    }
    connect(&controller, &LiquifyController::changed, this, qOverload<>(&QWidget::update));
}

QRectF LiquifyOverlay::photoRect() const { return viewer::fitImage(imageSize_, size()); }

QPointF LiquifyOverlay::normalised(QPointF point) const {
    // With the photo from x 100 to 900, x 500 gives 0.5, while x 50 gives -0.0625 and is clamped
    // to 0.
    const QRectF photo = photoRect();
    return {std::clamp((point.x() - photo.left()) / photo.width(), 0.0, 1.0),
            std::clamp((point.y() - photo.top()) / photo.height(), 0.0, 1.0)};
}

bool LiquifyOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

bool LiquifyOverlay::event(QEvent* event) {
    if (event->type() != QEvent::Gesture) return QWidget::event(event);
    auto* gestures = static_cast<QGestureEvent*>(event);
    auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture));
    if (!pinch) return QWidget::event(event);
    gestures->accept(pinch);
    switch (pinch->state()) {
        case Qt::GestureStarted:
            // Checked before the flag is set: a pinch that joins a mouse drag continues that
            // gesture instead of starting another. The fall through handles the first position at
            // once, which sets the anchor.
            if (!_gestureOpen()) _beginGesture();
            pinching_ = true;
            [[fallthrough]];
        case Qt::GestureUpdated:
            // The pinch reports its centre in screen coordinates.
            _updateGesture(2, mapFromGlobal(pinch->centerPoint()), pinch->totalScaleFactor());
            break;
        case Qt::GestureFinished:
        case Qt::GestureCanceled:
            pinching_ = false;
            if (!_gestureOpen()) _endGesture();
            break;
        case Qt::NoGesture:
            break;
    }
    return true;
}

void LiquifyOverlay::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (!_gestureOpen()) _beginGesture();
    mouseDown_ = true;
    _updateGesture(1, event->position());
}

void LiquifyOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (mouseDown_) {
        _updateGesture(1, event->position());
        return;
    }
    hover_ = event->position();
    update();
}

void LiquifyOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !mouseDown_) return;
    mouseDown_ = false;
    // Ends the gesture only when the pinch is over too; the last of the two to finish does it.
    if (!_gestureOpen()) _endGesture();
}

void LiquifyOverlay::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hover_.reset();
    update();
}

void LiquifyOverlay::_beginGesture() { pointersSeen_ = 0; }

void LiquifyOverlay::_updateGesture(int pointers, QPointF focal, double scale) {
    if (pointers == 1) {
        // A gesture that had two fingers paints no more when one is lifted.
        if (pointersSeen_ >= 2) return;
        pointersSeen_ = 1;
        hover_ = focal;
        update();
        // The first update both starts the stroke and moves to the same point, so that move
        // carries no movement.
        if (!strokeRunning_) {
            strokeRunning_ = true;
            controller_.start(normalised(focal));
        }
        controller_.move(normalised(focal));
        return;
    }
    // A second finger ends a running stroke before the view changes.
    _endStroke();
    if (pointers != pointersSeen_) {
        pinchAnchor_ = focal;
        // Dividing by the current spread keeps the zoom steady at the first update. From zoom 2
        // and spread 1 the base is 2, and a spread of 1.5 then asks for zoom 3.
        baseZoom_ = ZoomTransform::scaleOf(controller_.view()) / scale;
    }
    pointersSeen_ = pointers;
    hover_.reset();
    update();
    _pinchView(focal, scale);
}

void LiquifyOverlay::_pinchView(QPointF focal, double scale) {
    // `focal` is in the overlay's own coordinates; mapped through the view it is where the fingers
    // are after zooming. The translation then puts the anchor, the point first pinched, back under
    // them.
    const QPointF at = controller_.view().map(focal);
    const double s = std::clamp(baseZoom_ * scale, ZoomTransform::kMinScale, ZoomTransform::kMaxScale);
    // Keeps the scaled overlay covering its own area: 800 wide at zoom 2, the offset stays within
    // -800..0. The range is valid only for a zoom of at least 1.
    const double tx = std::clamp(at.x() - pinchAnchor_.x() * s, width() * (1 - s), 0.0);
    const double ty = std::clamp(at.y() - pinchAnchor_.y() * s, height() * (1 - s), 0.0);
    controller_.setView(QTransform(s, 0, 0, s, tx, ty));
}

void LiquifyOverlay::_endGesture() {
    _endStroke();
    const QTransform& view = controller_.view();
    // Drops the leftover offset with the zoom: 1.01 goes back to the identity, 1.05 stays.
    if (!view.isIdentity() && ZoomTransform::scaleOf(view) < kViewSnap) controller_.setView(QTransform());
}

void LiquifyOverlay::_endStroke() {
    if (!strokeRunning_) return;
    strokeRunning_ = false;
    controller_.endStroke();
}

void LiquifyOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintLiquify(painter, controller_, photoRect(), hover_, StudioTheme::colors(this).accent);
}
