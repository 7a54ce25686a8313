/*
 * Paints the camera's newest decoded frame and lays a grid of thirds, a badge and a waiting
 * spinner over it as child widgets. A change signalled by the frames object runs _show(), which
 * sets up the children and asks for a repaint; paintEvent() then draws the picture and reports it
 * as painted. That report lets the next waiting frame be decoded, so painting sets the pace, and a
 * paint that left it out would hold the pictures back. resizeEvent() passes on the area in device
 * pixels, so that new pictures come at the size they are drawn.
 */
#include "app/ui/studio/live_view_image.h"

#include <QEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/l10n/tr.h"
#include "app/services/camera/camera_service.h"
#include "app/ui/spinner.h"
#include "app/ui/studio/live_view_frames.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kBadgeMargin = 8;
constexpr int kBadgePointSize = 10;
constexpr qreal kBadgeLetterSpacing = 1.2;
constexpr double kDarkOpacity = 0.55;
constexpr double kGridOpacity = 0.45;

}  // namespace

// Fits in device pixels and converts back to logical ones: a 1200x800 picture in an 800x600 area
// at ratio 2 fits 1600x1067 device pixels, about 800x533 logical, with its top near 33. The mirror
// transform and the smoothing hint stay set on the painter, so a caller that draws more with it
// has to save and restore it.
void drawLivePicture(QPainter& painter, const QImage& picture, QSize area, bool mirror) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QSizeF fitted = QSizeF(picture.size()).scaled(area * ratio, Qt::KeepAspectRatio) / ratio;
    const QRectF target(QPointF((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted);
    if (mirror) {
        // Together these map x to twice the centre minus x, which flips the picture in place:
        // around a centre of 400, x = 0 lands on 800.
        painter.translate(target.center().x() * 2, 0);
        painter.scale(-1, 1);
    }
    // Decoded at the size it is shown: a plain copy, unless the area changed since.
    if (picture.size() == (fitted * ratio).toSize()) {
        // The ratio is set on a local image because the caller's is const. With it, one picture
        // pixel covers one device pixel.
        QImage exact = picture;
        exact.setDevicePixelRatio(ratio);
        painter.drawImage(target.topLeft().toPoint(), exact);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture);
    }
}

ThirdsOverlay::ThirdsOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName("live-thirds");
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Tries the full width first and falls back to the full height: ratio 1.5 in 900x400 would need a
// height of 600, so the box becomes 600x400 with its left edge at 150.
QRectF ThirdsOverlay::box(QSizeF area, std::optional<double> ratio) {
    const double r = ratio.value_or(kUnmeasuredRatio);
    QSizeF size(area.width(), area.width() / r);
    if (size.height() > area.height()) size = QSizeF(r * area.height(), area.height());
    return {QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size};
}

void ThirdsOverlay::setRatio(std::optional<double> ratio) {
    // _show() passes the ratio again on each change, so returning here also avoids needless
    // repaints.
    if (ratio_ || !ratio) return;
    ratio_ = ratio;
    update();
}

void ThirdsOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor line(Qt::white);
    line.setAlphaF(kGridOpacity);
    painter.setPen(QPen(line, 1));
    const QRectF grid = box();
    // A box 600 wide that starts at 150 gets its vertical lines at 350 and 550.
    for (int third = 1; third <= 2; ++third) {
        const double x = grid.left() + grid.width() * third / 3;
        const double y = grid.top() + grid.height() * third / 3;
        painter.drawLine(QPointF(x, grid.top()), QPointF(x, grid.bottom()));
        painter.drawLine(QPointF(grid.left(), y), QPointF(grid.right(), y));
    }
}

