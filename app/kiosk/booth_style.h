#pragma once

#include <QFuture>
#include <QPromise>
#include <QString>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "app/kiosk/kiosk_style.h"
#include "app/models/adjustments.h"
#include "app/models/photo.h"
#include "app/models/quality_issue.h"

class AppController;

// What a booth controller (the kiosk's, an event's) gives the style part it owns.
class BoothStyleHost {
public:
    virtual ~BoothStyleHost() = default;

    // Outlives the host.
    virtual AppController& app() = 0;
    // The host's shots, oldest first.
    virtual std::vector<PhotoPtr> shots() const = 0;
    // Whether the host is at its shooting step: the style editor opens only then.
    virtual bool shootingCurrent() const = 0;
    // The photo the editor previews on when neither a photo is given nor a shot taken; null
    // for none.
    virtual PhotoPtr fallbackPhoto() const = 0;
    // Each edit of the guest counts as activity (the kiosk's idle prompt).
    virtual void guestActive() = 0;
    // Once disposed, the host is not notified any more.
    virtual bool disposed() const = 0;
    // The camera-log line for an edited copy of `fileName` that could not be made; the kiosk's
    // names its order.
    using FailureLine = std::function<QString(const QString& fileName, const QString& error)>;
    // Asked when an edited copy is started: the line it answers holds what it needs (the
    // order of now), since the copy may fail after the host is gone.
    virtual FailureLine editedCopyFailure() const = 0;
    // Tells the host's listeners that the style changed.
    virtual void notify() = 0;
    // The style applied for the next shots changed (an event keeps it in its setup).
    virtual void styleApplied(const KioskStyle& /*style*/) {}
};

// The guest's style within a booth controller: the style being edited and the one new shots
// get, the strength suggested for a look, the styling of new shots and their edited copies.
// Owned by its host; an edited copy being made outlives both and then touches neither.
// UI thread only.
class BoothStyle {
public:
    // Tone offsets; a value not given keeps the current one.
    struct Tone {
        std::optional<double> exposure{};
        std::optional<double> contrast{};
    };

    // `host` owns this object.
    explicit BoothStyle(BoothStyleHost& host);
    ~BoothStyle();
    BoothStyle(const BoothStyle&) = delete;
    BoothStyle& operator=(const BoothStyle&) = delete;

    // The program the host runs in: its looks and kiosk settings.
    AppController& app() const { return host_.app(); }
    // The style being edited and previewed.
    const KioskStyle& style() const { return style_; }
    // The style new shots get.
    const KioskStyle& appliedStyle() const { return appliedStyle_; }
    // The guest or the staff changed the style in the editor.
    bool customised() const { return customised_; }
    double suggestedStrength() const { return suggestedStrength_; }
    // The last edit came from a slider being dragged.
    bool dragging() const { return dragging_; }
    // The photo the editor previews the style on; null for none.
    const PhotoPtr& stylePhoto() const { return stylePhoto_; }
    bool styleOpen() const { return styleOpen_; }

    // Completes when every edited copy being made now has ended, however it ended.
    QCoro::Task<> stylingRuns() const;
    // Whether the photo's edited copy is being made.
    bool styling(const Photo& photo) const;

    // The editor's operations; each first counts as guest activity.
    void chooseLook(const QString& lookId);
    void setLookStrength(double value);
    void previewLookStrength(double value);
    void setBeauty(const QString& id, double value);
    void previewBeauty(const QString& id, double value);
    void setTone(Tone tone);
    void previewTone(Tone tone);
    // Opens the editor on `photo`, else the newest shot, else the host's fallback photo;
    // nothing unless the host is shooting and the shutter is not firing. A countdown is
    // cancelled.
    void openStyle(PhotoPtr photo = nullptr);
    // Closes the editor keeping the edited style for the next shots.
    void applyStyle();
    // Closes the editor dropping the edits.
    void closeStyle();

    // For the hosts' own steps (reset, the start of a session); none of them notifies.
    // Both styles become `start`; suggested strength 1; flags off; no style photo.
    void resetStyle(const KioskStyle& start);
    // Both the edited and the applied style become `style`.
    void useStyle(const KioskStyle& style);
    void setSuggestedStrength(double strength) { suggestedStrength_ = strength; }
    void setStylePhoto(PhotoPtr photo) { stylePhoto_ = std::move(photo); }

    // The edit the photo gets with `style` (the edited style when none is given).
    Adjustments styled(const Photo& photo, const std::optional<KioskStyle>& style = std::nullopt) const;
    // Gives each photo the applied style, one "Beauty" step of its history when it changes.
    void styleShots(const std::vector<PhotoPtr>& photos);
    // Makes the photo's edited copy and queues it for Drive; nothing while one is being made.
    void makeEdited(PhotoPtr photo);
    // Exports the photos with the host's export settings.
    QCoro::Task<> exportShots(std::vector<PhotoPtr> photos);
    // The strength suggested for a look on the style photo; 1 for no look or an unknown one.
    double suggestFor(const QString& lookId) const;
    // The photo's quality issues that the quality filter looks for, in the photo's order.
    std::vector<QualityIssue> issuesOf(const Photo& photo) const;
    // A strength for the look that keeps its strong moves (and exposure against an already
    // over- or underexposed shot) mild: a multiple of 0.05 within 0.4..1.
    static double suggestStrength(const Adjustments& look, const std::vector<QualityIssue>& issues);

private:
    // The edited style with one value changed, within its range.
    KioskStyle _withStrength(double value) const;
    KioskStyle _withBeauty(const QString& id, double value) const;
    KioskStyle _withTone(const Tone& tone) const;
    void _edit(const KioskStyle& style, bool preview);
    void _notify();
    // The run of one edited copy: it holds what it needs and stops at once when `alive`
    // expired during a wait.
    static QCoro::Task<> _makeEdited(AppController& app, PhotoPtr photo, BoothStyleHost::FailureLine failureLine,
                                     std::shared_ptr<QPromise<void>> ended, std::weak_ptr<const bool> alive,
                                     BoothStyle* self);

    BoothStyleHost& host_;
    KioskStyle style_ = KioskStyle::initial();
    KioskStyle appliedStyle_ = KioskStyle::initial();
    bool customised_ = false;
    double suggestedStrength_ = 1;
    bool dragging_ = false;
    PhotoPtr stylePhoto_;
    bool styleOpen_ = false;
    std::map<std::filesystem::path, QFuture<void>> runs_;
    // Expires with this object: a run that outlives it touches nothing of it or its host.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};
