#include "app/services/library/library.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "app/l10n/tr.h"
#include "app/services/looks/preset.h"
#include "app/services/library/edit_record.h"
#include "app/services/library/edit_record_file.h"
#include "app/support/atomic_writer.h"
#include "app/support/off_thread.h"
#include "app/support/unique_path.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kSaveDelay = 500ms;
constexpr auto kRetryDelay = 5s;
// Repeats of the same change closer together than this fold into one history step.
constexpr qint64 kMergeWindowMs = 1500;
constexpr std::size_t kHistoryLimit = 100;

const SystemClock kSystemClock;

// The ASCII-lower-case extension without its dot; none for a name that only starts with a dot.
std::string lowerExtension(const fs::path& path) {
    std::string extension = path.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return c < 0x80 ? char(std::tolower(c)) : char(c); });
    return extension;
}

bool isJpeg(const fs::path& path) {
    const std::string extension = lowerExtension(path);
    return extension == "jpg" || extension == "jpeg";
}

fs::path normalized(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error).lexically_normal();
    if (!absolute.has_filename()) absolute = absolute.parent_path();
    return absolute;
}

bool sameFolder(const fs::path& a, const fs::path& b) { return normalized(a) == normalized(b); }

QDateTime toDateTime(fs::file_time_type time) {
    const auto sinceEpoch = std::chrono::file_clock::to_sys(time).time_since_epoch();
    return QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

// The file's last-modified time; the epoch when the system cannot represent it (dated past
// the 2440s), so one odd file never keeps a folder from opening. Absent when it is gone.
std::optional<QDateTime> modifiedTime(const fs::directory_entry& entry) {
    std::error_code error;
    const fs::file_time_type time = entry.last_write_time(error);
    if (!error) return toDateTime(time);
    if (error == std::errc::no_such_file_or_directory) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(0);
}

struct FolderScan {
    std::vector<PhotoPtr> photos;
    bool recordDamaged = false;
};

// Creates the folder when missing, reads its record and lists its photos, newest first.
// Blocking; throws the file-system error.
FolderScan scanFolder(const fs::path& dir) {
    fs::create_directories(dir);
    edit_record::ReadResult record = edit_record::_readSidecar(edit_record::fileIn(dir));

    struct Listed {
        fs::path name;
        QDateTime modified;
    };
    std::vector<Listed> listed;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        std::error_code notAFile;
        if (!entry.is_regular_file(notAFile)) continue;
        fs::path name = entry.path().filename();
        if (!hasImageExtension(name)) continue;
        std::optional<QDateTime> modified = modifiedTime(entry);
        if (!modified) continue;
        listed.push_back({std::move(name), std::move(*modified)});
    }
    // Equal times are ordered by name, so that a listing repeats itself.
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        return a.modified != b.modified ? a.modified > b.modified : a.name < b.name;
    });

    FolderScan scan{.photos = {}, .recordDamaged = record.damaged};
    scan.photos.reserve(listed.size());
    for (Listed& file : listed) {
        const auto stored = record.entries.find(edit_record::keyOf(file.name));
        scan.photos.push_back(std::make_shared<Photo>(dir / file.name, std::move(file.modified),
                                                      stored == record.entries.end() ? EditRecordEntry{}
                                                                                     : std::move(*stored)));
    }
    return scan;
}

bool passesFormat(const Photo& photo, PhotoFormat format) {
    switch (format) {
    case PhotoFormat::all: return true;
    case PhotoFormat::jpeg: return isJpeg(photo.path());
    case PhotoFormat::other: return !isJpeg(photo.path());
    }
    return true;
}

bool passesFilter(const Photo& photo, PhotoFilter filter) {
    switch (filter) {
    case PhotoFilter::all: return true;
    case PhotoFilter::rated: return photo.rating() >= 1;
    case PhotoFilter::marked: return photo.marked();
    case PhotoFilter::edited: return photo.isEdited() || photo.revision() > 0;
    case PhotoFilter::unedited: return !photo.isEdited();
    }
    return true;
}

void sortPhotos(std::vector<PhotoPtr>& photos, PhotoSort sort) {
    switch (sort) {
    case PhotoSort::newest:
        std::stable_sort(photos.begin(), photos.end(),
                         [](const PhotoPtr& a, const PhotoPtr& b) { return a->modified() > b->modified(); });
        return;
    case PhotoSort::oldest:
        std::stable_sort(photos.begin(), photos.end(),
                         [](const PhotoPtr& a, const PhotoPtr& b) { return a->modified() < b->modified(); });
        return;
    case PhotoSort::name: {
        std::vector<std::pair<QString, PhotoPtr>> keyed;
        keyed.reserve(photos.size());
        for (PhotoPtr& photo : photos) keyed.emplace_back(photo->displayName().toLower(), std::move(photo));
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < keyed.size(); ++i) photos[i] = std::move(keyed[i].second);
        return;
    }
    }
}

