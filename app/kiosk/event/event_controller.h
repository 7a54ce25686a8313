#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <set>
#include <vector>

#include "app/engine/strip_layout.h"
#include "app/kiosk/booth_style.h"
#include "app/kiosk/event/event_setup.h"
#include "app/kiosk/event/saved_event.h"
#include "app/models/photo.h"
#include "app/services/booth/studio_records.h"
#include "app/services/output/booth_frames.h"
#include "app/services/output/slot_frame.h"
#include "app/support/clock.h"

class AppController;

// Runs one event selfbooth while its page is open: the event's booth session folder routed to
// the event's Drive folders, every new shot of it adopted, styled, copied and queued, live view
// kept running, the two-second review, the share link, the counts reported to the studio, and
// the guests' prints (picks, frames, layouts, print jobs; event_printing.cpp). The running
// event is stored so that a restart resumes it. UI thread only.
//
// `dispose` hands the controller its own lifetime: it deletes itself once its last print job
// has ended (at once when none runs), so the owner lets go of it there. Destroyed earlier, its
// jobs and waits find it gone and stop.
class EventController : public QObject, private BoothStyleHost {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTick{500};
    static constexpr std::chrono::seconds kReview{2};
    static constexpr std::chrono::seconds kLiveViewRetry{2};

    struct Options {
        // Times the review and the live-view retries; the system's when null.
        const SteadyClock* steady = nullptr;
        // The 500 ms tick from a timer; tests call `tick` themselves.
        bool ticker = true;
        // Where the built-in frames' pictures come from.
        BoothFrameFiles frames = BoothFrameFiles::program();
    };

    explicit EventController(AppController& app);
    EventController(AppController& app, Options options);
    ~EventController() override;

    // The stored running event; none when nothing is stored or it cannot be read (it is then
    // kept as "event.current.broken").
    static std::optional<SavedEvent> saved();

    // Begins the event, or resumes it in `folder` when that is an unfinished recent session
    // whose folder exists.
    QCoro::Task<> start(StudioEvent event, EventSetup setup, int prints,
                        std::optional<std::filesystem::path> folder = std::nullopt);
    void tick();
    void shoot();
    void view(PhotoPtr photo);
    void closeView();
    void continueReview();
    std::chrono::milliseconds reviewLeft() const;
    QCoro::Task<> loadShare();
    void applyStyle();
    void leave();
    void end();
    void dispose();

    // Printing (event_printing.cpp).
    void openPrint(PhotoPtr photo = nullptr);
    void closePrint();
    void chooseLayout(const StripLayout& layout);
    // A built-in frame with its layout, or a slot frame.
    struct FramePick {
        std::optional<BoothFrameStyle> builtIn{};
        std::optional<StripLayout> layout{};
        std::optional<SlotFrame> slot{};
    };
    QCoro::Task<> chooseFrame(FramePick pick);
    void togglePick(const PhotoPtr& photo);
    void unpickAt(int index);
    void clearPicks();
    void printNow();
    void clearFailed();

    // Derived values of printing.
    int needed() const;
    bool ready() const;
    std::optional<int> printsLeft() const;
    bool canPrint() const;
    int printing() const;
    std::optional<EventPrintJob> lastFailed() const;
    bool layoutChosen() const;
    QString frameKey() const;

    BoothStyle& style() { return style_; }
    const BoothStyle& style() const { return style_; }
    const std::optional<StudioEvent>& event() const { return event_; }
    const EventSetup& setup() const { return setup_; }
    void setSetup(EventSetup setup);
    EventStep step() const { return step_; }
    void setStep(EventStep step);
    // Oldest first.
    std::vector<PhotoPtr> shots() const override { return shots_; }
    const PhotoPtr& reviewPhoto() const { return reviewPhoto_; }
    int prints() const { return prints_; }
    const std::vector<EventPrintJob>& jobs() const { return jobs_; }
    const StripLayout& layout() const { return layout_; }
    const std::vector<PhotoPtr>& picks() const { return picks_; }
    const PhotoPtr& viewing() const { return viewing_; }
    const std::optional<QString>& shareLink() const { return shareLink_; }
    const std::optional<QString>& shareError() const { return shareError_; }
    bool shareLoading() const { return shareLoading_; }
    const std::optional<QString>& liveViewError() const { return liveViewError_; }
    bool liveViewStarting() const { return liveViewStarting_; }
    const std::optional<std::filesystem::path>& sessionFolder() const { return sessionFolder_; }
    const std::optional<QString>& preparingFrame() const { return preparingFrame_; }
    const std::optional<QString>& frameError() const { return frameError_; }
    bool disposed() const override { return disposed_; }

signals:
    void changed();

private:
    // BoothStyleHost.
    AppController& app() override { return app_; }
    bool shootingCurrent() const override;
    PhotoPtr fallbackPhoto() const override { return nullptr; }
    void guestActive() override {}
    FailureLine editedCopyFailure() const override;
    void notify() override { _changed(); }
    // The event's look survives a restart in its setup.
    void styleApplied(const KioskStyle& style) override;

    QCoro::Task<> _ensureLiveView(bool first = false);
    void _endLiveView();
    void _onLibrary();
    void _onShutter();
    void _report();
    void _save();
    void _changed();
    // The session folder the event runs in, and whether it is an earlier one resumed.
    struct Opened {
        std::optional<std::filesystem::path> folder;
        bool resumed = false;
    };
    QCoro::Task<Opened> _openSession(QString name, std::optional<std::filesystem::path> folder);
    QCoro::Task<> _run(std::uint64_t id);
    EventPrintJob* _job(std::uint64_t id);
    void _trimPicks(int most);
    // A failed job's count, given back here, to the live controller of its event, or to the
    // stored record of its event.
    void _giveBack(const StudioEvent& event);
    void _jobEnded();

    AppController& app_;
    const SteadyClock& steady_;
    const BoothFrameFiles frames_;
    BoothStyle style_;
    QTimer ticker_;
    // Expires with the controller: every wait looks at it before it goes on.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    std::vector<QMetaObject::Connection> listening_;

    std::optional<StudioEvent> event_;
    EventSetup setup_;
    EventStep step_ = EventStep::shooting;
    std::vector<PhotoPtr> shots_;
    PhotoPtr reviewPhoto_;
    std::optional<std::chrono::steady_clock::time_point> reviewSince_;
    int prints_ = 0;
    std::vector<EventPrintJob> jobs_;
    std::vector<std::uint64_t> jobIds_;  // beside `jobs_`, one each
    std::uint64_t nextJob_ = 1;
    int running_ = 0;
    StripLayout layout_ = StripLayout::single4x6;
    std::vector<PhotoPtr> picks_;
    PhotoPtr viewing_;
    std::optional<QString> shareLink_;
    std::optional<QString> shareError_;
    bool shareLoading_ = false;
    std::optional<QString> liveViewError_;
    bool liveViewStarting_ = false;
    std::optional<std::chrono::steady_clock::time_point> liveViewRetryAt_;
    std::optional<std::filesystem::path> sessionFolder_;
    std::set<std::filesystem::path> seen_;
    std::optional<QString> preparingFrame_;
    std::optional<QString> frameError_;
    bool disposed_ = false;
};
