/*
 * Drives the booth's steps from three sides: the screens' calls, a periodic `tick` that checks the
 * deadlines, and coroutines that talk to the order server and open the session folder. A PIN goes
 * through `enterPin` to `_redeemAndStart`, which fills the session state and enters the style or
 * shooting step; `_toFinish` hands the shots to delivery and shows the QR step, and `reset` clears
 * the guest. A wait can outlast the guest or the controller, so the coroutines check a guarded
 * pointer, and where needed `generation_`, after it. `Running` delays deletion until they have
 * ended.
 */
#include "app/kiosk/kiosk_controller.h"

#include <QDebug>
#include <QStandardPaths>
#include <algorithm>

#include "app/kiosk/kiosk_theme.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/services/booth/booth.h"
#include "app/services/booth/kiosk_account.h"
#include "app/services/booth/online_orders.h"
#include "app/services/booth/upload_report.h"
#include "app/services/settings/usage.h"
#include "app/support/folder_member.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

QString noConnection() {
    return l10n::tr("No connection to the studio server. Check the internet or ask the staff.");
}

QString cannotSave() { return l10n::tr("The booth cannot save photos right now. Please ask the staff."); }

QString whatOf(const std::exception& error) { return QString::fromUtf8(error.what()); }

}  // namespace

const char* nameOf(KioskStep step) {
    switch (step) {
    case KioskStep::welcome: return "welcome";
    case KioskStep::order: return "order";
    case KioskStep::style: return "style";
    case KioskStep::shooting: return "shooting";
    case KioskStep::qr: return "qr";
    }
    return "welcome";
}

KioskController::Running::Running(KioskController& controller) : controller_(&controller) {
    ++controller.running_;
}

// The pointer is null if the controller has already been destroyed some other way, such as by its
// parent. Otherwise the last task to end after `dispose` deletes it: with two running, the first
// brings the count to 1 and nothing happens, the second to 0.
KioskController::Running::~Running() {
    if (!controller_) return;
    if (--controller_->running_ == 0 && controller_->disposed_) controller_->deleteLater();
}

// `style_` is built with this object as its host before `step_` and the fields declared after it
// have their values, so it must not read them in its constructor. `language_` keeps the language
// found now, the one `restoreLanguage` goes back to.
KioskController::KioskController(AppController& app, KioskSeams seams, KioskDurations durations, QObject* parent)
    : QObject(parent),
      app_(app),
      seams_(std::move(seams)),
      durations_(durations),
      style_(static_cast<BoothStyleHost&>(*this)),
      language_(Language::instance().language()) {
    lastTouch_ = _now();
    Usage::instance().state(QStringLiteral("kiosk"), QStringLiteral("welcome"));
    listeners_.push_back(connect(&app_.library(), &Library::changed, this, &KioskController::_onLibrary));
    listeners_.push_back(connect(&app_.shutter(), &Shutter::changed, this, &KioskController::_onShutter));
    if (seams_.tickTimer) {
        connect(&ticker_, &QTimer::timeout, this, &KioskController::tick);
        ticker_.start(durations_.tick);
    }
}

KioskController::~KioskController() = default;

KioskSettings& KioskController::settings() const { return app_.kiosk(); }

// Clamped at zero, so callers can compare with 0ms: a missing deadline and a past one both read as
// no time left.
std::chrono::milliseconds KioskController::_left(const std::optional<TimePoint>& until, TimePoint now) {
    if (!until || *until <= now) return 0ms;
    return std::chrono::duration_cast<std::chrono::milliseconds>(*until - now);
}

std::chrono::milliseconds KioskController::timeLeft() const { return _left(sessionEnd_, _now()); }
std::chrono::milliseconds KioskController::qrLeft() const { return _left(qrUntil_, _now()); }
std::chrono::milliseconds KioskController::idlePromptLeft() const { return _left(idleUntil_, _now()); }

bool KioskController::customerStyle() const {
    return KioskTheme::current(settings().themeId(), app_.account().account()).customerStyle;
}

bool KioskController::_skipsOrder() const {
    return KioskTheme::current(settings().themeId(), app_.account().account()).skin.screenSet !=
           KioskScreens::shared;
}

fs::path KioskController::sampleFolder() {
    return fs::path(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString()) / "orvela-kiosk";
}

void KioskController::_notify() {
    if (!disposed_) emit changed();
}

// Closes the idle prompt and restarts the idle time before `changed` goes out, so listeners do not
// see the new step with the old prompt.
void KioskController::_go(KioskStep step) {
    step_ = step;
    Usage::instance().state(QStringLiteral("kiosk"), QString::fromLatin1(nameOf(step)));
    idlePrompt_ = false;
    idleUntil_.reset();
    lastTouch_ = _now();
    _notify();
}

