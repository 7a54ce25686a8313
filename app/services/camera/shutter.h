#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/services/camera/camera_service.h"
#include "app/services/camera/tether_settings.h"
#include "app/support/single_shot_scheduler.h"

// The one shutter button of the application: a countdown before the shot (a second press
// cancels it), then the camera is fired. The shot itself arrives on the camera's `shots`.
// `changed` follows every change of the countdown, the busy flag and the error.
class Shutter : public QObject {
    Q_OBJECT
public:
    // `ticks` times the countdown's seconds. The camera and the settings must outlive it.
    Shutter(CameraService& camera, const TetherSettings& settings, std::unique_ptr<SingleShotScheduler> ticks,
            QObject* parent = nullptr);

    // Seconds left while a countdown runs.
    const std::optional<int>& countdown() const { return countdown_; }
    // The camera is being fired.
    bool busy() const { return busy_; }
    // Why the last shot failed; cleared by the next press.
    const std::optional<QString>& lastError() const { return lastError_; }

    // One press: cancels a running countdown; ignored while the camera is being fired;
    // otherwise counts down the settings' seconds (none when `now`) and fires.
    void shoot(bool now = false);
    // Stops a running countdown; a shot already sent to the camera is not recalled.
    void cancel();

signals:
    void changed();

private:
    void tick();
    QCoro::Task<> fire();

    CameraService& camera_;
    const TetherSettings& settings_;
    std::unique_ptr<SingleShotScheduler> ticks_;
    std::optional<int> countdown_;
    bool busy_ = false;
    std::optional<QString> lastError_;
    // Expires with the shutter, so that a shot answered after it is dropped.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

// The sentence for the person at the camera about a failed shot's error text.
QString shootErrorMessage(const QString& error);
