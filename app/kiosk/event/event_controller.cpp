// The event's run: its session folder and Drive routes, its shots, live view, the review,
// the share link, the counts and the stored running event.
#include "app/kiosk/event/event_controller.h"

#include <algorithm>

#include "app/kiosk/event/event_log.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/services/booth/booth.h"
#include "app/services/settings/analytics.h"
#include "app/services/settings/settings_store.h"

namespace fs = std::filesystem;

namespace {

const SteadyClock& systemSteady() {
    static const SystemSteadyClock clock;
    return clock;
}

// Live controllers, so that a job of a disposed one gives its count back to the one that
// runs its event now.
std::vector<EventController*>& liveControllers() {
    static std::vector<EventController*> live;
    return live;
}

}  // namespace

EventController::EventController(AppController& app) : EventController(app, Options{}) {}

EventController::EventController(AppController& app, Options options)
    : app_(app), steady_(options.steady ? *options.steady : systemSteady()), frames_(std::move(options.frames)),
      style_(*this) {
    // 1. and 2.
    Analytics::state(QStringLiteral("event"), nameOf(step_));
    // 3.
    listening_.push_back(connect(&app_.library(), &Library::changed, this, [this] { _onLibrary(); }));
    listening_.push_back(connect(&app_.shutter(), &Shutter::changed, this, [this] { _onShutter(); }));
    // 4.
    ticker_.setInterval(kTick);
    connect(&ticker_, &QTimer::timeout, this, [this] { tick(); });
    if (options.ticker) ticker_.start();
    liveControllers().push_back(this);
}

EventController::~EventController() { std::erase(liveControllers(), this); }

std::optional<SavedEvent> EventController::saved() {
    SettingsStore& store = SettingsStore::instance();
    try {
        return SavedEvent::read(store);
    } catch (const std::exception& error) {
        // Set aside, so that the next start does not write over what could not be read.
        event_log::line("session: ", QString::fromUtf8(error.what()));
        if (const std::optional<QString> text = store.storedText(SavedEvent::kKey))
            store.setString(SavedEvent::kKey + QStringLiteral(".broken"), *text);
        store.remove(SavedEvent::kKey, SettingsStore::Write::atOnce);
        return std::nullopt;
    }
}

QCoro::Task<EventController::Opened> EventController::_openSession(QString name, std::optional<fs::path> folder) {
    Booth& booth = app_.booth();
    try {
        if (folder) {
            for (const BoothSession& session : booth.recent()) {
                std::error_code error;
                if (session.finished || session.folder != *folder || !fs::is_directory(session.folder, error))
                    continue;
                auto resuming = booth.resume(session);
                co_await resuming;
                co_return Opened{session.folder, true};
            }
        }
        auto starting = booth.start(name, false);
        const BoothSession started = co_await starting;
        co_return Opened{started.folder, false};
    } catch (const std::exception& error) {
        event_log::line("session: ", QString::fromUtf8(error.what()));
    }
    co_return Opened{app_.library().folder(), false};
}

QCoro::Task<> EventController::start(StudioEvent event, EventSetup setup, int prints, std::optional<fs::path> folder) {
    const std::weak_ptr<const bool> alive = alive_;
    // 1. to 4.
    event_ = event;
    style_.resetStyle(setup.style());
    setSetup(std::move(setup));
    if (const std::vector<FrameChoice> choices = setup_.choices(); choices.front().layout())
        layout_ = *choices.front().layout();
    prints_ = prints;
    // 5.
    app_.drive().setAccount(QStringLiteral("kiosk"), app_.online().driveAccount());
    // 6. to 8.
    auto opening = _openSession(l10n::tr(QStringLiteral("Event {name}"), {{QStringLiteral("name"), event.name}}),
                                std::move(folder));
    const Opened opened = co_await opening;
    if (alive.expired() || disposed_ || event_ != event) co_return;
    sessionFolder_ = opened.folder;
    // 9.
    if (sessionFolder_) {
        app_.drive().setRoute(*sessionFolder_, event.target());
        app_.drive().setRoute(AppController::sheetFolderIn(*sessionFolder_), event.printsTarget());
    }
    // 10.
    seen_.clear();
    for (const PhotoPtr& photo : app_.library().photos()) seen_.insert(photo->path());
    shots_.clear();
    // 11. The library lists newest first.
    if (opened.resumed && sessionFolder_) {
        const std::vector<PhotoPtr>& photos = app_.library().photos();
        for (auto photo = photos.rbegin(); photo != photos.rend(); ++photo) {
            if ((*photo)->path().parent_path() != *sessionFolder_) continue;
            shots_.push_back(*photo);
            event_log::detach(app_.drive().enqueue((*photo)->path()), "session: ");
        }
    }
    // 12.
    _save();
    setStep(EventStep::shooting);
    viewing_ = nullptr;
    shareLink_.reset();
    _changed();
    // 13.
    event_log::detach(loadShare(), "share: ");
    auto live = _ensureLiveView(true);
    co_await live;
}

