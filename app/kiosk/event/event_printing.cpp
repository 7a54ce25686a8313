// The guests' prints: picks, layouts, frames, the order that counts at once, and each job's
// sheet composed, filed for the event's Drive prints folder and printed.
#include <QColor>
#include <algorithm>

#include "app/kiosk/event/event_controller.h"
#include "app/kiosk/event/event_log.h"
#include "app/kiosk/event/frame_choices.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/services/settings/analytics.h"
#include "app/services/settings/settings_store.h"

namespace fs = std::filesystem;

// A slot frame outranks the strip layout: with three slots it asks for three picks, even while
// layout_ holds four cells.
int EventController::needed() const {
    if (setup_.slotFrame()) return int(setup_.slotFrame()->slotRects().size());
    return layout_.cellsPerPanel();
}

bool EventController::ready() const { return int(picks_.size()) == needed(); }

// None means no limit. The subtraction runs in 64 bits because a limit may be any int, and the
// clamp keeps the result in int range and never below zero: a limit of 10 with 12 prints counted
// gives 0, as does a negative limit.
std::optional<int> EventController::printsLeft() const {
    if (!setup_.printLimit()) return std::nullopt;
    return int(std::clamp<qint64>(qint64(*setup_.printLimit()) - prints_, 0, 1073741824));
}

bool EventController::canPrint() const {
    const std::optional<int> left = printsLeft();
    return !left || *left > 0;
}

int EventController::printing() const {
    return int(std::count_if(jobs_.begin(), jobs_.end(), [](const EventPrintJob& job) { return inProgress(job.state); }));
}

// Searches from the back, so the newest failed order is found. The result is a copy and stays
// valid when jobs_ changes.
std::optional<EventPrintJob> EventController::lastFailed() const {
    const auto failed = std::find_if(jobs_.rbegin(), jobs_.rend(),
                                     [](const EventPrintJob& job) { return job.state == EventPrintState::failed; });
    if (failed == jobs_.rend()) return std::nullopt;
    return *failed;
}

// With no frame list, choices() holds only the current frame, which carries no layout, so this is
// false.
bool EventController::layoutChosen() const {
    const std::vector<FrameChoice> choices = setup_.choices();
    return std::any_of(choices.begin(), choices.end(), [](const FrameChoice& choice) { return choice.layout().has_value(); });
}

// Has to equal the key of the choice it stands for, or the recent list won't match it. The layout
// therefore goes into the key only when some offered choice is tied to one.
QString EventController::frameKey() const {
    if (setup_.slotFrame()) return setup_.slotFrame()->key();
    const FrameChoice builtIn = FrameChoice::ofBuiltIn(setup_.frame());
    return layoutChosen() ? builtIn.inLayout(layout_).key() : builtIn.key();
}

void EventController::_trimPicks(int most) {
    // Cuts from the end, so the earliest picks keep their slots. A negative `most` is raised to
    // zero before the unsigned cast, which would otherwise make it huge.
    if (int(picks_.size()) > most) picks_.resize(std::size_t(std::max(0, most)));
}

void EventController::openPrint(PhotoPtr photo) {
    // 1. to 4.
    if (shots_.empty()) return;
    Shutter& shutter = app_.shutter();
    if (shutter.countdown()) shutter.cancel();
    reviewPhoto_ = nullptr;
    reviewSince_.reset();
    viewing_ = nullptr;
    // A null photo stands for the latest shot, which is why an empty shots_ has to return first.
    picks_ = {photo ? std::move(photo) : shots_.back()};
    _trimPicks(needed());
    // 5. and 6.
    setStep(EventStep::print);
    _changed();
}

void EventController::closePrint() {
    setStep(EventStep::shooting);
    picks_.clear();
    _changed();
    event_log::detach(_ensureLiveView(true), "session: ");
}

void EventController::chooseLayout(const StripLayout& layout) {
    layout_ = layout;
    _trimPicks(layout.cellsPerPanel());
    _changed();
}

