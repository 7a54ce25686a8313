#pragma once

#include <QColor>
#include <QPromise>
#include <QString>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>
#include <vector>

#include "app/engine/engine_jobs.h"
#include "app/engine/liquify_field.h"
#include "app/engine/strip_layout.h"
#include "app/mobile/photo_drive/drive_uploader.h"
#include "app/models/frame_style.h"
#include "app/models/photo.h"
#include "app/models/quality_issue.h"
#include "app/services/booth/kiosk_account.h"
#include "app/services/booth/kiosk_settings.h"
#include "app/services/booth/online_orders.h"
#include "app/services/booth/upload_report.h"
#include "app/services/camera/camera_service.h"
#include "app/services/camera/shutter.h"
#include "app/services/camera/tether_settings.h"
#include "app/services/camera/wifi_tether.h"
#include "app/services/library/library.h"
#include "app/services/looks/color_ref_store.h"
#include "app/services/looks/preset.h"
#include "app/services/looks/preset_store.h"
#include "app/services/output/export_service.h"
#include "app/services/output/print_service.h"
#include "app/services/output/slot_frame.h"
#include "app/services/output/slot_frame_store.h"
#include "app/services/quality_filter.h"
#include "app/services/settings/appearance.h"
#include "app/services/settings/machine_id.h"
#include "app/services/update/update_check.h"
#include "app/support/clock.h"
#include "app/support/single_shot_scheduler.h"
#include "channels/binary_messenger.h"

class Booth;
class BoothScreen;
class EngineWorkerPool;

// The one object through which the screens reach the application's services. It owns one
// of each for the whole run, loads them at start, opens the working folder, starts the
// camera into it and takes in every shot the camera saves. A plain object: screens listen
// to the services themselves. UI thread only.
class AppController {
public:
    using TimerFactory = std::function<std::unique_ptr<SingleShotScheduler>()>;

    static constexpr std::chrono::seconds sampleTimeLimit{15};

    // The photos the Drive uploader still lacks, each list in library order.
    struct PendingUploads {
        std::vector<PhotoPtr> edited;
        std::vector<PhotoPtr> shots;
    };

    // What the services are made with; tests put their own time and peers here.
    struct Options {
        // The timers of the camera's first-picture wait, the shutter's countdown, the sample
        // shot's limit and the upload report (Qt timers unless a test drives its own).
        TimerFactory makeTimer = qtTimer;
        DriveUploader::Options drive = DriveUploader::defaultOptions();
        OnlineOrders::Options online = {};
        KioskAccount::Options account = {};
        // The Wi-Fi tether's network and waits.
        WifiTether::Options wifi = {};
        // Names the composed sheets; the system clock when null. Must outlive the controller.
        const Clock* clock = nullptr;
    };

    // Creates the services; nothing is read yet. The messenger must outlive the controller.
    explicit AppController(channels::BinaryMessenger& messenger, TimerFactory makeTimer = qtTimer);
    ~AppController();
    AppController(channels::BinaryMessenger& messenger, Options options);
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    CameraService& camera() { return camera_; }
    Library& library() { return library_; }
    PresetStore& presets() { return presets_; }
    UpdateCheck& updates() { return updates_; }
    ExportService& exportService() { return exportService_; }
    ColorRefStore& colorRefs() { return colorRefs_; }
    TetherSettings& tetherSettings() { return tetherSettings_; }
    WifiTether& wifiTether() { return wifiTether_; }
    QualityFilter& qualityFilter() { return qualityFilter_; }
    Appearance& appearance() { return appearance_; }
    KioskSettings& kiosk() { return kiosk_; }
    // Made at their first use.
    Shutter& shutter();
    Booth& booth();
    BoothScreen& boothScreen();
    PrintService& print() { return print_; }
    SlotFrameStore& slotFrames() { return slotFrames_; }
    DriveUploader& drive() { return drive_; }
    // The studio server client, made at its first use with the kiosk settings.
    OnlineOrders& online();
    // The kiosk's sign-in, made at its first use with the kiosk settings and the client.
    KioskAccount& account();
    // The report of the orders' uploads, made at its first use with the uploader and the
    // client's report call.
    UploadReport& uploads();
    // A timer from the factory the controller was made with, so that screens' timers run on
    // the same time as the services'.
    std::unique_ptr<SingleShotScheduler> makeTimer() const { return makeTimer_(); }
    // The application's end of the channels, for the services the screens make themselves.
    channels::BinaryMessenger& messenger() const { return messenger_; }

    // Loads the services, opens the working folder (or the documents folder's "Orvela" when
    // the file system refuses it) and starts the camera into it. Called once, at start.
    QCoro::Task<> init();
    // Makes `path` the working folder, remembered for the next start, and the camera's
    // destination. A folder that cannot be opened changes neither; nor does one whose name is
    // not UTF-8, which the camera's channel cannot carry: that one fails at once with "This
    // folder's name cannot be used for tethered shots", also written to the camera log.
    QCoro::Task<> openFolder(std::filesystem::path path);
    // "Pictures/Orvela" in the home folder, or "Pictures/Caprivo" when only that exists.
    static std::filesystem::path defaultFolder();
    // Remembers whether Wi-Fi tethering is on ("wifiTether.enabled") and starts or stops it.
    QCoro::Task<> setWifiTether(bool on);