void EventController::tick() {
    if (!event_ || step_ != EventStep::shooting) return;
    event_log::detach(_ensureLiveView(), "session: ");
    if (reviewPhoto_ && reviewLeft() == std::chrono::milliseconds::zero()) continueReview();
}

std::chrono::milliseconds EventController::reviewLeft() const {
    if (!reviewSince_) return std::chrono::milliseconds::zero();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(kReview - (steady_.now() - *reviewSince_));
    return std::max(left, std::chrono::milliseconds::zero());
}

void EventController::continueReview() {
    if (!reviewPhoto_) return;
    reviewPhoto_ = nullptr;
    reviewSince_.reset();
    _changed();
}

QCoro::Task<> EventController::_ensureLiveView(bool first) {
    const std::weak_ptr<const bool> alive = alive_;
    CameraService& camera = app_.camera();
    // 1. to 4.
    if (!event_ || step_ != EventStep::shooting || liveViewStarting_) co_return;
    if (camera.liveViewOn()) co_return;
    if (!first && (camera.status() != CameraStatus::ready || camera.canCapture() == false || !camera.liveViewPossible()))
        co_return;
    if (liveViewRetryAt_ && steady_.now() < *liveViewRetryAt_) co_return;
    // 5. A start that throws counts as failed with its text.
    liveViewStarting_ = true;
    std::optional<QString> failure;
    try {
        auto starting = camera.startLiveView();
        failure = co_await starting;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (alive.expired()) co_return;
    liveViewStarting_ = false;
    // 6.
    if (disposed_ || step_ != EventStep::shooting) {
        _endLiveView();
        co_return;
    }
    // 7.
    liveViewError_ = failure;
    liveViewRetryAt_ = failure ? std::optional(steady_.now() + kLiveViewRetry) : std::nullopt;
    _changed();
}

void EventController::_endLiveView() {
    Shutter& shutter = app_.shutter();
    if (shutter.countdown()) shutter.cancel();
    if (app_.camera().liveViewOn()) event_log::detach(app_.camera().stopLiveView(), "session: ");
}

void EventController::_onShutter() {
    if (step_ == EventStep::shooting) _changed();
}

void EventController::_onLibrary() {
    // 1. and 2.
    if (!sessionFolder_ || !event_) return;
    std::vector<PhotoPtr> arrived;
    const std::vector<PhotoPtr>& photos = app_.library().photos();
    for (auto photo = photos.rbegin(); photo != photos.rend(); ++photo)
        if (!seen_.contains((*photo)->path()) && (*photo)->path().parent_path() == *sessionFolder_)
            arrived.push_back(*photo);
    // 3.
    if (arrived.empty()) return;
    // 4.
    for (const PhotoPtr& photo : arrived) {
        seen_.insert(photo->path());
        shots_.push_back(photo);
        event_log::detach(app_.drive().enqueue(photo->path()), "session: ");
    }
    // 5. and 6.
    style_.styleShots(arrived);
    for (const PhotoPtr& photo : arrived)
        if (photo->adjustments() != Adjustments{}) style_.makeEdited(photo);
    // 7.
    if (step_ == EventStep::shooting && !viewing_) {
        reviewPhoto_ = arrived.back();
        reviewSince_ = steady_.now();
    }
    // 8.
    _changed();
}

void EventController::shoot() {
    Shutter& shutter = app_.shutter();
    CameraService& camera = app_.camera();
    if (step_ != EventStep::shooting || reviewPhoto_ || style_.styleOpen()) return;
    if (viewing_) closeView();
    const bool cameraReady = camera.status() == CameraStatus::ready && camera.canCapture() != false;
    if (!cameraReady && !shutter.countdown()) return;
    shutter.shoot();
}

void EventController::view(PhotoPtr photo) {
    Shutter& shutter = app_.shutter();
    if (shutter.countdown()) shutter.cancel();
    reviewPhoto_ = nullptr;
    reviewSince_.reset();
    viewing_ = std::move(photo);
    _changed();
    if (!shareLink_) event_log::detach(loadShare(), "share: ");
}

void EventController::closeView() {
    viewing_ = nullptr;
    _changed();
}

QCoro::Task<> EventController::loadShare() {
    const std::weak_ptr<const bool> alive = alive_;
    // 1. and 2.
    if (!event_ || shareLink_ || shareLoading_) co_return;
    const StudioEvent asked = *event_;
    shareLoading_ = true;
    shareError_.reset();
    // 3. and 4.
    try {
        auto sharing = app_.online().shareEvent(asked.id);
        const QString link = co_await sharing;
        if (alive.expired()) co_return;
        if (event_ == asked) shareLink_ = link;
    } catch (const std::exception& error) {
        if (alive.expired()) co_return;
        event_log::line("share: ", QString::fromUtf8(error.what()));
        shareError_ = QString::fromUtf8(error.what());
    }
    // 5.
    shareLoading_ = false;
    _changed();
}

void EventController::applyStyle() {
    if (style_.styleOpen()) style_.applyStyle();
}

void EventController::styleApplied(const KioskStyle& style) {
    setSetup(setup_._copy({.style = style}));
    _save();
}

void EventController::_report() {
    if (!event_) return;
    event_log::detach(app_.online().eventStats(event_->id, int(shots_.size()), prints_), "session: ");
}

void EventController::leave() {
    _endLiveView();
    _report();
}

void EventController::end() {
    // 1.
    _endLiveView();
    _report();
    // 2. The event's own session, whichever is current now.
    if (sessionFolder_) app_.booth().close(*sessionFolder_);
    // 3.
    if (sessionFolder_) {
        app_.drive().removeRoute(*sessionFolder_);
        app_.drive().removeRoute(AppController::sheetFolderIn(*sessionFolder_));
    }
    // 4.
    event_.reset();
    if (!disposed_) SettingsStore::instance().remove(SavedEvent::kKey, SettingsStore::Write::atOnce);
    _changed();
}

void EventController::_save() {
    if (!event_ || disposed_) return;
    const SavedEvent saved{.event = *event_, .setup = setup_, .prints = prints_, .folder = sessionFolder_};
    SettingsStore::instance().setString(SavedEvent::kKey, saved.text(), SettingsStore::Write::atOnce);
}

void EventController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    std::erase(liveControllers(), this);
    Analytics::state(QStringLiteral("event"), std::nullopt);
    ticker_.stop();
    for (const QMetaObject::Connection& connection : listening_) disconnect(connection);
    listening_.clear();
    _endLiveView();
    if (running_ == 0) deleteLater();
}

