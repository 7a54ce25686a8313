#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/support/repeating_timer.h"

class CameraService;
class SingleShotScheduler;

// One live-view frame decoded for the screen.
struct DecodedFrame {
    // Null when the bytes are no picture.
    QImage image;
    // The frame's own size, before fitting.
    QSize frameSize;
};

// The camera's live pictures, ready to paint, for any screen that shows them. Every frame of
// the camera's stream is counted as it arrives (the rate is of arrivals, over the periods of
// the ticker), and decoded off the UI thread at the size it is shown. One decode runs at a
// time and at most one frame waits for it, a newer frame replacing the waiting one; the next
// decode starts only once the last picture was painted, so a slow screen drops frames
// instead of queueing them. The last picture stays until the next one is decoded. It never
// starts or stops the live view. UI thread only.
class LiveViewFrames : public QObject {
    Q_OBJECT

public:
    LiveViewFrames(CameraService& camera, std::unique_ptr<SingleShotScheduler> ticker, QObject* parent = nullptr);

    // `jpeg` decoded to fit inside `fit` (device pixels) with its shape kept; its own size
    // when `fit` is empty.
    static DecodedFrame decode(const QByteArray& jpeg, QSize fit);

    // A frame came since the pictures began (decoded or not).
    bool received() const { return received_; }
    // The newest decoded picture; null until one decodes.
    const QImage& picture() const { return picture_.image; }
    // Width / height of the frame `picture()` was decoded from.
    double pictureRatio() const { return double(picture_.frameSize.width()) / picture_.frameSize.height(); }
    // Width / height of the first frame that decoded; none until then.
    std::optional<double> frameRatio() const { return frameRatio_; }
    // The frames that arrived during the last whole period of the ticker.
    double framesPerSecond() const { return framesPerSecond_; }
    // The area the pictures are fitted into, in device pixels; the next decodes use it.
    void setFitSize(QSize size) { fitSize_ = size; }

    // The screen has drawn `picture()`: the waiting frame may be decoded now.
    void painted();

    int decodes() const { return decodes_; }
    bool frameWaiting() const { return waiting_.has_value(); }

signals:
    // The first frame came, a picture was decoded, or the rate was measured again.
    void changed();

private:
    void _arrived(const QByteArray& jpeg);
    void _tick();
    // Starts decoding the waiting frame when nothing holds it back.
    void _decodeNext();
    QCoro::Task<> _decode(QByteArray jpeg);

    RepeatingTimer ticker_;
    bool received_ = false;
    int frameCount_ = 0;
    double framesPerSecond_ = 0;
    std::optional<QByteArray> waiting_;
    bool decoding_ = false;
    // The picture decoded last has not been drawn yet.
    bool unpainted_ = false;
    DecodedFrame picture_;
    std::optional<double> frameRatio_;
    QSize fitSize_;
    int decodes_ = 0;
};
