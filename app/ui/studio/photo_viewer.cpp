/*
 * Renders a photo with its edit in the background and paints the result, alone and zoomable, split
 * against the unedited picture, or under an overlay tool. New inputs go through setInputs() to a
 * short timer, which starts the coroutine _renderNow(); that renders, decodes and stores the
 * pictures for paintEvent(). One render runs at a time: a change during it just sets a pending
 * flag, and its end starts the next with the newest inputs. A generation number tells a finished
 * render whether its photo is still the one shown. The viewer can be destroyed while the coroutine
 * waits, so members are touched again only after a check.
 */
#include "app/ui/studio/photo_viewer.h"

#include <QBuffer>
#include <QGestureEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "app/engine/editor_engine.h"
#include "app/l10n/tr.h"
#include "app/support/off_thread.h"
#include "app/ui/spinner.h"
#include "app/ui/studio/shared_renders.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/studio/zoom_transform.h"

namespace viewer {

// Takes the smaller of the two scales so that both sides fit: 3000x2000 in 900x900 gives 0.3,
// hence 900x600 at a top of 150. Smaller images are enlarged the same way. The test for an empty
// size keeps the divisions away from zero.
QRectF fitImage(QSizeF imageSize, QSizeF boxSize) {
    if (imageSize.isEmpty()) return {};
    const double s = std::min(boxSize.width() / imageSize.width(), boxSize.height() / imageSize.height());
    const double width = imageSize.width() * s;
    const double height = imageSize.height() * s;
    return {(boxSize.width() - width) / 2, (boxSize.height() - height) / 2, width, height};
}

}  // namespace viewer

namespace {

constexpr int kRenderDelayMs = 8;
// One wheel notch zooms by this factor.
constexpr double kWheelStep = 1.25;
constexpr int kProgressSide = 20;
constexpr int kProgressMargin = 12;

QByteArray bytesOf(const PhotoViewer::Jpeg& jpeg) {
    // This constructor copies the bytes, so the result may outlive `jpeg` and go to another
    // thread.
    return QByteArray(reinterpret_cast<const char*>(jpeg.data()), qsizetype(jpeg.size()));
}

// The pixel size written in the encoded header; the pixels are not decoded.
QSize headerSize(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

QImage decoded(const QByteArray& bytes) {
    QImage image = QImage::fromData(bytes);
    // A null image is turned into an exception so that it travels through the awaited task like a
    // failed render and ends as the message on screen.
    if (image.isNull()) throw std::runtime_error(l10n::tr("Unsupported or unreadable image").toStdString());
    return image;
}

// An exception_ptr can be read only by throwing it again; what is not a std::exception carries no
// text to show.
QString messageOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("?");
    }
}

// A tag of the split: white text on translucent black.
void paintTag(QPainter& painter, const QString& text, QPointF topLeft, bool fromRight, double viewWidth) {
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text) + 16, metrics.height() + 6);
    // From the right, x counts as the distance to the right edge: in a view 800 wide, a tag 60
    // wide with x = 12 starts at 728.
    const QPointF at = fromRight ? QPointF(viewWidth - topLeft.x() - size.width(), topLeft.y()) : topLeft;
    const QRectF box(at, size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 138));
    painter.drawRoundedRect(box, 4, 4);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
}

}  // namespace

PhotoViewer::Renderer PhotoViewer::engineRenderer() {
    return viewer::sharingRenders([](std::string path, Adjustments adjustments, int size,
                                     std::optional<LiquifyField> liquify) -> QCoro::Task<Jpeg> {
        // The engine gets a pointer to the field held in this coroutine's frame. Awaiting the
        // render here, instead of returning its task, keeps that frame and the field alive until
        // the render is done.
        auto render = EditorEngine::renderPreviewInBackground(std::move(path), std::move(adjustments), size,
                                                              liquify ? &*liquify : nullptr);
        co_return co_await render;
    });
}