int lastIndex(const std::vector<HistoryEntry>& entries) { return static_cast<int>(entries.size()) - 1; }

}  // namespace

bool hasImageExtension(const fs::path& path) {
    static const QSet<std::string> kImageExtensions = {"jpg", "jpeg", "png", "tif", "tiff", "webp", "bmp"};
    return kImageExtensions.contains(lowerExtension(path));
}

Library::Library(QObject* parent) : Library(std::make_unique<TimerScheduler>(), kSystemClock, parent) {}

Library::Library(std::unique_ptr<SingleShotScheduler> saveTimer, const Clock& clock, QObject* parent)
    : QObject(parent), saveTimer_(std::move(saveTimer)), clock_(clock) {
    recordWriter_.setMaxThreadCount(1);
    if (auto* app = QCoreApplication::instance()) {
        // The last edits before the program closes would otherwise wait for a timer that never fires.
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            try {
                saveNow();
            } catch (const std::exception&) {
                // The record has logged its failure already.
            }
        });
    }
}

Library::~Library() = default;

// ---- Folder ----

QCoro::Task<> Library::openFolder(fs::path path) {
    const quint64 generation = ++openGeneration_;
    _flushSave();
    // Temporaries with destructors stay out of co_await expressions: GCC 12 destroys them twice.
    auto scanning = offThread([path] { return scanFolder(path); });
    FolderScan scan = co_await std::move(scanning);
    if (generation != openGeneration_) co_return;
    // Changes made to the open folder's photos while the new one was read.
    _flushSave();
    if (folder_ && sameFolder(*folder_, path)) keepStoredValues(scan.photos);
    folder_ = path;
    record_ = std::make_shared<EditRecordFile>(path, scan.recordDamaged);
    // Behind the writes under way, so that none of their temporary files goes.
    recordWriter_.start([file = record_->path()] { atomic_writer::removeLeftovers(file); });
    photos_ = std::move(scan.photos);
    checked_.clear();
    selectedPath_ = photos_.empty() ? std::nullopt : std::optional(photos_.front()->path());
    emit changed();
}

// ---- Views and selection ----

std::vector<PhotoPtr> Library::visible() const {
    std::vector<PhotoPtr> shown;
    std::copy_if(photos_.begin(), photos_.end(), std::back_inserter(shown), [this](const PhotoPtr& photo) {
        return passesFormat(*photo, format_) && passesFilter(*photo, filter_);
    });
    sortPhotos(shown, sort_);
    return shown;
}

PhotoPtr Library::selected() const {
    if (!selectedPath_) return nullptr;
    const auto it = std::find_if(photos_.begin(), photos_.end(),
                                 [this](const PhotoPtr& photo) { return photo->path() == *selectedPath_; });
    return it == photos_.end() ? nullptr : *it;
}

void Library::select(const fs::path& path) {
    selectedPath_ = path;
    emit changed();
}

void Library::toggleChecked(const fs::path& path) {
    if (std::erase(checked_, path) == 0) checked_.push_back(path);
    emit changed();
}

std::vector<PhotoPtr> Library::batchTargets() const {
    if (checked_.empty()) {
        if (PhotoPtr photo = selected()) return {photo};
        return {};
    }
    const std::set<fs::path> checked(checked_.begin(), checked_.end());
    std::vector<PhotoPtr> targets;
    std::copy_if(photos_.begin(), photos_.end(), std::back_inserter(targets),
                 [&](const PhotoPtr& photo) { return checked.contains(photo->path()); });
    return targets;
}

std::vector<PhotoPtr> Library::syncTargets(const Photo& source) const {
    const std::set<fs::path> checked(checked_.begin(), checked_.end());
    std::vector<PhotoPtr> targets;
    std::copy_if(photos_.begin(), photos_.end(), std::back_inserter(targets), [&](const PhotoPtr& photo) {
        return photo->path() != source.path() && checked.contains(photo->path());
    });
    return targets;
}

void Library::setView(const ViewUpdate& update) {
    sort_ = update.sort.value_or(sort_);
    filter_ = update.filter.value_or(filter_);
    format_ = update.format.value_or(format_);
    emit changed();
}

// ---- Changes of photos ----

int Library::syncEffects(const Photo& source) {
    const auto targets = syncTargets(source);
    const QString label = l10n::tr("Synced from {name}", {{"name", source.displayName()}});
    for (const PhotoPtr& target : targets) {
        target->recorded_.adjustments = source.adjustments().copyWith({.liquify = target->adjustments().fields().liquify});
        target->recorded_.lookId = source.lookId();
        target->recorded_.intensity = source.intensity();
        _record(*target, label);
    }
    _scheduleSave();
    emit changed();
    return static_cast<int>(targets.size());
}

