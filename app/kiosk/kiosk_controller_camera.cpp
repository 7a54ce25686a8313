// The kiosk's camera and shots: live view, the wake-up of an idle camera, the style step's
// sample photo, the shutter and the phone's, the session's new shots and their delivery.
#include <QDebug>
#include <QPromise>
#include <qcoro/qcorofuture.h>

#include "app/kiosk/kiosk_controller.h"
#include "app/kiosk/kiosk_delivery.h"
#include "app/services/app_controller.h"
#include "app/services/booth/online_orders.h"
#include "app/services/booth/upload_report.h"
#include "app/services/looks/user_item_ids.h"
#include "app/support/atomic_writer.h"
#include "app/support/folder_member.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The next live-view picture, or none when `limit` passes or live view ends first.
QCoro::Task<std::optional<QByteArray>> nextFrame(CameraService& camera, SingleShotScheduler& timer,
                                                 std::chrono::milliseconds limit) {
    const auto promise = std::make_shared<QPromise<std::optional<QByteArray>>>();
    promise->start();
    const auto settle = [promise](std::optional<QByteArray> frame) {
        if (promise->future().isFinished()) return;
        promise->addResult(std::move(frame));
        promise->finish();
    };
    const QMetaObject::Connection frames =
        QObject::connect(&camera, &CameraService::liveView, [settle](const QByteArray& jpeg) { settle(jpeg); });
    const QMetaObject::Connection ended = QObject::connect(&camera, &CameraService::changed, [settle, &camera] {
        if (!camera.liveViewOn()) settle(std::nullopt);
    });
    timer.start(limit, [settle] { settle(std::nullopt); });
    QFuture<std::optional<QByteArray>> arrival = promise->future();
    std::optional<QByteArray> frame = co_await arrival;
    QObject::disconnect(frames);
    QObject::disconnect(ended);
    timer.cancel();
    co_return std::optional<QByteArray>(frame);
}

fs::path sampleName(const fs::path& folder, const std::string& extension) {
    return folder / ("sample-" + std::to_string(UserItemIds::systemMicroseconds()) + extension);
}

}  // namespace

bool KioskController::_cameraReady() const {
    const CameraService& camera = app_.camera();
    return camera.status() == CameraStatus::ready && camera.canCapture().value_or(false);
}

void KioskController::_run(QCoro::Task<> task) {
    // The task has run up to its first wait; the rest is counted until it ends.
    [](KioskController& self, QCoro::Task<> started) -> QCoro::Task<> {
        const Running running(self);
        try {
            co_await started;
        } catch (const std::exception& failure) {
            qDebug().noquote() << "[kiosk] " + QString::fromUtf8(failure.what());
        }
    }(*this, std::move(task));
}

// Live view.

QCoro::Task<> KioskController::_ensureLiveView(bool first) {
    CameraService& camera = app_.camera();
    // 1.
    if ((step_ != KioskStep::style && step_ != KioskStep::shooting) || liveViewStarting_) co_return;
    if (camera.liveViewOn()) co_return;
    // 2.
    if (!first && !(_cameraReady() && camera.liveViewPossible())) co_return;
    // 3.
    if (liveViewRetryAt_ && _now() < *liveViewRetryAt_) co_return;
    // 4.
    const QPointer<KioskController> self(this);
    liveViewStarting_ = true;
    auto starting = camera.startLiveView();
    std::optional<QString> failure = co_await starting;
    if (!self) co_return;
    liveViewStarting_ = false;
    liveViewError_ = failure;
    // 5.
    if (!failure) {
        liveViewRetryAt_.reset();
        if (disposed_ || (step_ != KioskStep::style && step_ != KioskStep::shooting)) {
            // The session ended while it started: a live view nobody shows is not left on.
            auto stopping = camera.stopLiveView();
            co_await stopping;
            co_return;
        }
        liveViewOn_ = true;
    } else {
        liveViewRetryAt_ = _now() + durations_.liveViewRetry;
    }
    _notify();
}

void KioskController::_endLiveView() {
    app_.shutter().cancel();
    if (!liveViewOn_) return;
    liveViewOn_ = false;
    _run(app_.camera().stopLiveView());
}

void KioskController::_keepCameraAwake(TimePoint now) {
    const CameraService& camera = app_.camera();
    // 1.
    if (step_ == KioskStep::style || step_ == KioskStep::shooting || camera.liveViewOn()) {
        lastWake_ = now;
        return;
    }
    // 2.
    if (waking_ || liveViewStarting_ || !_cameraReady() || !camera.supportsLiveView().value_or(false)) return;
    // 3.
    if (!lastWake_) {
        lastWake_ = now;
        return;
    }
    if (now - *lastWake_ < durations_.wakeEvery) return;
    lastWake_ = now;
    waking_ = true;
    _run(_wake());
}