void EventController::_changed() {
    if (!disposed_) emit changed();
}

void EventController::setSetup(EventSetup setup) {
    setup_ = std::move(setup);
    // The panel's style stays while the panel is open.
    if (!style_.styleOpen()) style_.useStyle(setup_.style());
}

void EventController::setStep(EventStep step) {
    step_ = step;
    Analytics::state(QStringLiteral("event"), nameOf(step));
}

bool EventController::shootingCurrent() const { return event_.has_value() && step_ == EventStep::shooting; }

BoothStyleHost::FailureLine EventController::editedCopyFailure() const {
    return [](const QString& fileName, const QString& error) {
        return QStringLiteral("Event: could not save the edited copy of ") + fileName + QStringLiteral(": ") + error;
    };
}

void EventController::_giveBack(const StudioEvent& event) {
    // This controller among them while it is not disposed.
    for (EventController* live : liveControllers()) {
        if (live->event_ && live->event_->id == event.id) {
            live->prints_ = std::max(0, live->prints_ - 1);
            live->_save();
            live->_changed();
            return;
        }
    }
    SettingsStore& store = SettingsStore::instance();
    try {
        std::optional<SavedEvent> saved = SavedEvent::read(store);
        if (!saved || saved->event.id != event.id) return;
        saved->prints = std::max<qint64>(0, saved->prints - 1);
        store.setString(SavedEvent::kKey, saved->text(), SettingsStore::Write::atOnce);
    } catch (const std::exception& error) {
        event_log::line("print: ", QString::fromUtf8(error.what()));
    }
}