QCoro::Task<std::optional<QString>> KioskController::enterPin(QString pin) {
    // 1.
    if (busy_ || step_ != KioskStep::welcome) co_return std::nullopt;
    const Running running(*this);
    const QPointer<KioskController> self(this);
    const int generation = generation_;
    // 2.
    busy_ = true;
    _notify();
    std::optional<QString> result;
    try {
        // 3.
        auto lookup = app_.online().lookup(pin);
        OnlineOrderPreview found = co_await lookup;
        if (!self) co_return std::nullopt;
        if (!_current(generation)) {
            busy_ = false;
            co_return std::nullopt;
        }
        touch();
        if (_skipsOrder()) {
            // 4.
            auto redeeming = _redeemAndStart(pin, generation);
            result = co_await redeeming;
            if (!self) co_return std::nullopt;
        } else {
            // 5.
            preview_ = std::move(found);
            pin_ = pin;
            error_.reset();
            busy_ = false;
            _go(KioskStep::order);
            co_return std::nullopt;
        }
    } catch (const OnlineOrderException& failure) {
        // 6.
        if (!self) co_return std::nullopt;
        touch();
        if (failure.status() == 401) app_.account().keyRejected();
        result = failure.message();
    } catch (const std::exception& failure) {
        // 7.
        if (!self) co_return std::nullopt;
        qDebug().noquote() << "[kiosk] lookup: " + whatOf(failure);
        touch();
        result = noConnection();
    }
    // 8.
    busy_ = false;
    _notify();
    co_return result;
}

// Needs the PIN that `enterPin` kept, so it does nothing outside the order step. An error text
// lands in `error_`, and the step, preview and PIN stay for another try; a started session clears
// the PIN.
QCoro::Task<> KioskController::startOnlineSession() {
    if (busy_ || step_ != KioskStep::order || !pin_) co_return;
    const Running running(*this);
    const QPointer<KioskController> self(this);
    busy_ = true;
    error_.reset();
    touch();
    _notify();
    try {
        auto redeeming = _redeemAndStart(*pin_, generation_);
        std::optional<QString> result = co_await redeeming;
        if (!self) co_return;
        error_ = std::move(result);
    } catch (...) {
        if (self) {
            busy_ = false;
            _notify();
        }
        throw;
    }
    busy_ = false;
    _notify();
}

// Returns the text to show, or none. None covers both a started session and one given up because
// of a `reset` or `dispose` meanwhile, so callers must not read it as success. The order, deadline
// and shots are written after both waits have passed their checks, so a failed try leaves no
// half-filled session.
QCoro::Task<std::optional<QString>> KioskController::_redeemAndStart(QString pin, int generation) {
    const QPointer<KioskController> self(this);
    // 1.
    OnlineOrders::Redeemed redeemed;
    try {
        auto redeeming = app_.online().redeem(pin);
        redeemed = co_await redeeming;
    } catch (const OnlineOrderException& failure) {
        if (self && failure.status() == 401) app_.account().keyRejected();
        co_return failure.message();
    } catch (const std::exception& failure) {
        qDebug().noquote() << "[kiosk] redeem: " + whatOf(failure);
        co_return noConnection();
    }
    if (!self || !_current(generation)) co_return std::nullopt;
    // The session folder first: a booth that cannot keep the guest's shots starts nothing.
    OpenedSession opened;
    try {
        auto opening = _openOnlineSession(redeemed.order);
        opened = co_await opening;
    } catch (const std::exception& failure) {
        qDebug().noquote() << "[kiosk] session: " + whatOf(failure);
        co_return cannotSave();
    }
    if (!self) co_return std::nullopt;
    // When `dispose` ran during the opening, its own `_restoreFolder` may have come before the new
    // folder was open, so it is done again here.
    if (!_current(generation)) {
        // Reset or closed meanwhile: the folder was opened for nobody.
        if (disposed_) _restoreFolder();
        co_return std::nullopt;
    }
    // 2.
    preview_.reset();
    pin_.reset();
    order_ = redeemed.order;
    warnMinutes_ = redeemed.warnMinutes;
    qrSeconds_ = redeemed.qrSeconds;
    warned_.clear();
    warningUntil_.reset();
    // 3.
    app_.drive().setAccount(QStringLiteral("kiosk"), app_.online().driveAccount());
    // 4. The folder's uploads go to the order's Drive folders.
    sessionFolder_ = opened.folder;
    app_.drive().setRoute(opened.folder, order_->driveTarget());
    // Photos already in the library are marked seen before the session's first new shot; the
    // earlier shots of a resumed session are added by `_takeResumedShots`, which needs `order_`,
    // `sessionFolder_` and the upload route set above.
    seen_.clear();
    for (const PhotoPtr& photo : app_.library().photos()) seen_.insert(photo->path());
    shots_.clear();
    if (opened.resumed) _takeResumedShots();
    // 5. On the steady clock: a step of the wall clock moves no deadline.
    const qint64 untilEnd = seams_.wallClock().now().msecsTo(order_->endsAt);
    // The end is a wall-clock time, turned once into a distance: an end 20 minutes away adds
    // 1,200,000 ms to the steady time. An end already past gives a negative distance, so
    // `timeLeft` reads zero and the session goes straight to `_toFinish`.
    sessionEnd_ = _now() + std::chrono::milliseconds(untilEnd);
    // 6.
    if (timeLeft() > 0ms) {
        if (customerStyle()) {
            _enterStyle();
        } else {
            _prepareStyle();
            startShooting();
        }
    } else {
        _toFinish();
    }
    // 7.
    co_return std::nullopt;
}