    // Fires the camera for a sample shot and moves the photo into `folder` as
    // "sample-<microseconds><ext>"; it never enters the library. None when a shot is under
    // way or counting down, the camera refused (logged), or no photo came within
    // sampleTimeLimit (a later one is an ordinary shot).
    QCoro::Task<std::optional<std::filesystem::path>> captureSample(std::filesystem::path folder);
    // Flips each photo left to right, each as one step of its history.
    void mirror(const std::vector<PhotoPtr>& photos);
    // Crops the photo so its main face sits as `style` wants, as one step of its history;
    // false, with nothing changed, when no face was found or the engine or its AI models
    // are not there.
    QCoro::Task<bool> autoFrame(PhotoPtr photo, FrameStyle style);

    // The operations that need the photo engine fail with "Engine not started" before the
    // worker pool runs, and with the worker's message when the job fails; the library is
    // then left as it was.
    // Sets the photo's exposure, contrast, highlights, shadows, temperature, tint and vibrance
    // to the automatic colour edit proposed from it; its other fields stay as they are when
    // the proposal lands.
    QCoro::Task<> autoColor(PhotoPtr photo);
    // Judges the photo and stores the issues found on it. Never fails: without the engine, or
    // when the check fails, nothing is stored and no issue is answered.
    QCoro::Task<std::vector<QualityIssue>> checkQuality(PhotoPtr photo);
    // What the AI found in the photo: its faces and people.
    QCoro::Task<AnalysisSummary> analyze(PhotoPtr photo);
    // The six colour statistics of an image file.
    QCoro::Task<std::vector<double>> labStats(std::filesystem::path path);
    // Matches the colours of the photos ticked besides `photo` to its edited colours; answers
    // how many there were (none ticked: 0, nothing computed).
    QCoro::Task<int> matchColorsToThis(PhotoPtr photo);
    // Writes the photo's ID photo for `spec` to `outPath` (a JPEG; a sheet of up to `copies`
    // copies from two on), turned by `angle` degrees on `background` (0xAARRGGBB); answers
    // outPath.
    QCoro::Task<std::filesystem::path> idPhoto(PhotoPtr photo, IdPhotoSpec spec, std::uint32_t background,
                                               std::filesystem::path outPath, int copies, double angle);
    // Erases the strokes from the photo's pixels into its base copy; its renders are then
    // stale. On failure nothing changes.
    QCoro::Task<> erase(PhotoPtr photo, std::vector<EraseStroke> strokes);
    // Whether the eraser's base copy of the photo exists.
    bool hasErasing(const Photo& photo) const;
    // Removes the eraser's base copy, when there is one; the photo's renders are stale.
    void undoErasing(Photo& photo);
    // The photo's stored liquify field, when a usable one exists.
    std::optional<LiquifyField> loadLiquify(const Photo& photo) const;
    // Stores the field (an empty one removes it) and sets the edit's liquify flag to match;
    // a failed write throws before the edit changes.
    void saveLiquify(Photo& photo, const LiquifyField& field);
    // Adds a look of the user's with the photo's edit; a look never carries a liquify field.
    Preset savePreset(const Photo& photo, const QString& name);

    // The Drive key of the photo's edited copy as it is edited now, or as rendered from `recipe`.
    static QString editedKey(const Photo& photo);
    static QString editedKey(const Photo& photo, const Adjustments& recipe);

    // Uploads (app_controller_uploads). Explicit requests: the automatic-upload switch has no
    // say. An edited copy goes up only when it was rendered from the photo's recipe of now;
    // any other is made again first.
    // Edited copies and shots not on Drive yet, leaving out photos the quality filter holds.
    PendingUploads pendingUploads() const;
    // Queues everything pending, oldest first, after judging the photos never judged while
    // the filter is on. Fails with "Could not make {n} edited copies: {error}" once the rest
    // is queued, when copies could not be made.
    QCoro::Task<> uploadAllNow();
    // The photos the quality filter holds back from upload, in library order.
    std::vector<PhotoPtr> heldBack() const;
    // Releases a held-back photo and uploads it.
    QCoro::Task<> uploadAnyway(PhotoPtr photo);
    // Queues the photo by the upload choice, releasing it when it is held back; fails with
    // "Could not make the edited copy: {error}" once its shot is queued, when its copy could
    // not be made.
    QCoro::Task<> uploadPhoto(PhotoPtr photo);

