// One file up to Drive by a resumable upload that survives drops and restarts.
#include <QMimeDatabase>
#include <QNetworkRequest>
#include <algorithm>
#include <system_error>

#include "app/l10n/tr.h"
#include "app/mobile/photo_drive/drive_entry.h"
#include "app/mobile/photo_drive/drive_rest.h"
#include "app/mobile/photo_drive/drive_uploader.h"
#include "app/mobile/photo_drive/file_slice.h"

namespace fs = std::filesystem;
using drive::Answer;
using drive::Entry;

namespace {

// Broken attempts before the upload fails.
constexpr int kAttempts = 5;

QByteArray mimeOf(const fs::path& path) {
    const QString extension = QString::fromStdString(path.extension().string()).toLower();
    static const std::pair<const char*, const char*> kTypes[] = {
        {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".png", "image/png"},       {".tif", "image/tiff"},
        {".tiff", "image/tiff"}, {".webp", "image/webp"}, {".raf", "image/x-fuji-raf"}, {".mp4", "video/mp4"},
        {".mov", "video/quicktime"},
    };
    for (const auto& [suffix, type] : kTypes)
        if (extension == QLatin1String(suffix)) return type;
    return "application/octet-stream";
}

// The offset after what a 308 says Drive holds: the number after the Range's last "-", plus
// one; none held, unreadable, or outside the file: 0.
qint64 offsetOf(const Answer& answer, qint64 length) {
    const std::optional<QByteArray> range = answer.header("Range");
    if (!range) return 0;
    bool read = false;
    const qint64 last = range->mid(range->lastIndexOf('-') + 1).trimmed().toLongLong(&read);
    if (!read || !range->startsWith("bytes=") || last < 0 || last + 1 >= length) return 0;
    return last + 1;
}

std::optional<QString> idOf(const Answer& answer) {
    const nlohmann::json body = drive::bodyObject(answer);
    const auto id = body.find("id");
    if (id == body.end() || !id->is_string()) return std::nullopt;
    return QString::fromStdString(id->get<std::string>());
}

bool isFinal(int status) { return status == 200 || status == 201; }

}  // namespace

QCoro::Task<std::optional<QString>> DriveUploader::_upload(Entry entry) {
    const std::optional<DriveAccount> found = _accountOf(entry);
    if (!found) throw drive::AuthNeeded();
    const DriveAccount account = *found;
    if (entry.target && entry.target->account()) {
        auto relocated = _relocate(*entry.target, false);
        entry.target = co_await relocated;
    }
    std::error_code unreadable;
    const qint64 length = qint64(fs::file_size(entry.path, unreadable));
    if (unreadable) throw std::system_error(unreadable, entry.path.string());
    const QByteArray mime = mimeOf(entry.path);

    auto asked = _askKept(entry, account, length);
    const Kept kept = co_await asked;
    if (kept.done) co_return kept.id;
    if (kept.session) {
        auto sending = _send(entry, account, *kept.session, length, mime, kept.offset);
        co_return co_await sending;
    }
    auto starting = _startSession(entry, account, length, mime);
    const QUrl session = co_await starting;
    auto sending = _send(entry, account, session, length, mime, 0);
    co_return co_await sending;
}

// A session kept from an earlier attempt is asked first: Drive may hold the whole file
// already (answered just before a quit) or part of it.
QCoro::Task<DriveUploader::Kept> DriveUploader::_askKept(const Entry& entry, DriveAccount account, qint64 length) {
    const std::string sessionKey = entry.path.string();
    const auto stored = sessions_.find(sessionKey);
    if (stored == sessions_.end() || !stored->is_object() || !stored->contains("u") || !(*stored)["u"].is_string())
        co_return Kept{};
    if (!stored->contains("n") || !(*stored)["n"].is_number_integer() || (*stored)["n"].get<qint64>() != length) {
        sessions_.erase(sessionKey);
        _saveSessions();
        co_return Kept{};
    }
    const QUrl session(QString::fromStdString((*stored)["u"].get<std::string>()));
    auto asked = rest_->sendTo(account, "PUT", session,
                               {{"Content-Range", "bytes */" + QByteArray::number(length)}, {"Content-Length", "0"}});
    const Answer answer = co_await asked;
    if (isFinal(answer.status)) {
        progress_ = 1;
        _notify();
        co_return Kept{.done = true, .id = idOf(answer)};
    }
    // Expired, or another length: a new session.
    if (answer.status == 404) {
        sessions_.erase(sessionKey);
        _saveSessions();
        co_return Kept{};
    }
    if (answer.status != 308) drive::DriveRest::check(answer);
    co_return Kept{.session = session, .offset = offsetOf(answer, length)};
}