void Library::setAdjustments(Photo& photo, Adjustments adjustments, const QString& label) {
    photo.recorded_.adjustments = std::move(adjustments);
    _record(photo, label);
    _scheduleSave();
    emit changed();
}

void Library::applyLook(Photo& photo, const Preset* look, double intensity) {
    _setLook(photo, look, intensity);
    _record(photo, look ? l10n::tr("Look: {name}", {{"name", look->name()}}) : l10n::tr("Original look"));
    _scheduleSave();
    emit changed();
}

void Library::_setLook(Photo& photo, const Preset* look, double intensity) {
    photo.recorded_.adjustments = lookRecipe(photo.adjustments(), look, intensity);
    photo.recorded_.lookId = look ? std::optional(look->id()) : std::nullopt;
    photo.recorded_.intensity = intensity;
}

Adjustments Library::lookRecipe(const Adjustments& current, const Preset* look, double intensity) {
    const Adjustments geometry = current.geometryOnly();
    if (!look) return geometry;
    Adjustments scaled = look->adjustments().scaled(intensity);
    if (scaled.fields().crop == CropRatio::original) {
        // A look without a crop of its own keeps the photo's framing.
        const AdjustmentFields& framing = geometry.fields();
        scaled = scaled.copyWith({.crop = framing.crop,
                                  .frame = framing.frame,
                                  .faceTargets = framing.faces,
                                  .rotation = framing.rotation,
                                  .flipHorizontal = framing.flipH,
                                  .flipVertical = framing.flipV});
    }
    return scaled;
}

void Library::setRating(Photo& photo, int stars) {
    photo.recorded_.rating = stars == photo.rating() ? 0 : stars;
    _scheduleSave();
    emit changed();
}

void Library::toggleMark(Photo& photo) {
    photo.recorded_.marked = !photo.marked();
    _scheduleSave();
    emit changed();
}

void Library::setQuality(Photo& photo, const QualityUpdate& update) {
    if (update.issues) photo.recorded_.issues = update.issues;
    if (update.uploadAnyway) photo.recorded_.uploadAnyway = *update.uploadAnyway;
    _scheduleSave();
    emit changed();
}

void Library::sourceChanged(Photo& photo) {
    ++photo.revision_;
    emit changed();
}

void Library::setExportedPath(Photo& photo, QString path, Adjustments recipe) {
    photo.setExportedPath(std::move(path), std::move(recipe));
    emit changed();
}

PhotoPtr Library::add(const fs::path& path, AddOptions options) {
    // What the record holds for a replaced photo is stale once it is gone.
    bool replacedRecorded = false;
    std::erase_if(photos_, [&](const PhotoPtr& photo) {
        if (photo->path() != path) return false;
        replacedRecorded = replacedRecorded || photo->recorded().isRecorded();
        return true;
    });
    auto photo = std::make_shared<Photo>(path, clock_.now(),
                                         EditRecordEntry{.adjustments = std::move(options.adjustments),
                                                         .lookId = std::move(options.lookId),
                                                         .intensity = options.intensity});
    photos_.insert(photos_.begin(), photo);
    if (options.select || !selected()) selectedPath_ = path;
    if (!photo->adjustments().isIdentity() || replacedRecorded) _scheduleSave();
    emit changed();
    return photo;
}

QCoro::Task<> Library::importFiles(std::vector<fs::path> paths) {
    for (const fs::path& source : paths) {
        if (!folder_) co_return;
        std::error_code notThere;
        if (!hasImageExtension(source) || fs::is_directory(source, notThere)) continue;
        const fs::path folder = *folder_;
        const fs::path inFolder = folder / source.filename();
        if (sameFolder(normalized(source).parent_path(), folder)) {
            takeFromFolder(inFolder);
            continue;
        }
        auto copying = offThread([from = source, to = inFolder] { return copyToUniquePath(from, to); });
        const fs::path copied = co_await std::move(copying);
        // Another folder was opened meanwhile: the copy stays where it is, unlisted here.
        if (folder_ != folder) co_return;
        add(copied);
    }
}

void Library::takeFromFolder(const fs::path& path) {
    const auto listed = std::find_if(photos_.begin(), photos_.end(), [&](const PhotoPtr& photo) {
        return photo->path().lexically_normal() == path.lexically_normal();
    });
    if (listed == photos_.end()) {
        add(path);
        return;
    }
    std::rotate(photos_.begin(), listed, listed + 1);
    selectedPath_ = photos_.front()->path();
    emit changed();
}