PhotoViewer::PhotoViewer(ViewerInputs inputs, Renderer renderer, QWidget* parent)
    : QWidget(parent), renderer_(std::move(renderer)) {
    setObjectName("photo-viewer");
    renderTimer_.setSingleShot(true);
    connect(&renderTimer_, &QTimer::timeout, this, [this] { _renderNow(); });
    // Twelve steps of 30 degrees make a turn, so the spinner goes round in about 600 ms.
    spinnerTick_.setInterval(50);
    connect(&spinnerTick_, &QTimer::timeout, this, [this] {
        spinnerAngle_ = (spinnerAngle_ + 30) % 360;
        update();
    });
    progress_ = new Spinner(kProgressSide, 2, this);
    progress_->setObjectName("viewer-progress");
    progress_->setAttribute(Qt::WA_TransparentForMouseEvents);
    progress_->hide();
    grabGesture(Qt::PinchGesture);
    _followZoom(inputs.zoom);
    inputs_ = std::move(inputs);
    // Starts through the timer, so the first render begins from the event loop, after the
    // constructor has returned.
    _render(true);
}

PhotoViewer::~PhotoViewer() = default;

// Sorts a change into three kinds: another photo drops the pictures and renders anew, another edit
// renders but keeps the old picture up meanwhile, and anything else, such as the compare switch,
// just repaints.
void PhotoViewer::setInputs(ViewerInputs next) {
    const bool samePhoto = next.path == inputs_.path && next.sourceVersion == inputs_.sourceVersion;
    // The revision is compared beside the pointer because a field changed in place keeps its
    // address.
    const bool sameRender = samePhoto && next.adjustments == inputs_.adjustments &&
                            next.previewSize == inputs_.previewSize &&
                            next.liquifyRevision == inputs_.liquifyRevision && next.liquify == inputs_.liquify;
    if (next.zoom != inputs_.zoom) {
        // Without this, the former zoom would go on repainting the viewer.
        if (inputs_.zoom) disconnect(inputs_.zoom, nullptr, this, nullptr);
        _followZoom(next.zoom);
    }
    inputs_ = std::move(next);
    if (!samePhoto) {
        // With no picture left, paintEvent() shows the spinner, the empty size makes
        // _placeOverlay() remove the overlay, and the missing before-picture makes the next render
        // produce one.
        after_ = QImage();
        instead_ = QImage();
        before_ = QImage();
        imageSize_ = QSize();
        error_.reset();
        // A render still running belongs to the photo before.
        ++generation_;
        _render(true);
    } else if (!sameRender) {
        // The generation is not raised here, so a render already running still shows its result.
        // During a long drag of a slider the picture thus keeps moving, one finished render after
        // another.
        _render();
    }
    _placeOverlay();
    update();
}

// An overlay is built for one tool and one image size and is replaced when either differs.
// Otherwise it is kept across renders, along with the state it holds. Needs the size from a
// finished render, so _renderNow() calls this again.
void PhotoViewer::_placeOverlay() {
    const bool wanted = inputs_.overlay && !imageSize_.isEmpty() && !error_;
    if (overlay_ && (!wanted || overlayTool_ != inputs_.overlay->tool || overlayImageSize_ != imageSize_)) {
        delete overlay_;
        overlay_ = nullptr;
    }
    if (!wanted || overlay_) return;
    overlayTool_ = inputs_.overlay->tool;
    overlayImageSize_ = imageSize_;
    overlay_ = inputs_.overlay->build(imageSize_, this);
    overlay_->setGeometry(rect());
    overlay_->show();
    // The new overlay was created after the progress spinner and would cover it.
    progress_->raise();
}

void PhotoViewer::_followZoom(ZoomTransform* zoom) {
    if (zoom) connect(zoom, &ZoomTransform::changed, this, qOverload<>(&QWidget::update));
}

// Restarting the timer folds a burst into one render: changes at 0, 5 and 10 ms lead to a single
// start at about 18 ms. Even an immediate render waits for the event loop, so it does not begin
// inside the caller.
void PhotoViewer::_render(bool immediate) {
    renderTimer_.stop();
    if (busy_)
        pending_ = true;
    else
        renderTimer_.start(immediate ? 0 : kRenderDelayMs);
    _showProgress();
}

// Asks for the spinner's own hidden flag; isVisible() would also be false while the viewer itself
// is not on screen.
bool PhotoViewer::showsProgress() const { return !progress_->isHidden(); }

void PhotoViewer::_showProgress() {
    // The first picture of a photo has the spinner in the middle instead.
    const bool working = busy_ || pending_ || renderTimer_.isActive();
    progress_->setVisible(working && !after_.isNull() && !error_);
}

void PhotoViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    progress_->move(width() - kProgressSide - kProgressMargin, kProgressMargin);
    if (overlay_) overlay_->setGeometry(rect());
}

