/*
 * Holds the style a guest is editing apart from the style last applied, and carries the applied
 * one over to the shots. openStyle starts an edit from the applied style, the setters change only
 * the edited copy, and then applyStyle takes it over and tells the host, or closeStyle drops it.
 * styleShots writes the applied style into the photos, and makeEdited exports a photo and queues
 * the copy for upload, with one run per path recorded in runs_. A chosen look starts at a strength
 * worked out from its tone moves and the faults found in the photo on show.
 */
#include "app/kiosk/booth_style.h"

#include <algorithm>
#include <cmath>
#include <qcoro/qcorofuture.h>
#include <stdexcept>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"

namespace fs = std::filesystem;

namespace {

// The tone moves a look may make at full strength before its suggestion is turned down.
struct ToneLimit {
    // A pointer to the member lets one loop in suggestStrength check each tone against its own
    // limit.
    double AdjustmentFields::*field;
    double limit;
};
constexpr ToneLimit kToneLimits[] = {
    {&AdjustmentFields::exposure, 0.3},   {&AdjustmentFields::contrast, 0.2},
    {&AdjustmentFields::highlights, 0.3}, {&AdjustmentFields::shadows, 0.3},
    {&AdjustmentFields::temperature, 0.15}, {&AdjustmentFields::tint, 0.06},
};
// Beyond this exposure a look darkens or brightens a shot that is already too dark or bright.
constexpr double kExposureAgainstIssue = 0.1;
constexpr double kLowestSuggestion = 0.4;

// The list is taken by value so that it lives in the coroutine's frame. Waiting for one run after
// another ends when the slowest has ended; an empty list ends at once.
QCoro::Task<> allEnded(std::vector<QFuture<void>> runs) {
    for (QFuture<void>& run : runs) co_await run;
}

// The export's failure text of a photo without the file name it starts with.
QString exportFailure(const QString& lastError, const QString& fileName) {
    // The line noted for a failure gets the file name separately, so it would appear twice:
    // "a.jpg: disk full" becomes "disk full". A text that does not start with the name stays
    // whole.
    const QString named = fileName + QStringLiteral(": ");
    return lastError.startsWith(named) ? lastError.mid(named.size()) : lastError;
}

}  // namespace

BoothStyle::BoothStyle(BoothStyleHost& host) : host_(host) {}

BoothStyle::~BoothStyle() = default;

// The futures are copied at the call, so runs that end and leave runs_ meanwhile do no harm, and
// runs started later are not waited for.
QCoro::Task<> BoothStyle::stylingRuns() const {
    std::vector<QFuture<void>> pending;
    for (const auto& [path, run] : runs_) pending.push_back(run);
    return allEnded(std::move(pending));
}

bool BoothStyle::styling(const Photo& photo) const { return runs_.contains(photo.path()); }

void BoothStyle::chooseLook(const QString& lookId) {
    host_.guestActive();
    // A new look does not keep the strength of the former one; it starts at its own suggestion,
    // which is also remembered in suggestedStrength_.
    suggestedStrength_ = suggestFor(lookId);
    _edit(style_.copyWith({.lookId = lookId, .strength = suggestedStrength_}), false);
}

void BoothStyle::setLookStrength(double value) {
    host_.guestActive();
    _edit(_withStrength(value), false);
}

// The preview methods set the same values as their partners but leave dragging_ true, until a
// final value or opening, applying, closing or resetting clears it.
void BoothStyle::previewLookStrength(double value) {
    host_.guestActive();
    _edit(_withStrength(value), true);
}

void BoothStyle::setBeauty(const QString& id, double value) {
    host_.guestActive();
    _edit(_withBeauty(id, value), false);
}

void BoothStyle::previewBeauty(const QString& id, double value) {
    host_.guestActive();
    _edit(_withBeauty(id, value), true);
}

void BoothStyle::setTone(Tone tone) {
    host_.guestActive();
    _edit(_withTone(tone), false);
}

void BoothStyle::previewTone(Tone tone) {
    host_.guestActive();
    _edit(_withTone(tone), true);
}

KioskStyle BoothStyle::_withStrength(double value) const {
    return style_.copyWith({.strength = std::clamp(value, 0.0, 1.0)});
}

KioskStyle BoothStyle::_withBeauty(const QString& id, double value) const {
    KioskStyle::Beauty beauty = style_.beauty();
    // Adds the control if the style does not have it yet and keeps the others as they are.
    beauty[id] = std::clamp(value, 0.0, 1.0);
    return style_.copyWith({.beauty = std::move(beauty)});
}

// A part the tone leaves out keeps its present value. A tone with only an exposure of 1.4 gives
// exposure 1.0 and the old contrast.
KioskStyle BoothStyle::_withTone(const Tone& tone) const {
    return style_.copyWith({.exposure = std::clamp(tone.exposure.value_or(style_.exposure()), -1.0, 1.0),
                            .contrast = std::clamp(tone.contrast.value_or(style_.contrast()), -0.5, 0.5)});
}