QCoro::Task<> KioskController::_wake() {
    const QPointer<KioskController> self(this);
    CameraService& camera = app_.camera();
    try {
        auto starting = camera.startLiveView(true);
        const std::optional<QString> failure = co_await starting;
        if (!self) co_return;
        if (!failure) {
            auto holding = seams_.pause(durations_.wakeHold);
            co_await holding;
            if (!self) co_return;
            if (!disposed_ && (step_ == KioskStep::style || step_ == KioskStep::shooting)) {
                liveViewOn_ = true;
            } else {
                auto stopping = camera.stopLiveView();
                co_await stopping;
                if (!self) co_return;
            }
        }
    } catch (...) {
        if (self) waking_ = false;
        throw;
    }
    waking_ = false;
}

// The style step.

void KioskController::_enterStyle() {
    // 1. to 3.
    _prepareStyle();
    style_.setStylePhoto(sample_);
    _go(KioskStep::style);
    // 4.
    _run(_ensureLiveView(true));
    // 5.
    autoSampleTaken_ = false;
    // 6.
    if (!sample_) _run(refreshSample(true));
}

void KioskController::_prepareStyle() {
    PresetStore& presets = app_.presets();
    // 1.
    if (!shots_.empty()) {
        // 2.
        const Photo& last = *shots_.back();
        const QString lookId = last.lookId().value_or(QString());
        const std::optional<Preset> look = lookId.isEmpty() ? std::nullopt : presets.byId(lookId);
        const std::optional<Adjustments> scaled =
            look ? std::optional(look->adjustments().scaled(last.intensity())) : std::nullopt;
        const Adjustments& shot = last.adjustments();
        KioskStyle::Beauty beauty;
        for (const KioskBeauty& control : KioskBeauty::all()) beauty[control.id] = control.read(shot);
        style_.useStyle(KioskStyle(settings().lookIds().contains(lookId) ? lookId : QString(),
                                   lookId.isEmpty() ? 1.0 : last.intensity(),
                                   shot.fields().exposure - (scaled ? scaled->fields().exposure : 0.0),
                                   shot.fields().contrast - (scaled ? scaled->fields().contrast : 0.0), std::move(beauty)));
    } else if (!style_.customised()) {
        // 3.
        style_.useStyle(startStyle());
    }
    // 4.
    style_.setSuggestedStrength(style_.suggestFor(style_.style().lookId()));
    // 5.
    if (shots_.empty() && !style_.customised() && !style_.style().lookId().isEmpty())
        style_.useStyle(style_.style().copyWith({.strength = style_.suggestedStrength()}));
}

KioskStyle KioskController::startStyle() const {
    const QString& lookId = settings().defaultLookId();
    const bool offered = !lookId.isEmpty() && settings().lookIds().contains(lookId) && app_.presets().byId(lookId);
    KioskStyle::Beauty beauty;
    for (const KioskBeauty& control : KioskBeauty::all())
        beauty[control.id] = settings().defaultBeauty().value(control.id, control.defaultAmount);
    return KioskStyle(offered ? lookId : QString(), 1, 0, 0, std::move(beauty));
}

bool KioskController::_autoSampleDue(TimePoint now) const {
    return step_ == KioskStep::style && !sample_ && !sampling_ && _cameraReady() && app_.camera().liveViewOn() &&
           (!lastSampleAt_ || now - *lastSampleAt_ >= durations_.autoSampleEvery);
}

QCoro::Task<> KioskController::refreshSample(bool automatic) {
    // 1.
    touch();
    if (sampling_) co_return;
    const Running running(*this);
    const QPointer<KioskController> self(this);
    AppController& app = app_;
    CameraService& camera = app.camera();
    // 2.
    sampling_ = true;
    lastSampleAt_ = _now();
    _notify();
    std::optional<fs::path> path;
    try {
        // 3.
        const fs::path folder = sampleFolder();
        fs::create_directories(folder);
        // 4.
        if (_cameraReady() && (!automatic || !autoSampleTaken_)) {
            if (automatic) autoSampleTaken_ = true;
            auto capturing = app.captureSample(folder);
            path = co_await capturing;
            if (!self) co_return;
        }
        // 5.
        std::optional<QByteArray> frame;
        if (!path && _cameraReady() && camera.liveViewOn()) {
            const std::unique_ptr<SingleShotScheduler> limit = seams_.timer();
            auto waiting = nextFrame(camera, *limit, durations_.frameWait);
            frame = co_await waiting;
            if (!self) co_return;
        }
        if (!disposed_ && order_) {
            // 6.
            if (path || frame) {
                if (!path) {
                    path = sampleName(folder, ".jpg");
                    if (const std::optional<QString> failure = atomic_writer::writeNew(*path, *frame))
                        throw std::runtime_error(failure->toStdString());
                }
                Adjustments mirrored = Adjustments().copyWith({.flipHorizontal = app.tetherSettings().mirror()});
                auto photo = std::make_shared<Photo>(*path, seams_.wallClock().now(),
                                                     EditRecordEntry{.adjustments = std::move(mirrored)});
                const PhotoPtr previous = sample_;
                sample_ = photo;
                if (!style_.stylePhoto() || style_.stylePhoto() == previous) style_.setStylePhoto(photo);
                if (previous) _deleteSample(previous);
            }
        } else if (path) {
            // 7.
            std::error_code ignored;
            fs::remove(*path, ignored);
        }
    } catch (...) {
        // 8.
        sampling_ = false;
        _notify();
        throw;
    }
    sampling_ = false;
    _notify();
}