LiveViewImage::LiveViewImage(CameraService& camera, std::unique_ptr<SingleShotScheduler> ticker, Options options,
                             QWidget* parent)
    : QWidget(parent),
      camera_(camera),
      options_(options),
      frames_(new LiveViewFrames(camera, std::move(ticker), this)) {
    setObjectName("live-view-image");
    setAttribute(Qt::WA_OpaquePaintEvent);

    waiting_ = new QWidget(this);
    waiting_->setObjectName("live-waiting");
    auto* column = new QVBoxLayout(waiting_);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(12);
    column->addWidget(new Spinner(24, 2, waiting_), 0, Qt::AlignHCenter);
    waitingText_ = new ThemedLabel(&TextTheme::bodySmall, waiting_);
    waitingText_->setObjectName("live-waiting-text");
    waitingText_->setAlignment(Qt::AlignCenter);
    column->addWidget(waitingText_);

    // Sibling widgets stack in the order they are created: the grid lies over the waiting panel,
    // and the badge over the grid.
    thirds_ = new ThirdsOverlay(this);

    badge_ = new QLabel(this);
    badge_->setObjectName("live-badge");
    badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge_->setContentsMargins(6, 2, 6, 2);
    QFont font = badge_->font();
    font.setPointSize(kBadgePointSize);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kBadgeLetterSpacing);
    badge_->setFont(font);
    QColor dark(Qt::black);
    dark.setAlphaF(kDarkOpacity);
    // HexArgb writes the alpha first, which is the form style sheets read: black at 0.55 becomes
    // #8c000000.
    badge_->setStyleSheet(
        QString("color: white; background: %1; padding: 0px; border: none").arg(dark.name(QColor::HexArgb)));

    connect(frames_, &LiveViewFrames::changed, this, &LiveViewImage::_show);
    _show();
}

void LiveViewImage::setMirror(bool mirror) {
    if (mirror == options_.mirror) return;
    options_.mirror = mirror;
    update();
}

void LiveViewImage::setGrid(bool grid) {
    options_.grid = grid;
    _show();
}

QRectF LiveViewImage::pictureRect() const {
    if (frames_->picture().isNull()) return {};
    return ThirdsOverlay::box(size(), frames_->pictureRatio());
}

// A frame counts as received before it is decoded, so the spinner can already be gone while
// paintEvent() has just the background to draw; the grid then uses its default ratio.
void LiveViewImage::_show() {
    const bool showing = frames_->received();
    waiting_->setVisible(!showing);
    waitingText_->setText(l10n::tr("Waiting for the camera picture…"));
    thirds_->setVisible(showing && options_.grid);
    thirds_->setRatio(frames_->frameRatio());
    badge_->setVisible(showing && options_.badge);
    if (options_.badge) {
        QStringList parts{l10n::tr("LIVE")};
        if (camera_.liveViewSource() == LiveViewSource::hdmi) parts << QStringLiteral("HDMI");
        parts << QString::number(std::lround(frames_->framesPerSecond())) + QStringLiteral(" fps");
        badge_->setText(parts.join(QStringLiteral(" · ")));
        _placeBadge();
    }
    update();
}

void LiveViewImage::_placeBadge() {
    // The size must follow the new text first, since the position is measured up from the bottom
    // edge with the badge's height.
    badge_->adjustSize();
    badge_->move(kBadgeMargin, height() - kBadgeMargin - badge_->height());
}

void LiveViewImage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The view paints every pixel itself (see WA_OpaquePaintEvent): the letterbox in the
    // host's background.
    painter.fillRect(event->rect(), palette().window());
    const QImage& picture = frames_->picture();
    if (picture.isNull()) return;
    drawLivePicture(painter, picture, size(), options_.mirror);
    // The painter is closed before the report, so nothing that painted() sets off runs while this
    // widget is still being painted.
    painter.end();
    frames_->painted();
}

void LiveViewImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // This alone decodes nothing: until the next picture comes, drawLivePicture() scales the old
    // one to the new area.
    frames_->setFitSize(size() * devicePixelRatioF());
    waiting_->setGeometry(rect());
    thirds_->setGeometry(rect());
    _placeBadge();
}

void LiveViewImage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) _show();
    QWidget::changeEvent(event);
}