// Refused outside the current shooting and while the shutter is busy; a running countdown is
// cancelled instead. An edit that was never applied is lost, as the applied style is loaded again.
void BoothStyle::openStyle(PhotoPtr photo) {
    host_.guestActive();
    if (!host_.shootingCurrent()) return;
    Shutter& shutter = host_.app().shutter();
    if (shutter.busy()) return;
    if (shutter.countdown()) shutter.cancel();
    style_ = appliedStyle_;
    dragging_ = false;
    if (!photo) {
        const std::vector<PhotoPtr> shots = host_.shots();
        // Without a given photo the latest shot is shown, or the host's fallback before the first
        // shot.
        photo = shots.empty() ? host_.fallbackPhoto() : shots.back();
    }
    // Set before the suggestion is worked out, because suggestFor reads the faults of this photo.
    stylePhoto_ = std::move(photo);
    suggestedStrength_ = suggestFor(style_.lookId());
    styleOpen_ = true;
    _notify();
}

void BoothStyle::applyStyle() {
    host_.guestActive();
    if (!styleOpen_) return;
    // Taken over before the host is told, since styleShots works from appliedStyle_ and would
    // otherwise write the former style.
    appliedStyle_ = style_;
    dragging_ = false;
    styleOpen_ = false;
    host_.styleApplied(appliedStyle_);
    _notify();
}

void BoothStyle::closeStyle() {
    host_.guestActive();
    if (!styleOpen_) return;
    style_ = appliedStyle_;
    dragging_ = false;
    styleOpen_ = false;
    _notify();
}

// Leaves the runs under way alone and, like useStyle, notifies nobody.
void BoothStyle::resetStyle(const KioskStyle& start) {
    useStyle(start);
    suggestedStrength_ = 1;
    customised_ = false;
    dragging_ = false;
    styleOpen_ = false;
    stylePhoto_.reset();
}

void BoothStyle::useStyle(const KioskStyle& style) {
    style_ = style;
    appliedStyle_ = style;
}

// Builds the adjustments from scratch on each call: the look scaled by the strength, then the
// guest's tone, then the beauty controls. From the photo only the geometry is taken, so styling a
// shot twice does not add up. An id without a preset counts as no look.
Adjustments BoothStyle::styled(const Photo& photo, const std::optional<KioskStyle>& given) const {
    const KioskStyle& style = given ? *given : style_;
    Adjustments result = photo.adjustments().geometryOnly();
    double lookExposure = 0;
    double lookContrast = 0;
    const std::optional<Preset> look =
        style.lookId().isEmpty() ? std::nullopt : host_.app().presets().byId(style.lookId());
    if (look) {
        result = look->adjustments().scaled(style.strength());
        lookExposure = result.fields().exposure;
        lookContrast = result.fields().contrast;
        if (result.fields().crop == CropRatio::original) {
            // A look without a crop of its own keeps the shot's framing.
            const AdjustmentFields& shot = photo.adjustments().fields();
            result = result.copyWith({.crop = shot.crop,
                                      .frame = shot.frame,
                                      .rotation = shot.rotation,
                                      .flipHorizontal = shot.flipH,
                                      .flipVertical = shot.flipV});
        }
    }
    // The guest's tone is added to the look's: a scaled look with exposure 0.2 and a guest's 0.3
    // give 0.5.
    result = result.copyWith(
        {.exposure = lookExposure + style.exposure(), .contrast = lookContrast + style.contrast()});
    for (const KioskBeauty& control : KioskBeauty::all()) result = control.write(result, style.beautyOf(control.id));
    return result;
}

void BoothStyle::styleShots(const std::vector<PhotoPtr>& photos) {
    AppController& app = host_.app();
    Library& library = app.library();
    const std::optional<Preset> look =
        appliedStyle_.lookId().isEmpty() ? std::nullopt : app.presets().byId(appliedStyle_.lookId());
    for (const PhotoPtr& photo : photos) {
        const bool ownLook = photo->lookId() && !photo->lookId()->isEmpty();
        // A shot with a look of its own is also handed over when the style has none, then with a
        // null look; the call is skipped only when neither has one.
        if (look || ownLook) library.applyLook(*photo, look ? &*look : nullptr, appliedStyle_.strength());
        Adjustments next = styled(*photo, appliedStyle_);
        // Shots that already have these adjustments are passed over, so they get no "Beauty"
        // change that changes nothing.
        if (next.jsonText() == photo->adjustments().jsonText()) continue;
        library.setAdjustments(*photo, std::move(next), l10n::tr(QStringLiteral("Beauty")));
    }
}

void BoothStyle::makeEdited(PhotoPtr photo) {
    // A second request for the same path is dropped while the first is running.
    if (runs_.contains(photo->path())) return;
    auto ended = std::make_shared<QPromise<void>>();
    ended->start();
    // Entered before the run starts: a run that ends at once still finds its entry.
    runs_[photo->path()] = ended->future();
    _makeEdited(host_.app(), std::move(photo), host_.editedCopyFailure(), ended, alive_, this);
    _notify();
}