// preparingFrame_ doubles as the lock: while one slot frame is being made ready, further choices
// are dropped. If that fails, the setup, layout and picks stay as they were and only frameError_
// changes.
QCoro::Task<> EventController::chooseFrame(FramePick pick) {
    const std::weak_ptr<const bool> alive = alive_;
    // 1. and 2.
    if (preparingFrame_) co_return;
    frameError_.reset();
    // 3. A studio frame's picture comes through the studio client.
    std::optional<SlotFrame> slot = std::move(pick.slot);
    if (slot) {
        preparingFrame_ = slot->key();
        _changed();
        OnlineOrders& online = app_.online();
        std::optional<QString> failure;
        try {
            auto readying = app_.slotFrames().ready(*slot, [&online](QString address) { return online.download(address); });
            slot = co_await readying;
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        // The controller may have gone during the wait, so this comes before any member is
        // touched, after success and failure alike.
        if (alive.expired()) co_return;
        preparingFrame_.reset();
        if (failure) {
            event_log::line("frames: ", *failure);
            frameError_ = failure;
            _changed();
            co_return;
        }
        _changed();
    }
    // 4. to 7.
    setSetup(setup_._copy({.frame = pick.builtIn.value_or(setup_.frame()), .slotFrame = slot}));
    if (!slot && pick.layout) layout_ = *pick.layout;
    // Only now, because needed() reads both the slot frame and the layout set above.
    _trimPicks(needed());
    _save();
    _changed();
}

// Below the needed count a tap always adds, so one photo can fill several slots. Once full, a tap
// on a picked photo removes its last occurrence, and a tap on another pushes out the oldest. With
// three needed and A B A picked, tapping A leaves A B, while tapping C gives B A C.
void EventController::togglePick(const PhotoPtr& photo) {
    const auto same = [&](const PhotoPtr& pick) { return pick->path() == photo->path(); };
    if (int(picks_.size()) < needed()) {
        picks_.push_back(photo);
    } else if (const auto last = std::find_if(picks_.rbegin(), picks_.rend(), same); last != picks_.rend()) {
        // Turns the reverse iterator into the forward one for the same element, which erase needs.
        picks_.erase(std::next(last).base());
    } else if (!picks_.empty()) {
        picks_.erase(picks_.begin());
        picks_.push_back(photo);
    }
    _changed();
}

void EventController::unpickAt(int index) {
    if (index < 0 || index >= int(picks_.size())) return;
    picks_.erase(picks_.begin() + index);
    _changed();
}

void EventController::clearPicks() {
    if (picks_.empty()) return;
    picks_.clear();
    _changed();
}

// The order of steps matters. The job copies the picks and the frame's key is recorded before
// closePrint clears the picks, and the print is counted at the order, so a job still in progress
// already uses up the limit.
void EventController::printNow() {
    // 1.
    if (step_ != EventStep::print || !ready() || !canPrint()) return;
    // 2. The job keeps the frame in use now, whatever is chosen while it runs.
    const QString caption = setup_.caption();
    EventPrintJob job{.layout = layout_, .photos = picks_, .frame = setup_.frame(), .slotFrame = setup_.slotFrame(),
                      .caption = caption.isEmpty() ? std::nullopt : std::optional(caption),
                      .frameText = setup_.frameText()};
    // 3.
    RecentFrames(SettingsStore::instance()).used(frameKey());
    // 4.
    const std::uint64_t id = nextJob_++;
    // jobs_ and jobIds_ run in parallel: the same index is the same order, so each change has to
    // be made to both.
    jobs_.push_back(std::move(job));
    jobIds_.push_back(id);
    ++prints_;
    _save();
    // 5. and 6.
    closePrint();
    // Raised before the call, since a task runs at once up to its first wait and may even end
    // there, where _jobEnded lowers the count again.
    ++running_;
    event_log::detach(_run(id), "print: ");
}

// The pointer goes stale as soon as jobs_ grows or shrinks, so look the job up again after each
// wait instead of keeping it. Null when the id is no longer listed.
EventPrintJob* EventController::_job(std::uint64_t id) {
    const auto at = std::find(jobIds_.begin(), jobIds_.end(), id);
    return at == jobIds_.end() ? nullptr : &jobs_[std::size_t(at - jobIds_.begin())];
}

// Takes copies of the order, event and folder before the first wait, so later changes to the
// controller don't reach this job. The id must already be in jobIds_. After each wait `alive` is
// tested before members are used; when it has expired, the run just ends.
QCoro::Task<> EventController::_run(std::uint64_t id) {
    const std::weak_ptr<const bool> alive = alive_;
    AppController& app = app_;
    const EventPrintJob ordered = *_job(id);
    const std::optional<StudioEvent> event = event_;
    const std::optional<fs::path> folder = sessionFolder_;
    std::optional<QString> error;
    try {
        // 1.
        fs::path sheet;
        if (!ordered.slotFrame) {
            const fs::path frame = stripFramePath(ordered.frame, ordered.layout, frames_);
            auto composing = app.composeStripFor(ordered.photos, ordered.layout, QColor::fromRgba(ordered.frame.colour),
                                                 ordered.caption, frame, false);
            sheet = co_await composing;
        } else {
            auto composing = app.composeSlotFrameFor(ordered.photos, *ordered.slotFrame, ordered.frameText);
            sheet = co_await composing;
        }
        if (alive.expired()) co_return;
        // 2. Filed before it prints, so that a failed or cancelled print still goes up.
        if (folder) {
            const QString name = QString::fromStdString(sheet.filename().string());
            auto queueing = app.drive().enqueueEdited(sheet, QStringLiteral("print:") + name,
                                                      AppController::sheetFolderIn(*folder) / sheet.filename());
            co_await queueing;
            if (alive.expired()) co_return;
        }
        // 3.
        if (EventPrintJob* job = _job(id)) job->state = EventPrintState::printing;
        _changed();
        // 4.
        auto printingSheet = app.print().printImage(QString::fromStdString(sheet.string()));
        // False is a cancelled print and raises no exception, so the error text is set here to
        // make the job end as failed.
        const bool printed = co_await printingSheet;
        if (alive.expired()) co_return;
        if (!printed) error = l10n::tr(QStringLiteral("The print was cancelled."));
    } catch (const std::exception& failure) {
        // An exception can also arrive after the controller has gone.
        if (alive.expired()) co_return;
        // 5.
        event_log::line("print: ", QString::fromUtf8(failure.what()));
        error = QString::fromUtf8(failure.what());
    }
    if (EventPrintJob* job = _job(id)) {
        job->state = error ? EventPrintState::failed : EventPrintState::done;
        job->error = error;
    }
    // 6. and 7.
    Analytics::tap(error ? QStringLiteral("event_print_failed") : QStringLiteral("event_print_done"));
    // Uses the event as it was when the run began, not whatever event_ holds by now.
    if (error && event) _giveBack(*event);
    // 8.
    _changed();
    // Last, because this may schedule the controller's deletion.
    _jobEnded();
}

// A disposed controller outlives its running jobs: with two under way, the first to end leaves the
// count at 1 and the second brings it to 0 and schedules the deletion. deleteLater waits for the
// event loop, so the calling coroutine can still finish.
void EventController::_jobEnded() {
    --running_;
    if (disposed_ && running_ == 0) deleteLater();
}

void EventController::clearFailed() {
    // Goes backwards so that an erase doesn't shift entries still to be visited. The test comes
    // before the decrement takes effect, so the unsigned index stops cleanly: size 3 visits 2, 1,
    // 0.
    for (std::size_t i = jobs_.size(); i-- > 0;) {
        if (jobs_[i].state != EventPrintState::failed) continue;
        jobs_.erase(jobs_.begin() + std::ptrdiff_t(i));
        jobIds_.erase(jobIds_.begin() + std::ptrdiff_t(i));
    }
    _changed();
}
