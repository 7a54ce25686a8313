/*
 * Shows photos in kiosk boxes, either straight from the file or as a cached render of their edit.
 * The rendered view begins with a child showing the file, asks the cache on its first show, and
 * deletes that child once a render has been decoded. Both views number their requests, and a
 * result whose number is no longer the latest is dropped. Drawing goes through one fitting
 * routine, so file and render take the box alike.
 */
#include "app/kiosk/screens/kiosk_photos.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/support/off_thread.h"
#include "app/ui/studio/thumbnail_decodes.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/thumbnail_cache.h"

FittedPicture fitPicture(QSizeF picture, const QRectF& box, KioskFit fit) {
    if (fit == KioskFit::cover) return {cropToFill(picture, box.size()), box};
    // For contain, a 600 x 400 picture in a 300 x 300 box becomes 300 x 200 and is centred with 50
    // free above and below.
    QSizeF inside = picture.scaled(box.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), inside);
    target.moveCenter(box.center());
    return {QRectF(QPointF(), picture), target};
}

namespace {

// `picture` drawn into `box`, mirrored left to right when asked.
void paintFitted(QPainter& painter, const QImage& picture, const QRectF& box, KioskFit fit, bool mirrored) {
    const FittedPicture fitted = fitPicture(picture.size(), box, fit);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(box);
    if (mirrored) {
        // Together with the negative scale this maps x to 2c - x around the target's centre c:
        // with c at 150, x = 10 lands at 290. The picture flips without leaving its place.
        painter.translate(2 * fitted.target.center().x(), 0);
        painter.scale(-1, 1);
    }
    painter.drawImage(fitted.target, picture, fitted.source);
    painter.restore();
}

}  // namespace

KioskPhoto::KioskPhoto(PhotoPtr photo, KioskFit fit, int decodeWidth, QWidget* parent)
    : QWidget(parent), fit_(fit), decodeWidth_(decodeWidth) {
    setPhoto(std::move(photo));
}

void KioskPhoto::setPhoto(PhotoPtr photo) {
    // Compared before photo_ is replaced. The same file needs no new decode, but the repaint still
    // picks up a changed flip.
    const bool sameFile = photo_ && photo && photo_->path() == photo->path();
    photo_ = std::move(photo);
    update();
    if (sameFile || !photo_) return;
    decoding_ = true;
    _decode(this, ++request_, photo_->path().string(), decodeWidth_);
}

QCoro::Task<> KioskPhoto::_decode(QPointer<KioskPhoto> self, std::uint64_t request, std::string path, int width) {
    auto decoding = offThread([path, width] { return ThumbnailDecodes::decode(path, width); });
    QImage image = co_await decoding;
    // A later photo asked meanwhile has its own decode.
    if (!self || request != self->request_) co_return;
    self->picture_ = std::move(image);
    self->decoding_ = false;
    self->update();
}

void KioskPhoto::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (picture_.isNull()) {
        // While the first decode runs nothing is painted, so the line colour appears only once
        // there is no picture to wait for.
        if (!decoding_) painter.fillRect(rect(), StudioTheme::colors(this).line);
        return;
    }
    paintFitted(painter, picture_, rect(), fit_, photo_ && photo_->adjustments().fields().flipH);
}

KioskRenderedPhoto::KioskRenderedPhoto(PhotoPtr photo, ThumbnailCache& cache, QString renderKey,
                                       Adjustments adjustments, KioskFit fit, QWidget* parent)
    : QWidget(parent),
      photo_(photo),
      cache_(cache),
      renderKey_(std::move(renderKey)),
      adjustments_(std::move(adjustments)),
      fit_(fit) {
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    file_ = new KioskPhoto(std::move(photo), fit, kFileWidth, this);
    box->addWidget(file_);
}

void KioskRenderedPhoto::setRender(PhotoPtr photo, QString renderKey, Adjustments adjustments) {
    // Adjustments are not compared: changed ones under the same key and path bring no new render.
    const bool again = renderKey != renderKey_ || photo->path() != photo_->path();
    photo_ = std::move(photo);
    renderKey_ = std::move(renderKey);
    adjustments_ = std::move(adjustments);
    if (file_) file_->setPhoto(photo_);
    // Before the first show nothing is asked; showEvent will then use the values stored here.
    if (again && asked_) _ask();
}

void KioskRenderedPhoto::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!asked_) _ask();
}

void KioskRenderedPhoto::_ask() {
    asked_ = true;
    // The key travels with the request, so shownKey_ names the render on screen even after
    // renderKey_ has moved on.
    _await(this, ++request_, cache_.get(photo_->path().string(), renderKey_.toStdString(), adjustments_), renderKey_);
}

QCoro::Task<> KioskRenderedPhoto::_await(QPointer<KioskRenderedPhoto> self, std::uint64_t request,
                                         QFuture<std::vector<std::uint8_t>> rendering, QString key) {
    std::optional<std::vector<std::uint8_t>> jpeg;
    try {
        auto settling = ThumbnailCache::settled(std::move(rendering));
        jpeg = co_await settling;
    } catch (const std::exception&) {
        // What is on screen stays.
        co_return;
    }
    if (!self || request != self->request_ || !jpeg) co_return;
    QImage preview = QImage::fromData(jpeg->data(), int(jpeg->size()));
    // Bytes that do not decode leave the present picture and the file child in place.
    if (preview.isNull()) co_return;
    self->preview_ = std::move(preview);
    self->shownKey_ = std::move(key);
    if (self->file_) {
        // The child fills this widget and would cover the render painted beneath it.
        delete self->file_;
        self->file_ = nullptr;
    }
    self->update();
}

void KioskRenderedPhoto::paintEvent(QPaintEvent*) {
    if (preview_.isNull()) return;
    QPainter painter(this);
    // No mirroring here, because the adjustments already went to the cache with the request.
    paintFitted(painter, preview_, rect(), fit_, false);
}