// Works through its arguments alone, because the BoothStyle may be destroyed while the export or
// the queueing is awaited. `self` may be used only after `alive` was checked; the app must outlast
// the run.
QCoro::Task<> BoothStyle::_makeEdited(AppController& app, PhotoPtr photo, BoothStyleHost::FailureLine failureLine,
                                      std::shared_ptr<QPromise<void>> ended, std::weak_ptr<const bool> alive,
                                      BoothStyle* self) {
    std::optional<QString> failure;
    try {
        const std::optional<QString> before = photo->exportedPath();
        auto exported = app.exportService().exportPhotos({photo}, app.library());
        co_await exported;
        // A photo that failed is skipped by the export, which tells why, and keeps its former
        // copy. (A new copy may take the name of a former one that was deleted meanwhile.)
        const std::optional<QString>& lastError = app.exportService().lastError();
        // The error alone does not decide: a path that changed means a new copy was made. A first
        // export that fails has no path before or after, which also counts as unchanged.
        if (photo->exportedPath() == before && lastError)
            throw std::runtime_error(exportFailure(*lastError, photo->displayName()).toStdString());
        const std::optional<QString>& copy = photo->exportedPath();
        // With an error code the file check returns false for a missing file instead of throwing;
        // nothing is queued then and no failure is noted.
        std::error_code gone;
        // A copy of a recipe the shot no longer has would go up under the wrong key.
        if (copy && photo->exportedRecipe() == photo->adjustments() &&
            fs::is_regular_file(copy->toStdString(), gone)) {
            auto queued =
                app.drive().enqueueEdited(copy->toStdString(), AppController::editedKey(*photo), photo->path());
            co_await queued;
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) app.camera().note(failureLine(photo->displayName(), *failure));
    if (!alive.expired()) {
        // Removed before the notification, so that styling() already answers false to whoever asks
        // because of it.
        self->runs_.erase(photo->path());
        self->_notify();
    }
    // Finished even when the BoothStyle is gone, so that those waiting on stylingRuns are
    // released; by then the entry has been removed.
    ended->finish();
}

QCoro::Task<> BoothStyle::exportShots(std::vector<PhotoPtr> photos) {
    AppController& app = host_.app();
    return app.exportService().exportPhotos(std::move(photos), app.library());
}

double BoothStyle::suggestFor(const QString& lookId) const {
    if (lookId.isEmpty()) return 1;
    const std::optional<Preset> look = host_.app().presets().byId(lookId);
    if (!look) return 1;
    return suggestStrength(look->adjustments(), stylePhoto_ ? issuesOf(*stylePhoto_) : std::vector<QualityIssue>{});
}

// Only faults the quality filter checks at present count; a photo without results has none.
std::vector<QualityIssue> BoothStyle::issuesOf(const Photo& photo) const {
    std::vector<QualityIssue> found;
    if (!photo.issues()) return found;
    const std::vector<QualityIssue>& checked = host_.app().qualityFilter().checks();
    for (QualityIssue issue : *photo.issues())
        if (std::find(checked.begin(), checked.end(), issue) != checked.end()) found.push_back(issue);
    return found;
}

// Each limit can only lower the strength, so the strictest wins. With exposure 0.5 and contrast
// 0.25 the limits give 0.3 / 0.5 = 0.6 and 0.2 / 0.25 = 0.8, so 0.6 remains. The divisions are
// safe from zero because each amount is above a positive limit.
double BoothStyle::suggestStrength(const Adjustments& look, const std::vector<QualityIssue>& issues) {
    const AdjustmentFields& moves = look.fields();
    // A black-and-white look is all or nothing.
    if (moves.saturation <= -0.99) return 1;
    double strength = 1;
    for (const ToneLimit& tone : kToneLimits) {
        const double amount = std::abs(moves.*tone.field);
        if (amount > tone.limit) strength = std::min(strength, tone.limit / amount);
    }
    const auto has = [&](QualityIssue issue) { return std::find(issues.begin(), issues.end(), issue) != issues.end(); };
    // On an overexposed shot the same exposure of 0.5 allows only 0.1 / 0.5 = 0.2, which the lower
    // bound then raises to 0.4.
    if (has(QualityIssue::overexposed) && moves.exposure > kExposureAgainstIssue)
        strength = std::min(strength, kExposureAgainstIssue / moves.exposure);
    if (has(QualityIssue::underexposed) && moves.exposure < -kExposureAgainstIssue)
        strength = std::min(strength, kExposureAgainstIssue / -moves.exposure);
    // Rounds down to steps of 0.05: 0.667 gives 13.3, then 13, then 0.65. The tiny addition keeps
    // a value that lies a rounding error below a step from falling to the next lower one.
    return std::clamp(std::floor(strength * 20 + 1e-9) / 20, kLowestSuggestion, 1.0);
}

void BoothStyle::_edit(const KioskStyle& style, bool preview) {
    // Any edit, even a preview, marks the style as the guest's own; resetStyle clears the mark.
    customised_ = true;
    style_ = style;
    dragging_ = preview;
    _notify();
}

void BoothStyle::_notify() {
    // A run can end after the host was disposed of, and the host is then no longer notified.
    if (!host_.disposed()) host_.notify();
}
