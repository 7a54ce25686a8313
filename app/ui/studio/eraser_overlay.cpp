/*
 * Turns mouse drags into strokes on the shared EraserController and paints them over the photo.
 * Input goes to the controller, whose changed() signal comes back to _onChanged(), which picks the
 * area to repaint. Finished strokes live in a cached picture, while the open stroke and the brush
 * ring are drawn over it at each paint. LayerKey tells whether that picture still matches the
 * controller and the widget.
 */
#include "app/ui/studio/eraser_overlay.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/ui/spinner.h"
#include "app/ui/studio/eraser_controller.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/stroke_painter.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kSpinnerSide = 32;

}  // namespace

EraserOverlay::EraserOverlay(EraserController& eraser, QSize imageSize, QWidget* parent)
    : QWidget(parent), eraser_(eraser), imageSize_(imageSize), radius_(eraser.radius()), busy_(eraser.busy()) {
    setObjectName("eraser-overlay");
    setCursor(Qt::CrossCursor);
    // Moves must arrive with no button down too, so that the brush ring follows the pointer.
    setMouseTracking(true);
    spinner_ = new Spinner(kSpinnerSide, 3, this);
    spinner_->setObjectName("eraser-spinner");
    spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    spinner_->setVisible(busy_);
    connect(&eraser_, &EraserController::changed, this, &EraserOverlay::_onChanged);
}

QRectF EraserOverlay::imageRect() const { return viewer::fitImage(imageSize_, size()); }

QPointF EraserOverlay::toStroke(QPointF position) const {
    const QRectF image = imageRect();
    // Guards the divisions below against a photo area with no width or height.
    if (image.isEmpty()) return {};
    return {std::clamp((position.x() - image.left()) / image.width(), 0.0, 1.0),
            std::clamp((position.y() - image.top()) / image.height(), 0.0, 1.0)};
}

// Asks for the hidden flag rather than isVisible(), which would be false while a parent is not
// shown.
bool EraserOverlay::showsSpinner() const { return !spinner_->isHidden(); }

EraserOverlay::LayerKey EraserOverlay::_layerKey() const {
    const std::size_t count = eraser_.strokes().size();
    // The open stroke is left out, as it still grows. While painting() is true the list has at
    // least one stroke, so count - 1 cannot wrap.
    return {eraser_.removals(), eraser_.painting() ? count - 1 : count, size(), devicePixelRatioF()};
}

void EraserOverlay::_drawLayer() {
    const LayerKey key = _layerKey();
    // Strokes only added: the new ones go over the picture as it is.
    const bool adding = !layer_.isNull() && key.removals == layerKey_.removals && key.size == layerKey_.size &&
                        key.ratio == layerKey_.ratio && key.finished >= layerKey_.finished;
    // With three strokes in the picture and four finished, only index 3 is painted. An undo
    // followed by a new stroke gives the same count, but the removals differ and the picture is
    // made anew.
    const std::size_t from = adding ? layerKey_.finished : 0;
    layerKey_ = key;
    if (!adding) {
        // Sized in device pixels to stay sharp: 800 x 600 at ratio 2 gives 1600 x 1200. The ratio
        // set next lets the painter go on in logical pixels.
        layer_ = QImage((QSizeF(size()) * key.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        layer_.setDevicePixelRatio(key.ratio);
        layer_.fill(Qt::transparent);
    }
    QPainter painter(&layer_);
    painter.setRenderHint(QPainter::Antialiasing);
    const StrokePainter strokes(imageRect(), StudioTheme::colors(this).accent);
    const std::vector<EraseStroke>& all = eraser_.strokes();
    for (std::size_t i = from; i < key.finished; ++i) strokes.paint(painter, all[i]);
}

void EraserOverlay::paintEvent(QPaintEvent*) {
    if (layer_.isNull() || !(_layerKey() == layerKey_)) _drawLayer();
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), layer_);
    painter.setRenderHint(QPainter::Antialiasing);
    const StrokePainter strokes(imageRect(), StudioTheme::colors(this).accent);
    if (eraser_.painting()) strokes.paint(painter, eraser_.strokes().back());
    strokes.paintBrush(painter, hover_, eraser_.radius());
}

void EraserOverlay::_onChanged() {
    // Compared before the two fields below take the new values, or a change of radius or busy
    // state would go unseen.
    const bool wholeLayer = !(_layerKey() == layerKey_) || eraser_.radius() != radius_ || eraser_.busy() != busy_;
    radius_ = eraser_.radius();
    busy_ = eraser_.busy();
    spinner_->setVisible(busy_);
    if (wholeLayer || !eraser_.painting()) {
        update();
        return;
    }
    // Only the newest piece of the open stroke has changed, so the rest of the widget keeps its
    // pixels.
    update(StrokePainter(imageRect(), {}).lastPieceBounds(eraser_.strokes().back()).toAlignedRect());
}

void EraserOverlay::_moveHover(std::optional<QPointF> hover) {
    const StrokePainter strokes(imageRect(), {});
    // The old place is marked before hover_ changes, or the former ring would stay on screen.
    if (hover_) update(strokes.brushBounds(*hover_, eraser_.radius()).toAlignedRect());
    hover_ = hover;
    if (hover_) update(strokes.brushBounds(*hover_, eraser_.radius()).toAlignedRect());
}

void EraserOverlay::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressAt_ = event->position();
}

void EraserOverlay::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (pressAt_ && !dragging_ &&
        (at - *pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        // The stroke begins where the pointer passed the drag distance, not at the press. During
        // an erase the drag is noted but no stroke begins.
        dragging_ = true;
        if (!eraser_.busy()) eraser_.begin(toStroke(at));
    } else if (dragging_ && !eraser_.busy()) {
        _moveHover(at);
        eraser_.extend(toStroke(at));
        return;
    }
    _moveHover(at);
}

void EraserOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressAt_.reset();
    if (!dragging_) return;
    dragging_ = false;
    eraser_.endStroke();
    // The stroke moves into the layer's picture.
    update();
}

void EraserOverlay::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    _moveHover(std::nullopt);
}

void EraserOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeSpinner();
}

void EraserOverlay::_placeSpinner() {
    // The photo's place depends on the widget's size and an image size that stays fixed, so
    // resizeEvent() is enough to keep the spinner centred.
    const QPointF centre = imageRect().center();
    spinner_->move(int(centre.x()) - kSpinnerSide / 2, int(centre.y()) - kSpinnerSide / 2);
}
