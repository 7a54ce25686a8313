#include "app/services/camera/shutter.h"

#include <chrono>
#include <exception>

#include "app/l10n/tr.h"

namespace {

constexpr std::chrono::seconds kTick{1};

}  // namespace

Shutter::Shutter(CameraService& camera, const TetherSettings& settings, std::unique_ptr<SingleShotScheduler> ticks,
                 QObject* parent)
    : QObject(parent), camera_(camera), settings_(settings), ticks_(std::move(ticks)) {}

void Shutter::shoot(bool now) {
    if (countdown_) {
        cancel();
        return;
    }
    if (busy_) return;
    lastError_.reset();
    const int seconds = now ? 0 : settings_.countdown();
    if (seconds > 0) {
        countdown_ = seconds;
        emit changed();
        ticks_->start(kTick, [this] { tick(); });
    } else {
        fire();
    }
}

void Shutter::tick() {
    const int left = countdown_.value_or(1) - 1;
    if (left <= 0) {
        countdown_.reset();
        fire();
    } else {
        countdown_ = left;
        ticks_->start(kTick, [this] { tick(); });
    }
    emit changed();
}

void Shutter::cancel() {
    ticks_->cancel();
    countdown_.reset();
    emit changed();
}

QCoro::Task<> Shutter::fire() {
    busy_ = true;
    emit changed();
    const std::weak_ptr<const bool> alive = alive_;
    std::optional<QString> error;
    try {
        auto shot = camera_.capture();
        error = co_await shot;
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
    }
    // The camera answers a shutter that is gone (the program ending) all the same.
    if (alive.expired()) co_return;
    lastError_ = std::move(error);
    busy_ = false;
    emit changed();
}

QString shootErrorMessage(const QString& error) {
    if (error.contains(QLatin1String("could not focus")))
        return l10n::tr(
            QStringLiteral("The camera could not focus. Step back a little, or move the camera further away."));
    if (error.contains(QLatin1String("focus: InitiateCapture")))
        return l10n::tr(QStringLiteral(
            "The camera could not focus. Step back a little; if it keeps happening, turn the camera off and on again."));
    // The PTP answer Device Busy, as the plug-in words it.
    if (error.contains(QLatin1String("0x2019")))
        return l10n::tr(QStringLiteral("The camera is busy. Turn the camera off and on again."));
    return l10n::tr(QStringLiteral("Could not shoot: {error}"), {{QStringLiteral("error"), error}});
}
