// The pump: one file at a time, each failure kept in the queue and tried again later.
#include <QDebug>
#include <array>
#include <chrono>

#include "app/l10n/tr.h"
#include "app/mobile/photo_drive/drive_done_record.h"
#include "app/mobile/photo_drive/drive_entry.h"
#include "app/mobile/photo_drive/drive_rest.h"
#include "app/mobile/photo_drive/drive_uploader.h"

namespace fs = std::filesystem;
using drive::Entry;
using namespace std::chrono_literals;

namespace {

// By failed rounds in a row; a success starts again at the first.
constexpr std::array<std::chrono::milliseconds, 4> kRetryDelays{5s, 20s, 60s, 300s};

QString fileNameOf(const fs::path& path) { return QString::fromStdString(path.filename().string()); }
QString pathText(const fs::path& path) { return QString::fromStdString(path.string()); }

void logLine(const QString& text) { qInfo().noquote() << QStringLiteral("[drive] ") + text; }

enum class Failure { targetGone, accessRefused, other };

}  // namespace

void DriveUploader::_startPump() {
    if (pumping_ || retry_->isPending()) return;
    pumping_ = true;
    _pump();
}

void DriveUploader::_retryLater() {
    const std::size_t step = std::min<std::size_t>(failedRounds_, kRetryDelays.size() - 1);
    ++failedRounds_;
    retry_->start(kRetryDelays[step], [this] { _startPump(); });
}

bool DriveUploader::_canSend(const Entry& entry) const {
    if (lightPending_.count(entry.path)) return false;
    if (entry.target && entry.target->account()) return accounts_.count(*entry.target->account()) > 0;
    return email_.has_value() && !needsAccess_;
}

QString DriveUploader::_follow(QString text) {
    while (rewritten_.contains(text)) text = rewritten_.take(text);
    return text;
}

void DriveUploader::_removeEntry(const QString& text) {
    queue_.removeOne(_follow(text));
    _queueChanged();
}

void DriveUploader::_moveToEnd(const QString& text) {
    const QString now = _follow(text);
    if (queue_.removeOne(now)) queue_.append(now);
    _queueChanged();
    _saveQueue();
}

void DriveUploader::_dropGroup(const QString& text, const Entry& entry) {
    const QString now = _follow(text);
    queue_.removeIf([&](const QString& queued) {
        const auto other = Entry::parse(queued);
        const bool dropped = queued == now || (entry.target && entry.target->group() && other && other->target &&
                                               other->target->belongsWith(*entry.target));
        if (dropped && other) sessions_.erase(other->path.string());
        return dropped;
    });
    _queueChanged();
    _saveQueue();
    _saveSessions();
    _notify();
}

QCoro::Task<> DriveUploader::_pump() {
    QSet<QString> skipped;
    QSet<QString> refused;
    bool retry = false;
    for (;;) {
        std::optional<Entry> next;
        QString text;
        std::vector<QString> damaged;
        for (const QString& queued : queue_) {
            const std::optional<Entry> entry = Entry::parse(queued);
            if (!entry) {
                damaged.push_back(queued);
                continue;
            }
            if (skipped.contains(pathText(entry->path)) || !_canSend(*entry)) continue;
            next = entry;
            text = queued;
            break;
        }
        // An entry nobody can read can never be sent: it goes, the file stays where it is.
        for (const QString& entry : damaged) {
            logLine(QStringLiteral("dropped a damaged queue entry: ") + entry.left(200));
            queue_.removeOne(entry);
        }
        if (!damaged.empty()) {
            _queueChanged();
            _saveQueue();
        }
        if (!next) {
            retry = !skipped.isEmpty();
            break;
        }
        std::error_code missing;
        if (!fs::is_regular_file(next->path, missing)) {
            _removeEntry(text);
            sessions_.erase(next->path.string());
            _saveQueue();
            _saveSessions();
            _notify();
            continue;
        }
        const QString key = next->key.value_or(photoKey(next->path));
        current_ = next->path;
        currentSource_ = next->isEdited() ? next->source : std::nullopt;
        progress_ = 0;
        _notify();

        Failure failure = Failure::other;
        QString reason;
        std::optional<QString> id;
        bool sent = false;
        try {
            auto uploading = _upload(*next);
            id = co_await uploading;
            sent = true;
        } catch (const DriveTargetGone& gone) {
            failure = Failure::targetGone;
            reason = gone.reason();
        } catch (const drive::AuthNeeded&) {
            failure = Failure::accessRefused;
        } catch (const drive::NetworkError&) {
            reason = l10n::tr(QStringLiteral("no internet"));
        } catch (const drive::HttpError& error) {
            reason = l10n::tr(QString::fromUtf8(error.what()));
        } catch (const std::exception& error) {
            reason = QString::fromUtf8(error.what());
        }
        const QString name = fileNameOf(next->path);
        if (sent) {
            std::error_code ignored;
            if (next->light) fs::remove(next->path, ignored);
            if (next->isEdited() && next->source && id) {
                editedIds_.insert(*next->source, *id);
                _saveIds(kEditedIds, editedIds_);
            } else if (!next->isEdited() && id) {
                originalIds_.insert(key, *id);
                _saveIds(kOriginalIds, originalIds_);
            }
            done_->add(key);
            _removeEntry(text);
            sessions_.erase(next->path.string());
            failed_.remove(pathText(next->path));
            if (next->source) failed_.remove(*next->source);
            _saveQueue();
            _saveSessions();
            lastError_.reset();
            failedRounds_ = 0;
            _notify();
            continue;
        }
        if (failure == Failure::targetGone) {
            logLine(QStringLiteral("dropped ") + name + QStringLiteral(" and its order's other uploads: ") + reason);
            _dropGroup(text, *next);
            continue;
        }
        if (failure == Failure::accessRefused && !(next->target && next->target->account())) {
            needsAccess_ = true;
            lastError_ = l10n::tr(QStringLiteral("Tap \"Allow Drive access\" to start uploading"));
            logLine(*lastError_);
            break;
        }
        if (failure == Failure::accessRefused) {
            const QString kind = *next->target->account();
            if (const auto account = accounts_.find(kind); account != accounts_.end() && account->second.forgetToken)
                account->second.forgetToken();
            lastError_ = l10n::tr(QStringLiteral("Upload of {file} failed: {error}"),
                                  {{"file", name}, {"error", l10n::tr(QStringLiteral("no access to Drive"))}});
            logLine(*lastError_);
            if (refused.contains(kind)) {
                retry = true;
                break;
            }
            refused.insert(kind);
            skipped.insert(pathText(next->path));
            _moveToEnd(text);
            continue;
        }
        lastError_ = l10n::tr(QStringLiteral("Upload of {file} failed: {error}"), {{"file", name}, {"error", reason}});
        logLine(*lastError_);
        failed_.insert(pathText(next->path));
        if (next->source) failed_.insert(*next->source);
        skipped.insert(pathText(next->path));
        _moveToEnd(text);
        _notify();
    }
    current_.reset();
    currentSource_.reset();
    pumping_ = false;
    _notify();
    if (retry) _retryLater();
}
