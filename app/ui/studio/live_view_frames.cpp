#include "app/ui/studio/live_view_frames.h"

#include <QBuffer>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>
#include <chrono>

#include "app/services/camera/camera_service.h"
#include "app/support/off_thread.h"

LiveViewFrames::LiveViewFrames(CameraService& camera, std::unique_ptr<SingleShotScheduler> ticker, QObject* parent)
    : QObject(parent), ticker_(std::move(ticker)) {
    connect(&camera, &CameraService::liveView, this, &LiveViewFrames::_arrived);
    ticker_.start(std::chrono::seconds(1), [this] { _tick(); });
}

DecodedFrame LiveViewFrames::decode(const QByteArray& jpeg, QSize fit) {
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader reader(&buffer, "jpeg");
    // The picture as the sensor sends it; the camera's orientation tag means nothing here.
    reader.setAutoTransform(false);
    const QSize frameSize = reader.size();
    if (!frameSize.isValid() || frameSize.isEmpty()) return {};
    if (!fit.isEmpty()) reader.setScaledSize(frameSize.scaled(fit, Qt::KeepAspectRatio).expandedTo({1, 1}));
    QImage image = reader.read();
    if (image.isNull()) return {};
    return {std::move(image), frameSize};
}

void LiveViewFrames::painted() {
    unpainted_ = false;
    _decodeNext();
}

void LiveViewFrames::_arrived(const QByteArray& jpeg) {
    ++frameCount_;
    waiting_ = jpeg;
    if (!received_) {
        received_ = true;
        emit changed();
    }
    _decodeNext();
}

void LiveViewFrames::_tick() {
    framesPerSecond_ = frameCount_;
    frameCount_ = 0;
    emit changed();
}

void LiveViewFrames::_decodeNext() {
    if (decoding_ || unpainted_ || !waiting_) return;
    QByteArray jpeg = std::move(*waiting_);
    waiting_.reset();
    decoding_ = true;
    _decode(std::move(jpeg));
}

QCoro::Task<> LiveViewFrames::_decode(QByteArray jpeg) {
    const QPointer<LiveViewFrames> self(this);
    ++decodes_;
    // Off the global pool, so that the decoder's scaling may spread over it.
    static QThreadPool decoders;
    auto decoding = offThreadOn(decoders, [jpeg = std::move(jpeg), fit = fitSize_] { return decode(jpeg, fit); });
    DecodedFrame frame = co_await decoding;
    // Pictures that were closed meanwhile have nothing left to show.
    if (!self) co_return;
    decoding_ = false;
    if (frame.image.isNull()) {
        // The last picture stays; the next frame may do better.
        _decodeNext();
        co_return;
    }
    picture_ = std::move(frame);
    if (!frameRatio_) frameRatio_ = pictureRatio();
    unpainted_ = true;
    emit changed();
}