void KioskController::_deleteSample(const PhotoPtr& photo) {
    std::error_code ignored;
    fs::remove(photo->path(), ignored);
}

// Shooting.

void KioskController::startShooting() {
    _go(KioskStep::shooting);
    // Not counted among the running tasks: a held poll may take 40 s to answer, and the
    // listener touches the controller only through its guard.
    _listenToPhone();
    liveViewError_.reset();
    liveViewRetryAt_.reset();
    _run(_ensureLiveView(true));
    _notify();
}

void KioskController::beginShooting() {
    touch();
    if (!order_ || step_ != KioskStep::style) return;
    style_.useStyle(style_.style());
    startShooting();
}

void KioskController::finishShooting() {
    touch();
    if (!order_ || step_ != KioskStep::shooting) return;
    app_.shutter().cancel();
    _toFinish();
}

void KioskController::shoot() {
    touch();
    if (step_ != KioskStep::shooting || style_.styleOpen() || endQuestion_) return;
    Shutter& shutter = app_.shutter();
    if (!_cameraReady() && !shutter.countdown()) return;
    shutter.shoot(settings().remoteShutter());
}

void KioskController::askEnd() {
    touch();
    Shutter& shutter = app_.shutter();
    if (!order_ || step_ != KioskStep::shooting || shutter.busy()) return;
    shutter.cancel();
    endQuestion_ = true;
    _notify();
}

void KioskController::cancelEnd() {
    touch();
    if (!endQuestion_) return;
    endQuestion_ = false;
    _notify();
}

void KioskController::rotateLive() {
    touch();
    rotation_ = (rotation_ + 1) % 4;
    _notify();
}

void KioskController::toggleGrid() {
    touch();
    grid_ = !grid_;
    _notify();
}

void KioskController::_onShutter() {
    if (step_ == KioskStep::shooting) _notify();
}

QCoro::Task<> KioskController::_listenToPhone() {
    // 1.
    const int generation = ++phoneGeneration_;
    if (!order_) co_return;
    const QString orderId = order_->id;
    const QPointer<KioskController> self(this);
    const auto holds = [&] {
        return self && !disposed_ && generation == phoneGeneration_ && step_ == KioskStep::shooting && order_ &&
               order_->id == orderId;
    };
    std::optional<qint64> after;
    // 2.
    while (holds()) {
        std::optional<std::chrono::milliseconds> retry;
        try {
            auto asking = app_.online().shutter(orderId, after);
            const OnlineOrders::ShutterCount count = co_await asking;
            if (!holds() || !count.open) co_return;
            // A press on the phone fires; it never cancels a countdown under way.
            if (after && count.n > *after && !app_.shutter().countdown()) shoot();
            after = count.n;
        } catch (const OnlineOrderException& failure) {
            // 3.
            retry = failure.retry() ? durations_.phoneRetry : durations_.phoneServerRetry;
        } catch (const std::exception&) {
            co_return;
        }
        if (!retry) continue;
        if (!holds()) co_return;
        auto pausing = seams_.pause(*retry);
        co_await pausing;
    }
}

// Arriving shots.

void KioskController::_onLibrary() {
    // 1.
    if (!sessionFolder_ || !order_) return;
    // 2.
    std::vector<PhotoPtr> arrived;
    const std::vector<PhotoPtr>& photos = app_.library().photos();
    for (auto photo = photos.rbegin(); photo != photos.rend(); ++photo)
        if (!seen_.contains((*photo)->path()) && liesDirectlyIn((*photo)->path(), *sessionFolder_))
            arrived.push_back(*photo);
    // 3.
    for (const PhotoPtr& shot : arrived) {
        seen_.insert(shot->path());
        shots_.push_back(shot);
        if (!shot->issues() && !app_.qualityFilter().enabled()) app_.checkQuality(shot);
        app_.drive().enqueue(shot->path());
        app_.uploads().track(order_->id, shot->path());
    }
    // 4.
    if (!arrived.empty()) {
        style_.styleShots(arrived);
        for (const PhotoPtr& shot : arrived)
            if (shot->adjustments() != Adjustments()) style_.makeEdited(shot);
        touch();
    }
    // 5.
    _notify();
}

// Delivery.

void KioskController::_finalize(std::vector<PhotoPtr> edited, QCoro::Task<> pending) {
    KioskDelivery delivery{.order = *order_,
                           .folder = sessionFolder_.value_or(fs::path()),
                           .edited = std::move(edited),
                           .shots = shots_,
                           .pending = std::move(pending),
                           .video = settings().recordVideo()};
    // Not awaited, and not counted: the delivery holds no part of the controller.
    deliver(app_, std::move(delivery));
}