    // Composed sheets (app_controller_sheets): the photos, each rendered with its recipe, on
    // one print, written as a new JPEG in the working folder's "Ảnh in" (named after the time)
    // and answered by its path. Fail with "No photos" (booth_strip::ArgumentError on
    // "photos"), "No folder is open" (std::logic_error), or the render's, composition's or
    // write's failure; no sheet is then left.
    // A booth strip; `share` on also queues it for Drive and prints it when printing is
    // automatic.
    QCoro::Task<std::filesystem::path> composeStripFor(std::vector<PhotoPtr> photos, StripLayout layout,
                                                       QColor background, std::optional<QString> caption,
                                                       std::optional<std::filesystem::path> framePath,
                                                       bool share = true);
    // A slot-frame print, never shared; fails with "The frame is not on this computer"
    // (std::logic_error) while the frame has no local file or its file is gone.
    QCoro::Task<std::filesystem::path> composeSlotFrameFor(std::vector<PhotoPtr> photos, SlotFrame slotFrame,
                                                           std::optional<FrameText> text);
    // The sheets' folder "Ảnh in" of a folder, its name composed (NFC) as a name typed on any
    // system is compared after normalising.
    static std::filesystem::path sheetFolderIn(const std::filesystem::path& folder);
    // Queues a written sheet for Drive as an edited copy beside the working folder's photos,
    // when automatic upload takes edited copies.
    QCoro::Task<> shareStrip(std::filesystem::path path);

private:
    using CaptureWaiter = QPromise<std::optional<std::filesystem::path>>;

    using SheetComposer = std::function<QCoro::Task<std::vector<std::uint8_t>>(std::vector<std::filesystem::path>)>;

    static std::unique_ptr<SingleShotScheduler> qtTimer();
    static const Clock& systemClock();
    static std::filesystem::path _homeDir();
    static EngineWorkerPool& _engine();

    // The one door to `library.openFolder`: shots wait while it runs.
    QCoro::Task<std::filesystem::path> _openRoot(std::filesystem::path path);
    // Until no folder is being opened.
    QCoro::Task<> _foldersSettled();
    // Starts the Wi-Fi tether into the library's folder (the default one while none is open)
    // and leaves it running.
    void _startWifi();

    // Every file the camera saved: a sample's companions are removed, other files that are
    // no image stay unlisted, images are taken in one at a time in order of arrival.
    void _onShot(const QString& path);
    QCoro::Task<> _takeInArrivals();
    // The shot renamed and added; null when it stays out of the library.
    PhotoPtr _takeIn(const std::filesystem::path& path);
    // The new photo framed and judged, then exported and queued as the settings say.
    QCoro::Task<> _finishShot(PhotoPtr photo);
    // The shot under the name the tether settings give it; when that fails, as received
    // (the camera log says why).
    std::filesystem::path _rename(const std::filesystem::path& path);
    // The edit, look and strength a new shot starts with, after `previous` (the newest photo).
    Library::AddOptions _nextEffect(const Photo* previous) const;
    void _completeCapture(std::optional<std::filesystem::path> path);

    // The photo's exported copy when it shows the photo as edited now and is still there.
    static std::optional<std::filesystem::path> _currentCopy(const Photo& photo);
    // The copy queued under the photo's edited key, when there is a current one.
    QCoro::Task<bool> _enqueueCurrentCopy(PhotoPtr photo);

    // Both sheets' steps, with `compose` making the sheet from the photos' renders.
    QCoro::Task<std::filesystem::path> _composeSheet(std::vector<PhotoPtr> photos, SheetComposer compose, bool share);

    channels::BinaryMessenger& messenger_;
    TimerFactory makeTimer_;
    const Clock& clock_;
    // Expires with the controller: the shot intake and the operations it awaits, resumed by
    // a worker's answer after the controller ended, drop the answer.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    OnlineOrders::Options onlineOptions_;
    KioskAccount::Options accountOptions_;

    // The services, in the order they are made; later ones go where they belong in it.
    CameraService camera_;
    Library library_;
    PresetStore presets_;
    UpdateCheck updates_;
    ExportService exportService_;
    ColorRefStore colorRefs_;
    TetherSettings tetherSettings_;
    WifiTether wifiTether_;
    QualityFilter qualityFilter_;
    Appearance appearance_;
    KioskSettings kiosk_;
    std::unique_ptr<Shutter> shutter_;  // first use
    PrintService print_;
    SlotFrameStore slotFrames_;
    DriveUploader drive_;
    // First use, together: the host's machine identifier goes with the studio's requests.
    std::unique_ptr<MachineId> machineId_;
    std::unique_ptr<OnlineOrders> online_;
    std::unique_ptr<Booth> booth_;              // first use
    std::unique_ptr<BoothScreen> boothScreen_;  // first use
    std::unique_ptr<KioskAccount> account_;  // first use
    std::unique_ptr<UploadReport> uploads_;  // first use

    // The sample shot awaited, and the name of the file that completed the last one.
    std::shared_ptr<CaptureWaiter> _capture;
    std::optional<std::string> _capturedBase;
    std::unique_ptr<SingleShotScheduler> sampleLimit_;

    // Shots waiting for their intake, and the folder opens they wait for.
    std::deque<std::filesystem::path> arrivals_;
    bool takingIn_ = false;
    int foldersOpening_ = 0;
    // Finished when the last folder open under way ends.
    std::shared_ptr<QPromise<void>> foldersSettled_;
};
