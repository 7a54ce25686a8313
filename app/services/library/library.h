#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "app/models/adjustments.h"
#include "app/models/history_entry.h"
#include "app/models/photo.h"
#include "app/models/photo_view.h"
#include "app/models/quality_issue.h"
#include "app/support/clock.h"
#include "app/support/single_shot_scheduler.h"

class EditRecordFile;
class Preset;

// Whether the library takes the file: ".jpg", ".jpeg", ".png", ".tif", ".tiff", ".webp" or
// ".bmp", in any case.
bool hasImageExtension(const std::filesystem::path& path);

// The photos of the working folder with everything remembered about them. Each change of a
// photo is announced, kept for undo, and written to the folder's edit record half a second
// after the last change of a burst; a write that fails stays due, tried again at the next
// change, every 5 s, and at quit. Paths are taken as their bytes, never through a lossy
// conversion. UI thread only.
class Library : public QObject {
    Q_OBJECT
public:
    struct AddOptions {
        Adjustments adjustments{};
        double intensity = 1.0;
        std::optional<QString> lookId{};
        bool select = true;
    };
    // Each value given replaces the photo's; one left out keeps it.
    struct QualityUpdate {
        std::optional<std::vector<QualityIssue>> issues{};
        std::optional<bool> uploadAnyway{};
    };
    struct ViewUpdate {
        std::optional<PhotoSort> sort{};
        std::optional<PhotoFilter> filter{};
        std::optional<PhotoFormat> format{};
    };

    // With a Qt timer for the delayed save and the system clock.
    explicit Library(QObject* parent = nullptr);
    // `clock` must outlive the library.
    Library(std::unique_ptr<SingleShotScheduler> saveTimer, const Clock& clock, QObject* parent = nullptr);
    ~Library() override;

    // Absent until a folder was opened.
    const std::optional<std::filesystem::path>& folder() const { return folder_; }
    // Library order: newest first as listed, added photos in front.
    const std::vector<PhotoPtr>& photos() const { return photos_; }
    const std::optional<std::filesystem::path>& selectedPath() const { return selectedPath_; }
    // The paths ticked for batch work, in the order they were ticked.
    const std::vector<std::filesystem::path>& checked() const { return checked_; }
    PhotoSort sort() const { return sort_; }
    PhotoFilter filter() const { return filter_; }
    PhotoFormat format() const { return format_; }

    // Switches to `path`, creating it when missing, with the edits stored in its record.
    // Throws the file-system error when the folder cannot be created or listed, or the
    // pending save of the open folder cannot be written; the library then stays as it was.
    // A file whose time cannot be read is listed with the epoch as its time.
    QCoro::Task<> openFolder(std::filesystem::path path);

    // `photos` of the chosen format and filter, in the chosen order.
    std::vector<PhotoPtr> visible() const;
    PhotoPtr selected() const;
    void select(const std::filesystem::path& path);
    void toggleChecked(const std::filesystem::path& path);
    // The checked photos, or else the selected one, in library order.
    std::vector<PhotoPtr> batchTargets() const;
    // The checked photos other than `source`, in library order.
    std::vector<PhotoPtr> syncTargets(const Photo& source) const;
    // Copies the source's edit and look to every sync target; answers how many there were.
    int syncEffects(const Photo& source);

    void setAdjustments(Photo& photo, Adjustments adjustments, const QString& label);
    // Applies `look` at `intensity` over the photo's framing; no look keeps only the framing.
    void applyLook(Photo& photo, const Preset* look, double intensity);
    // What applying `look` at `intensity` over `current` gives: the recipe `applyLook` writes.
    static Adjustments lookRecipe(const Adjustments& current, const Preset* look, double intensity);
    // The present rating again clears it.
    void setRating(Photo& photo, int stars);
    void toggleMark(Photo& photo);
    void setQuality(Photo& photo, const QualityUpdate& update);
    void setView(const ViewUpdate& update);
    // The photo's source pixels changed (liquify, eraser): its renders are stale.
    void sourceChanged(Photo& photo);
    // Remembers the photo's latest exported copy and the recipe it was rendered from (for
    // this run) and tells the listeners.
    void setExportedPath(Photo& photo, QString path, Adjustments recipe);
    // Puts a new photo for `path` in front, replacing one with the same path.
    PhotoPtr add(const std::filesystem::path& path, AddOptions options);
    PhotoPtr add(const std::filesystem::path& path) { return add(path, AddOptions{}); }
    // Copies the image files among `paths` into the open folder under free names and adds
    // them; a file already in the folder is not copied and keeps what is stored for it.
    // Throws when a copy fails; the files taken before it stay.
    QCoro::Task<> importFiles(std::vector<std::filesystem::path> paths);

    // The photo's steps, oldest first, starting with "Original"; valid until the next change.
    const std::vector<HistoryEntry>& historyOf(const Photo& photo);
    int historyIndexOf(const Photo& photo);
    bool canUndo(const Photo& photo);
    bool canRedo(const Photo& photo);
    void undo(Photo& photo);
    void redo(Photo& photo);
    // Gives the photo the recipe of one of its listed steps.
    void restore(Photo& photo, int index);

    // Waits until every record write under way has finished, then writes the record at once
    // when a save is pending or the last write failed; called when the program quits.
    // Throws when the write fails (it stays due).
    void saveNow();

signals:
    void changed();

private:
    struct History {
        std::vector<HistoryEntry> entries;
        std::optional<int> position;
    };

    History& historyFor(const Photo& photo);
    // Adds a step for the photo's present recipe.
    void _record(const Photo& photo, const QString& label);
    void _setLook(Photo& photo, const Preset* look, double intensity);
    // Imports a file that already lies in the folder: it goes in front, selected, and keeps
    // what is stored for it (adding would reset it).
    void takeFromFolder(const std::filesystem::path& path);
    // The open folder was read again: what its photos hold now is what the record held when
    // it was read, or newer.
    void keepStoredValues(std::vector<PhotoPtr>& reread) const;

    void _scheduleSave();
    // A write failed: the next try comes in 5 s unless a change brings it sooner.
    void _scheduleRetry();
    // Writes a pending or failed save at once; throws when it cannot.
    void _flushSave();
    // Writes the open folder's record: `sync` waits for the write and throws when it fails,
    // otherwise the write runs after those under way and a failure brings a retry.
    void _writeSidecar(bool sync = false);
    std::vector<std::pair<QString, EditRecordEntry>> recordedMembers() const;

    std::unique_ptr<SingleShotScheduler> saveTimer_;
    const Clock& clock_;
    // Record writes run here one at a time, in the order they were started.
    QThreadPool recordWriter_;

    std::optional<std::filesystem::path> folder_;
    std::shared_ptr<EditRecordFile> record_;
    std::vector<PhotoPtr> photos_;
    std::optional<std::filesystem::path> selectedPath_;
    std::vector<std::filesystem::path> checked_;
    PhotoSort sort_ = PhotoSort::newest;
    PhotoFilter filter_ = PhotoFilter::all;
    PhotoFormat format_ = PhotoFormat::all;
    std::map<std::filesystem::path, History> histories_;
    // Raised by each openFolder; an open that finds it raised again gives way to the later one.
    quint64 openGeneration_ = 0;
};