QCoro::Task<QUrl> DriveUploader::_startSession(Entry entry, DriveAccount account, qint64 length, QByteArray mime) {
    const Headers headers{{"X-Upload-Content-Type", mime}, {"X-Upload-Content-Length", QByteArray::number(length)}};
    const std::string name = entry.path.filename().string();
    std::optional<Answer> answer;
    if (entry.replace && entry.source && editedIds_.contains(*entry.source)) {
        auto patched = rest_->send(account, "PATCH",
                                   "/upload/drive/v3/files/" + editedIds_.value(*entry.source) +
                                       "?uploadType=resumable&fields=id",
                                   nlohmann::json{{"name", name}}, headers);
        answer = co_await patched;
        // The earlier copy was deleted on Drive: a new file instead.
        if (answer->status == 404) answer.reset();
    }
    for (int created = 0; !answer; ++created) {
        auto parenting = _parentFor(entry, account);
        const QString parent = co_await parenting;
        auto posted = rest_->send(account, "POST", QStringLiteral("/upload/drive/v3/files?uploadType=resumable&fields=id"),
                                  nlohmann::json{{"name", name}, {"parents", {parent.toStdString()}}}, headers);
        answer = co_await posted;
        if (answer->status != 404 || created > 0 || !entry.target || !entry.target->account()) break;
        // The order's folders may have moved: asked where they are now, and sent once more.
        const DriveTarget before = *entry.target;
        auto relocated = _relocate(before, true);
        entry.target = co_await relocated;
        if (entry.target == before) break;
        answer.reset();
    }
    drive::DriveRest::check(*answer);
    const std::optional<QByteArray> location = answer->header("Location");
    if (!location || location->isEmpty()) throw drive::HttpError("Drive gave no upload address");
    sessions_[entry.path.string()] = {{"u", location->toStdString()}, {"n", length}};
    _saveSessions();
    co_return QUrl(QString::fromUtf8(*location));
}

QCoro::Task<std::optional<QString>> DriveUploader::_send(const Entry& entry, DriveAccount account, QUrl session,
                                                         qint64 length, QByteArray mime, qint64 offset) {
    // Drive may take less than a body and say so in its 308: an attempt that moved what it
    // holds past anything it held before broke nothing and is not counted.
    int broken = 0;
    qint64 furthest = offset;
    while (broken < kAttempts) {
        auto asked = drive::DriveRest::tokenOf(account);
        const QString token = co_await asked;
        QNetworkRequest request(session);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setRawHeader("Content-Type", mime);
        request.setHeader(QNetworkRequest::ContentLengthHeader, length - offset);
        if (offset > 0)
            request.setRawHeader("Content-Range", "bytes " + QByteArray::number(offset) + '-' +
                                                      QByteArray::number(length - 1) + '/' + QByteArray::number(length));
        drive::FileSlice body(entry.path, offset, length);
        if (!body.open()) throw std::runtime_error("Cannot read " + entry.path.string());
        std::optional<Answer> answer;
        try {
            auto putting = rest_->client().send(request, "PUT", &body, rest_->limits().upload, [&, offset](qint64 sent) {
                progress_ = double(offset + sent) / double(std::max<qint64>(length, 1));
                _notify();
            });
            answer = co_await putting;
        } catch (const drive::NetworkError&) {
        } catch (const drive::TimedOut&) {
        }
        if (answer && isFinal(answer->status)) {
            progress_ = 1;
            _notify();
            co_return idOf(*answer);
        }
        const bool answeredShort = answer && answer->status == 308;
        if (answer && answer->status == 401 && account.forgetToken) account.forgetToken();
        else if (answer && answer->status != 308 && answer->status < 500) drive::DriveRest::check(*answer);

        auto querying = rest_->sendTo(account, "PUT", session,
                                      {{"Content-Range", "bytes */" + QByteArray::number(length)}, {"Content-Length", "0"}});
        const Answer status = co_await querying;
        if (isFinal(status.status)) {
            progress_ = 1;
            _notify();
            co_return idOf(status);
        }
        if (status.status != 308) drive::DriveRest::check(status);
        offset = offsetOf(status, length);
        if (!answeredShort || offset <= furthest) ++broken;
        furthest = std::max(furthest, offset);
    }
    throw drive::HttpError("Drive kept dropping the upload");
}
