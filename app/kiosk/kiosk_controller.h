#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <set>
#include <vector>

#include "app/kiosk/booth_style.h"
#include "app/kiosk/kiosk_step.h"
#include "app/kiosk/kiosk_timing.h"
#include "app/models/photo.h"
#include "app/services/booth/studio_records.h"
#include "app/services/settings/language.h"

class AppController;
class KioskSettings;

// The self-service booth: one guest's session at a time, from the order's PIN through the
// booking check, the style step and the shooting step to the QR step, and back to the welcome
// step. The kiosk screens read its values and call its operations; `changed` follows every
// change they show. It owns the guest's style (BoothStyle, of which it is the host).
//
// Made with `new` by the kiosk page and never deleted by it: `dispose` ends its life, and the
// controller deletes itself (deleteLater) once the last task it runs has ended. UI thread only.
class KioskController : public QObject, public BoothStyleHost {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    static constexpr double defaultSkinSmooth = 0.6;

    // `app` must outlive the controller.
    explicit KioskController(AppController& app, KioskSeams seams = {}, KioskDurations durations = {},
                             QObject* parent = nullptr);
    ~KioskController() override;

    AppController& app() override { return app_; }
    BoothStyle& style() { return style_; }
    const BoothStyle& style() const { return style_; }
    KioskSettings& settings() const;

    KioskStep step() const { return step_; }
    const std::optional<OnlineOrder>& order() const { return order_; }
    const std::optional<OnlineOrderPreview>& preview() const { return preview_; }
    const std::optional<QString>& pin() const { return pin_; }
    const std::optional<QString>& error() const { return error_; }
    int warnMinutes() const { return warnMinutes_; }
    int qrSeconds() const { return qrSeconds_; }
    const std::set<int>& warned() const { return warned_; }
    bool warning() const { return warningUntil_.has_value(); }
    bool busy() const { return busy_; }
    const std::optional<std::filesystem::path>& sessionFolder() const { return sessionFolder_; }
    // Oldest first.
    std::vector<PhotoPtr> shots() const override { return shots_; }
    const std::optional<QString>& liveViewError() const { return liveViewError_; }
    bool liveViewOn() const { return liveViewOn_; }
    bool liveViewStarting() const { return liveViewStarting_; }
    bool grid() const { return grid_; }
    int rotation() const { return rotation_; }
    const PhotoPtr& sample() const { return sample_; }
    bool sampling() const { return sampling_; }
    bool idlePrompt() const { return idlePrompt_; }
    bool endQuestion() const { return endQuestion_; }
    bool waking() const { return waking_; }
    bool disposed() const override { return disposed_; }

    std::chrono::milliseconds timeLeft() const;
    std::chrono::milliseconds qrLeft() const;
    std::chrono::milliseconds idlePromptLeft() const;
    // The skin lets the guest choose a style.
    bool customerStyle() const;
    // The style the kiosk settings start a session with.
    KioskStyle startStyle() const;
    // Where sample photos are written: "orvela-kiosk" in the user's runtime folder.
    static std::filesystem::path sampleFolder();

    // Welcome step: looks the PIN up; none on success, else the text to show.
    QCoro::Task<std::optional<QString>> enterPin(QString pin);
    // Order step: redeems the held PIN and starts the session.
    QCoro::Task<> startOnlineSession();
    void cancelPreview();
    void endSession();
    void staffSkip();
    void reset();
    void touch();
    void setLanguage(AppLanguage language);
    void restoreLanguage();
    void tick();
    void dispose();

    void startShooting();
    void beginShooting();
    void finishShooting();
    void shoot();
    void askEnd();
    void cancelEnd();
    void rotateLive();
    void toggleGrid();
    QCoro::Task<> refreshSample(bool automatic = false);

signals:
    void changed();

private:
    // Counts a task the controller runs; the last one to end after `dispose` deletes it.
    class Running {
    public:
        explicit Running(KioskController& controller);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        QPointer<KioskController> controller_;
    };

