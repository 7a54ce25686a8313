#pragma once

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "app/channels/event_channel_client.h"
#include "app/channels/method_channel_client.h"
#include "app/services/camera/video_input.h"
#include "app/support/single_shot_scheduler.h"
#include "channels/binary_messenger.h"

// The camera state the plug-in reports.
enum class CameraStatus { unsupported, waiting, connecting, ready, failed };

// Where a running live view's pictures come from: the camera over USB, or a capture card
// fed by the camera's HDMI output.
enum class LiveViewSource { usb, hdmi };

// Why the last capture-card attempt fell back to USB.
struct HdmiProblem {
    QString card;    // the friendly name of the input tried
    bool noPicture = false;  // the card started but sent no picture in time; false: it did not start
    QString reason;  // "no picture", or the error of the failed start

    friend bool operator==(const HdmiProblem&, const HdmiProblem&) = default;
};

// The application's side of the camera plug-in: it drives the method channel
// "caprivo/camera" and turns the events of "caprivo/camera/events" into the camera's
// state, a rolling camera log, the saved shots and the live-view pictures. It decides for
// each live-view start whether the pictures come from a capture card or over USB. UI thread
// only; `changed` follows every change of the state below.
class CameraService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds hdmiFirstFrameWait{8};
    static constexpr int maxLogLines = 500;

    // Subscribes to the camera's events at once. `firstFrameTimer` times the wait for a
    // capture card's first picture. The messenger must outlive the service.
    CameraService(channels::BinaryMessenger& messenger, std::unique_ptr<SingleShotScheduler> firstFrameTimer,
                  QObject* parent = nullptr);

    CameraStatus status() const { return status_; }
    const std::optional<QString>& cameraName() const { return cameraName_; }
    const std::optional<QString>& error() const { return error_; }
    // What the ready camera can do; none while no camera is ready or it has not said.
    std::optional<bool> supportsLiveView() const { return supportsLiveView_; }
    std::optional<bool> canCapture() const { return canCapture_; }
    // Oldest first, at most maxLogLines.
    const QStringList& log() const { return log_; }
    bool liveViewOn() const { return liveViewOn_; }
    // Live view was started and not stopped by the user: it comes back with the camera.
    bool wantLiveView() const { return wantLiveView_; }
    std::optional<LiveViewSource> liveViewSource() const { return liveViewSource_; }
    const std::optional<QString>& hdmiName() const { return hdmiName_; }
    double aspect() const { return aspect_; }
    const std::optional<HdmiProblem>& hdmiProblem() const { return hdmiProblem_; }
    // Live view can be offered: false only when the ready camera said it has no USB live
    // view and no capture card is to be used.
    bool liveViewPossible() const;

    // The capture-card choice: "off", "auto" or the id of one input.
    const QString& hdmiInput() const { return hdmiInput_; }
    void setHdmiInput(const QString& choice);

    // Starts the camera search, saving shots in `folder`. Channel failures pass to the
    // caller; a search that cannot begin throws std::runtime_error with the plug-in's text.
    QCoro::Task<> start(QString folder);
    // The folder for the next shots. Channel failures pass to the caller.
    QCoro::Task<> setDestination(QString folder);
    // Fires the camera; none when it accepted (the file comes on `shots`), else the error.
    QCoro::Task<std::optional<QString>> capture();
    // Starts live view, from a capture card first unless `usb`; none, or the USB error.
    QCoro::Task<std::optional<QString>> startLiveView(bool usb = false);
    QCoro::Task<> stopLiveView();
    // The capture-card inputs present; empty when the plug-in cannot say.
    QCoro::Task<std::vector<VideoInput>> videoInputs();
    // Adds a line of the application's own to the camera log and to the log file.
    void note(const QString& text);

signals:
    void changed();
    // The full path of each photo the plug-in saved.
    void shots(const QString& path);
    // Each picture of the running live view, as JPEG.
    void liveView(const QByteArray& jpeg);

private:
    enum class HdmiStart { running, useUsb, superseded };

    QCoro::Task<> subscribe();
    void onEvent(const channels::EncodableValue& event);
    void onStatus(const channels::EncodableMap& event);
    void onLiveViewEvent(const channels::EncodableMap& event);
    void onHdmiEvent(const channels::EncodableMap& event);
    void addLogLine(const QString& line);

    QCoro::Task<HdmiStart> startHdmi(std::uint64_t generation);
    // Waits for the first capture-card picture: true when one came in time.
    QCoro::Task<bool> firstFrame(std::shared_ptr<QPromise<bool>> waiter);
    void completeFirstFrame(bool pictureCame);
    QCoro::Task<> stopHdmi();
    void setHdmiProblem(std::optional<HdmiProblem> problem);

    // Expires with the service: a start resumed by the plug-in's answer after the service
    // ended drops the answer.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    MethodChannelClient methods_;
    EventChannelClient events_;
    std::unique_ptr<SingleShotScheduler> firstFrameTimer_;

    CameraStatus status_ = CameraStatus::waiting;
    std::optional<QString> cameraName_;
    std::optional<QString> error_;
    std::optional<bool> supportsLiveView_;
    std::optional<bool> canCapture_;
    QStringList log_;
    bool liveViewOn_ = false;
    bool wantLiveView_ = false;
    std::optional<LiveViewSource> liveViewSource_;
    QString hdmiInput_ = QStringLiteral("auto");
    std::optional<QString> hdmiName_;
    const double aspect_ = 1.5;
    std::optional<HdmiProblem> hdmiProblem_;
    // Present only while a capture-card start waits for its first picture.
    std::shared_ptr<QPromise<bool>> firstFrameWaiter_;
    // Every start and every stop of live view makes the starts before it stale: they end
    // without touching the live view a later call owns.
    std::uint64_t liveViewGeneration_ = 0;
};