void Library::keepStoredValues(std::vector<PhotoPtr>& reread) const {
    // A record write still under way when the folder was read, or a change made while it was
    // read, is not in what was read: taking that would undo them at the next save.
    std::map<fs::path, const Photo*> open;
    for (const PhotoPtr& photo : photos_) open.emplace(photo->path(), photo.get());
    for (PhotoPtr& photo : reread)
        if (const auto now = open.find(photo->path()); now != open.end()) photo->recorded_ = now->second->recorded_;
}

// ---- History ----

Library::History& Library::historyFor(const Photo& photo) {
    auto [it, created] = histories_.try_emplace(photo.path());
    if (created) {
        const Adjustments& present = photo.adjustments();
        const Adjustments geometry = present.geometryOnly();
        const QDateTime now = clock_.now();
        it->second.entries.emplace_back(
            l10n::tr("Original"),
            geometry.copyWith(
                {.crop = CropRatio::original, .frame = geometry.fields().frame, .rotation = 0, .angle = 0.0}),
            now);
        if (!present.isIdentity()) it->second.entries.emplace_back(l10n::tr("Last saved"), present, now);
    }
    return it->second;
}

const std::vector<HistoryEntry>& Library::historyOf(const Photo& photo) { return historyFor(photo).entries; }

int Library::historyIndexOf(const Photo& photo) {
    const History& history = historyFor(photo);
    return history.position.value_or(lastIndex(history.entries));
}

bool Library::canUndo(const Photo& photo) { return historyIndexOf(photo) > 0; }

bool Library::canRedo(const Photo& photo) { return historyIndexOf(photo) < lastIndex(historyOf(photo)); }

void Library::undo(Photo& photo) {
    if (canUndo(photo)) restore(photo, historyIndexOf(photo) - 1);
}

void Library::redo(Photo& photo) {
    if (canRedo(photo)) restore(photo, historyIndexOf(photo) + 1);
}

void Library::restore(Photo& photo, int index) {
    History& history = historyFor(photo);
    photo.recorded_.adjustments = history.entries.at(static_cast<std::size_t>(index)).adjustments();
    history.position = index;
    _scheduleSave();
    emit changed();
}

void Library::_record(const Photo& photo, const QString& label) {
    History& history = historyFor(photo);
    auto& entries = history.entries;
    entries.erase(entries.begin() + historyIndexOf(photo) + 1, entries.end());
    const QDateTime now = clock_.now();
    const bool merges = entries.size() > 1 && entries.back().label() == label &&
                        entries.back().time().msecsTo(now) < kMergeWindowMs;
    if (merges) {
        entries.back() = HistoryEntry(label, photo.adjustments(), now);
    } else {
        entries.emplace_back(label, photo.adjustments(), now);
        // "Original" stays; the oldest step after it goes.
        if (entries.size() > kHistoryLimit) entries.erase(entries.begin() + 1);
    }
    history.position = lastIndex(entries);
}

// ---- Edit record ----

void Library::_scheduleSave() {
    saveTimer_->start(kSaveDelay, [this] { _writeSidecar(); });
}

void Library::_scheduleRetry() {
    if (!saveTimer_->isPending()) saveTimer_->start(kRetryDelay, [this] { _writeSidecar(); });
}

void Library::_flushSave() {
    // A write under way may yet fail; its outcome decides whether one is due.
    recordWriter_.waitForDone();
    if (!saveTimer_->isPending() && !(record_ && record_->isFailing())) return;
    saveTimer_->cancel();
    try {
        _writeSidecar(true);
    } catch (...) {
        // Unwritten edits stay due.
        _scheduleRetry();
        throw;
    }
}

void Library::saveNow() { _flushSave(); }

void Library::_writeSidecar(bool sync) {
    if (!record_) return;
    if (sync) {
        // After the writes under way, so that this one is the last to land.
        recordWriter_.waitForDone();
        record_->write(edit_record::encode(recordedMembers()));
        return;
    }
    recordWriter_.start([this, record = record_, members = recordedMembers()] {
        try {
            record->write(edit_record::encode(members));
        } catch (const std::exception&) {
            // Logged by the record; tried again from the UI thread while this folder is open.
            QMetaObject::invokeMethod(
                this,
                [this, record] {
                    if (record == record_ && record->isFailing()) _scheduleRetry();
                },
                Qt::QueuedConnection);
        }
    });
}

std::vector<std::pair<QString, EditRecordEntry>> Library::recordedMembers() const {
    std::vector<std::pair<QString, EditRecordEntry>> members;
    for (const PhotoPtr& photo : photos_)
        if (photo->recorded().isRecorded())
            members.emplace_back(edit_record::keyOf(photo->path().filename()), photo->recorded());
    return members;
}