    // BoothStyleHost
    bool shootingCurrent() const override { return step_ == KioskStep::shooting; }
    PhotoPtr fallbackPhoto() const override { return sample_; }
    void guestActive() override { touch(); }
    FailureLine editedCopyFailure() const override;
    void notify() override { _notify(); }

    TimePoint _now() const { return seams_.steadyClock().now(); }
    static std::chrono::milliseconds _left(const std::optional<TimePoint>& until, TimePoint now);
    bool _skipsOrder() const;
    bool _current(int generation) const { return !disposed_ && generation == generation_; }
    void _go(KioskStep step);
    void _notify();

    struct OpenedSession {
        std::filesystem::path folder{};
        bool resumed = false;
    };

    QCoro::Task<std::optional<QString>> _redeemAndStart(QString pin, int generation);
    // Resumes the order's unfinished session, else starts one; its folder becomes the
    // working folder. Fails when neither can be done.
    QCoro::Task<OpenedSession> _openOnlineSession(OnlineOrder order);
    void _takeResumedShots();
    // Opens the working folder of before the first session again, while the last session's is open.
    void _restoreFolder();
    void _toFinish();
    void _checkWarning(TimePoint now);

    // Camera, shots and delivery (kiosk_controller_camera.cpp).
    void _enterStyle();
    void _prepareStyle();
    QCoro::Task<> _ensureLiveView(bool first);
    void _endLiveView();
    void _keepCameraAwake(TimePoint now);
    QCoro::Task<> _wake();
    bool _autoSampleDue(TimePoint now) const;
    QCoro::Task<> _listenToPhone();
    void _onShutter();
    void _onLibrary();
    void _finalize(std::vector<PhotoPtr> edited, QCoro::Task<> pending);
    static void _deleteSample(const PhotoPtr& photo);
    bool _cameraReady() const;
    // Starts `task` counted among the running ones.
    void _run(QCoro::Task<> task);

    AppController& app_;
    KioskSeams seams_;
    KioskDurations durations_;
    BoothStyle style_;
    QTimer ticker_;

    KioskStep step_ = KioskStep::welcome;
    std::optional<OnlineOrder> order_;
    std::optional<OnlineOrderPreview> preview_;
    std::optional<QString> pin_;
    std::optional<QString> error_;
    int warnMinutes_ = 2;
    int qrSeconds_ = 60;
    std::set<int> warned_;
    std::optional<TimePoint> warningUntil_;
    std::optional<TimePoint> qrUntil_;
    bool busy_ = false;
    std::optional<TimePoint> sessionEnd_;
    std::optional<std::filesystem::path> sessionFolder_;
    std::set<std::filesystem::path> seen_;
    std::vector<PhotoPtr> shots_;
    std::optional<QString> liveViewError_;
    bool liveViewOn_ = false;
    bool grid_ = true;
    int rotation_ = 0;
    PhotoPtr sample_;
    bool idlePrompt_ = false;
    std::optional<TimePoint> idleUntil_;
    TimePoint lastTouch_;
    bool endQuestion_ = false;
    bool liveViewStarting_ = false;
    std::optional<TimePoint> liveViewRetryAt_;
    std::optional<TimePoint> lastWake_;
    bool waking_ = false;
    bool disposed_ = false;
    int phoneGeneration_ = 0;
    bool sampling_ = false;
    bool autoSampleTaken_ = false;
    std::optional<TimePoint> lastSampleAt_;
    AppLanguage language_;
    // Raised by `reset` and `dispose`: a lookup or redeem under way goes on only while it holds.
    int generation_ = 0;
    // The working folder before the first session, and the last session's folder.
    std::optional<std::optional<std::filesystem::path>> folderBefore_;
    std::optional<std::filesystem::path> lastSessionFolder_;
    int running_ = 0;
    std::vector<QMetaObject::Connection> listeners_;
};