QCoro::Task<> PhotoViewer::_renderNow() {
    QPointer<PhotoViewer> self(this);
    busy_ = true;
    pending_ = false;
    // Everything the render needs is copied before the first wait, since setInputs() may replace
    // the inputs during it. The liquify field is copied too, so strokes made meanwhile do not
    // change what is being rendered.
    const std::uint64_t generation = ++generation_;
    const std::string path = inputs_.path.string();
    const Adjustments adjustments = inputs_.adjustments;
    const int size = inputs_.previewSize;
    std::optional<LiquifyField> field;
    if (inputs_.liquify) field = inputs_.liquify->copy();
    // The before-picture keeps the geometry edits so that both halves of the split line up. It is
    // rendered again only when those change: moving the exposure renders just the after-picture.
    const Adjustments geometry = adjustments.geometryOnly();
    const bool withBefore = before_.isNull() || !(geometry == beforeGeometry_);

    std::exception_ptr failure;
    QByteArray afterBytes;
    // Both start at once: a task runs from its call.
    auto after = renderer_(path, adjustments, size, std::move(field));
    std::optional<QCoro::Task<Jpeg>> before;
    if (withBefore) before.emplace(renderer_(path, geometry, size, std::nullopt));
    // Each picture decodes as soon as its bytes are in, beside the other's render or decode.
    std::optional<QCoro::Task<QImage>> afterPicture;
    std::optional<QCoro::Task<QImage>> beforePicture;
    try {
        const Jpeg jpeg = co_await after;
        afterBytes = bytesOf(jpeg);
        afterPicture.emplace(offThread([afterBytes] { return decoded(afterBytes); }));
    } catch (...) {
        failure = std::current_exception();
    }
    if (before) {
        try {
            const Jpeg jpeg = co_await *before;
            // After a failure the bytes are awaited but no longer decoded. The first failure is
            // the one reported.
            if (!failure) beforePicture.emplace(offThread([bytes = bytesOf(jpeg)] { return decoded(bytes); }));
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    // Every decode started is awaited, also after a failure: none outlives this render.
    QImage afterImage;
    QImage beforeImage;
    if (afterPicture) {
        try {
            afterImage = co_await *afterPicture;
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (beforePicture) {
        try {
            beforeImage = co_await *beforePicture;
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    std::optional<Rendered> rendered;
    if (!failure) {
        rendered = Rendered{std::move(afterImage), headerSize(afterBytes), std::nullopt};
        if (beforePicture) rendered->before = std::move(beforeImage);
    }
    // Up to here only locals were used after the waits, because the viewer may be gone by now.
    if (!self) co_return;
    // If the photo changed while generation 5 was rendering, setInputs() has raised the number to
    // 6 and this result is dropped. The lines after this block still run, so the pending render
    // for the new photo starts.
    if (generation == generation_) {
        if (rendered) {
            after_ = std::move(rendered->after);
            imageSize_ = rendered->size;
            if (rendered->before) {
                before_ = std::move(*rendered->before);
                beforeGeometry_ = geometry;
            }
            error_.reset();
            _placeOverlay();
            update();
            // Called once the new state is complete, so the callbacks can query the viewer. One of
            // them may also delete it, hence the second check below.
            if (onRendered_) onRendered_(afterBytes);
            if (onPicture_) onPicture_(after_);
        } else {
            error_ = messageOf(failure);
            _placeOverlay();
            update();
        }
    }
    if (!self) co_return;
    // Must come before _render(), which would otherwise see a running render and only set the
    // pending flag again.
    busy_ = false;
    if (pending_)
        _render(true);
    else
        _showProgress();
}

// An overlay takes precedence over the split, and before the first finished render there is
// nothing to split.
bool PhotoViewer::_splitting() const { return inputs_.compare && !inputs_.overlay && !before_.isNull(); }

// Painting, dragging, wheel and pinch share this test, so the zoom cannot be changed while it is
// not applied to the picture.
bool PhotoViewer::_zoomable() const {
    return inputs_.zoom && !inputs_.overlay && !_splitting() && !after_.isNull() && !error_;
}

void PhotoViewer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const StudioColors& colors = StudioTheme::colors(this);
    const bool spinning = !error_ && after_.isNull();
    // Switches the timer only on a change: each tick causes a paint, and calling start() again
    // would restart the interval.
    if (spinning != spinnerTick_.isActive()) spinning ? spinnerTick_.start() : spinnerTick_.stop();
    if (error_) {
        painter.setPen(colors.textMuted);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                         l10n::tr("Cannot open photo:\n{error}", {{"error", *error_}}));
        return;
    }
    if (after_.isNull()) {
        _paintSpinner(painter);
        return;
    }
    if (_splitting()) {
        _paintSplit(painter);
        return;
    }
    if (_zoomable()) painter.setTransform(inputs_.zoom->value());
    const QImage& shown = instead_.isNull() ? after_ : instead_;
    painter.drawImage(viewer::fitImage(shown.size(), size()), shown);
}

// The picture stands in for the rendered one until a null image is given or another photo is set;
// a new render of the same photo leaves it up. The split does not use it.
void PhotoViewer::showInstead(QImage picture) {
    instead_ = std::move(picture);
    update();
}

void PhotoViewer::_paintSplit(QPainter& painter) {
    const double w = width();
    const double h = height();
    painter.drawImage(viewer::fitImage(after_.size(), size()), after_);
    painter.save();
    // The after-picture is drawn whole and the before-picture over its left part: a split of 0.25
    // in a view 800 wide covers x from 0 to 200. The clip is undone before the divider, which
    // reaches over both sides.
    painter.setClipRect(QRectF(0, 0, split_ * w, h));
    painter.drawImage(viewer::fitImage(before_.size(), size()), before_);
    painter.restore();
    const double x = split_ * w;
    painter.fillRect(QRectF(x - 1, 0, 2, h), QColor(255, 255, 255, 178));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const QRectF handle(x - 16, h / 2 - 16, 32, 32);
    painter.drawEllipse(handle);
    painter.setPen(Qt::black);
    painter.setFont(iconFont(18));
    painter.drawText(handle, Qt::AlignCenter, iconText(Icon::compareArrows));
    paintTag(painter, l10n::tr("Before"), {12, 12}, false, w);
    paintTag(painter, l10n::tr("After"), {12, 12}, true, w);
}

void PhotoViewer::_paintSpinner(QPainter& painter) {
    const QRectF box(width() / 2.0 - 16, height() / 2.0 - 16, 32, 32);
    QPen pen(StudioTheme::colors(this).accent, 3);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // drawArc() counts in sixteenths of a degree, counterclockwise; the minus sign makes the
    // three-quarter arc turn clockwise.
    painter.drawArc(box, -spinnerAngle_ * 16, 270 * 16);
}

void PhotoViewer::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragFrom_ = event->position();
    if (_splitting() && width() > 0) {
        // The divider jumps to the pointer at once: a press at 200 of 800 sets 0.25. Kept as a
        // share of the width, it survives a resize.
        split_ = std::clamp(event->position().x() / width(), 0.0, 1.0);
        update();
    }
}

void PhotoViewer::mouseMoveEvent(QMouseEvent* event) {
    if (!dragFrom_) return;
    // The distance is taken from the last event, not from the press, so each move adds just its
    // own step: 80 pixels in a width of 800 shift the split by 0.1.
    const QPointF delta = event->position() - *dragFrom_;
    dragFrom_ = event->position();
    if (_splitting()) {
        if (width() > 0) split_ = std::clamp(split_ + delta.x() / width(), 0.0, 1.0);
        update();
    } else if (_zoomable()) {
        inputs_.zoom->setValue(ZoomTransform::panned(inputs_.zoom->value(), delta, size()));
    }
}

void PhotoViewer::mouseReleaseEvent(QMouseEvent*) { dragFrom_.reset(); }

void PhotoViewer::wheelEvent(QWheelEvent* event) {
    if (!_zoomable() || event->angleDelta().y() == 0) return;
    // A notch reports 120, so one notch forward zooms by 1.25, one back by 0.8, and a half notch
    // by about 1.12. The power makes equal steps forward and back cancel out.
    const double factor = std::pow(kWheelStep, event->angleDelta().y() / 120.0);
    inputs_.zoom->setValue(ZoomTransform::zoomedAt(inputs_.zoom->value(), factor, event->position(), size()));
    event->accept();
}

bool PhotoViewer::event(QEvent* event) {
    if (event->type() == QEvent::Gesture && _zoomable()) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            const QPointF at = mapFromGlobal(pinch->centerPoint().toPoint());
            // scaleFactor() is the change since the last pinch event, so it multiplies the current
            // zoom. The centre is given in global coordinates and is mapped to the view first, to
            // keep the zoom around the fingers.
            inputs_.zoom->setValue(
                ZoomTransform::zoomedAt(inputs_.zoom->value(), pinch->scaleFactor(), at, size()));
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}