QCoro::Task<KioskController::OpenedSession> KioskController::_openOnlineSession(OnlineOrder order) {
    const QPointer<KioskController> self(this);
    Booth& booth = app_.booth();
    const std::optional<fs::path> before = app_.library().folder();
    // 1. The order's own session only: one whose code merely contains this one is another's.
    const std::optional<BoothSession> found = booth.unfinishedOf(order.id);
    // 2.
    OpenedSession opened{.resumed = found.has_value()};
    if (found) {
        auto resuming = booth.resume(*found);
        co_await resuming;
        opened.folder = found->folder;
    } else {
        const QString label = (order.code + QLatin1Char(' ') + order.customerName).trimmed();
        auto starting = booth.start(label, false, order.id);
        const BoothSession started = co_await starting;
        opened.folder = started.folder;
    }
    if (self) {
        // The outer optional tells whether a folder was recorded, the inner whether one was open.
        // It is recorded once, for the first session: at the second, the open folder may be the
        // previous guest's.
        if (!folderBefore_) folderBefore_ = before;
        lastSessionFolder_ = opened.folder;
    }
    co_return OpenedSession(opened);
}

void KioskController::_takeResumedShots() {
    // 6. From the oldest to the newest.
    const std::vector<PhotoPtr>& photos = app_.library().photos();
    for (auto photo = photos.rbegin(); photo != photos.rend(); ++photo) {
        if (!liesDirectlyIn((*photo)->path(), *sessionFolder_)) continue;
        shots_.push_back(*photo);
        app_.drive().enqueue((*photo)->path());
        app_.uploads().track(order_->id, (*photo)->path());
    }
}

// Acts only while the last session's folder is still the open one; if another was opened since,
// that choice stands. Nothing happens either when no folder was open before the first session.
void KioskController::_restoreFolder() {
    const std::optional<fs::path> open = app_.library().folder();
    if (folderBefore_ && *folderBefore_ && lastSessionFolder_ && open && *open == *lastSessionFolder_)
        _run(app_.openFolder(**folderBefore_));
}

// Runs once per session: a second call at the QR step returns at once, so the shots are not
// delivered twice.
void KioskController::_toFinish() {
    // 1.
    if (!order_ || step_ == KioskStep::qr) return;
    // 2.
    _endLiveView();
    // 3.
    style_.closeStyle();
    endQuestion_ = false;
    warningUntil_.reset();
    // 4.
    auto pending = style_.stylingRuns();
    // 5.
    std::vector<PhotoPtr> edited;
    for (const PhotoPtr& shot : shots_)
        if (shot->adjustments() != Adjustments()) edited.push_back(shot);
    // 6.
    app_.booth().close();
    // 7.
    qrUntil_ = _now() + std::chrono::seconds(qrSeconds_);
    _go(KioskStep::qr);
    // 8.
    _finalize(std::move(edited), std::move(pending));
}

void KioskController::endSession() {
    if (!order_ || step_ == KioskStep::qr)
        reset();
    else
        _toFinish();
}

void KioskController::cancelPreview() {
    if (step_ == KioskStep::order && !busy_) reset();
}

void KioskController::staffSkip() {
    switch (step_) {
    case KioskStep::welcome: break;
    case KioskStep::order: _run(startOnlineSession()); break;
    case KioskStep::style: beginShooting(); break;
    case KioskStep::shooting: finishShooting(); break;
    case KioskStep::qr: reset(); break;
    }
}

// Raises the generation first, so a lookup or redeeming under way opens no step for a guest who
// has left. `busy_` is left to the task that raised it, and until that one ends `enterPin` takes
// no new PIN. `folderBefore_` and `lastSessionFolder_` stay too, because `dispose` needs them to
// reopen the studio's folder.
void KioskController::reset() {
    ++generation_;
    // 1.
    _endLiveView();
    // 2.
    order_.reset();
    preview_.reset();
    pin_.reset();
    error_.reset();
    warningUntil_.reset();
    qrUntil_.reset();
    sessionEnd_.reset();
    sessionFolder_.reset();
    liveViewError_.reset();
    warned_.clear();
    seen_.clear();
    shots_.clear();
    // 3.
    style_.resetStyle(startStyle());
    endQuestion_ = false;
    // 4.
    if (sample_) {
        _deleteSample(sample_);
        sample_.reset();
    }
    // 5.
    restoreLanguage();
    // 6.
    _go(KioskStep::welcome);
}

void KioskController::touch() {
    lastTouch_ = _now();
    if (idlePrompt_) {
        idlePrompt_ = false;
        idleUntil_.reset();
        _notify();
    }
}

void KioskController::setLanguage(AppLanguage language) {
    touch();
    Language::instance().set(language);
}

void KioskController::restoreLanguage() {
    if (Language::instance().language() != language_) Language::instance().set(language_);
}

void KioskController::tick() {
    if (disposed_) return;
    const TimePoint now = _now();
    // 1.
    _keepCameraAwake(now);
    // 2.
    switch (step_) {
    case KioskStep::welcome: return;
    case KioskStep::order: break;
    case KioskStep::style:
        _run(_ensureLiveView(false));
        if (_autoSampleDue(now)) _run(refreshSample(true));
        if (timeLeft() == 0ms) {
            _toFinish();
            return;
        }
        break;
    case KioskStep::shooting: {
        _run(_ensureLiveView(false));
        const Shutter& shutter = app_.shutter();
        // A countdown or shot still running when the time is up may finish; the step ends on a
        // later tick, once the shutter is idle.
        if (timeLeft() == 0ms && !shutter.countdown() && !shutter.busy()) {
            _toFinish();
            return;
        }
        break;
    }
    case KioskStep::qr:
        if (!qrUntil_ || now < *qrUntil_)
            _notify();
        else
            reset();
        return;
    }
    // 3.
    if (order_) _checkWarning(now);
    // 4.
    if (busy_ || order_) lastTouch_ = now;
    // 5.
    if (idlePrompt_ && idleUntil_ && now >= *idleUntil_) {
        reset();
        return;
    }
    // `lastTouch_` was just moved to now if a task runs or an order is held, so the prompt comes
    // up at the order step, before redeeming. With an idle limit of 30 s, 29 s without a touch do
    // nothing and 30 s open it; it then waits `durations_.idlePrompt` for a touch before the reset
    // above.
    if (!idlePrompt_ && now - lastTouch_ >= std::chrono::seconds(settings().idleSeconds())) {
        idlePrompt_ = true;
        idleUntil_ = now + durations_.idlePrompt;
    }
    // 6.
    _notify();
}

// The set lets a threshold warn once. With `warnMinutes_` 2, the first tick at 120 s or less
// inserts 120 and shows the warning for `durations_.warning`; later ticks find 120 in the set. If
// a session starts below both thresholds, both go in at once and share one warning.
void KioskController::_checkWarning(TimePoint now) {
    const std::chrono::milliseconds left = timeLeft();
    for (const std::chrono::milliseconds threshold : {std::chrono::milliseconds(std::chrono::minutes(warnMinutes_)),
                                                      durations_.lastWarning}) {
        if (left <= 0ms || threshold < left) continue;
        const int seconds = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(threshold).count());
        if (warned_.insert(seconds).second) warningUntil_ = now + durations_.warning;
    }
    if (warningUntil_ && now >= *warningUntil_) warningUntil_.reset();
}

// Sets `disposed_` first, so `_notify` falls silent and tasks under way start no session.
// `_restoreFolder` must run before the count is read, because the folder task it may start counts
// as running and deletion then waits for it.
void KioskController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    ++generation_;
    Usage::instance().state(QStringLiteral("kiosk"), std::nullopt);
    ++phoneGeneration_;
    ticker_.stop();
    for (const QMetaObject::Connection& listener : listeners_) disconnect(listener);
    listeners_.clear();
    _endLiveView();
    // The studio's next shots go where they went before the booth, not into the last guest's.
    _restoreFolder();
    if (running_ == 0) deleteLater();
}

// The code is copied into the closure, since a save may fail after `reset` has cleared the order.
// For 1.jpg of order A12 and the error "disk full" the line reads: Kiosk: could not save the
// edited copy of 1.jpg (A12): disk full.
BoothStyleHost::FailureLine KioskController::editedCopyFailure() const {
    const std::optional<QString> code = order_ ? std::optional(order_->code) : std::nullopt;
    return [code](const QString& fileName, const QString& error) {
        QString line = QStringLiteral("Kiosk: could not save the edited copy of ") + fileName;
        if (code) line += QStringLiteral(" (") + *code + QLatin1Char(')');
        return line + QStringLiteral(": ") + error;
    };
}
