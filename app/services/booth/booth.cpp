#include "app/services/booth/booth.h"

#include <QDebug>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/l10n/tr.h"
#include "app/mobile/photo_drive/drive_uploader.h"
#include "app/services/app_controller.h"
#include "app/services/settings/settings_store.h"
#include "app/support/fitted_name.h"
#include "app/support/folder_member.h"

namespace fs = std::filesystem;

namespace {

const QString kSessionsKey = QStringLiteral("booth.sessions");

// Left to run while the session's folder is linked; a failure is only logged.
QCoro::Task<> uploadPending(AppController& controller) {
    try {
        auto uploading = controller.uploadAllNow();
        co_await uploading;
    } catch (const std::exception& failure) {
        qInfo().noquote() << QStringLiteral("[booth] upload: ") + QString::fromUtf8(failure.what());
    }
}
const QString kCurrentKey = QStringLiteral("booth.current");
constexpr qsizetype kLongestLabel = 60;

QString textOf(const fs::path& path) { return QString::fromStdString(path.string()); }

// Clears `busy` when the step ends, however it ends.
class BusyScope {
public:
    explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
    ~BusyScope() { busy_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& busy_;
};

}  // namespace

Booth::Booth(AppController& controller, DriveUploader& drive, const Clock& clock, QObject* parent)
    : QObject(parent), controller_(controller), drive_(drive), clock_(clock) {}

Booth::~Booth() {
    if (sessions_.empty()) return;
    drive_.setRouteResolver(nullptr);
    drive_.setLinkFolder(nullptr);
}

const Clock& Booth::systemClock() {
    static const SystemClock clock;
    return clock;
}

std::shared_ptr<BoothSession> Booth::_current() const {
    const std::optional<fs::path>& open = controller_.library().folder();
    if (!selected_ || !open || !samePath(selected_->folder, *open)) return nullptr;
    return selected_;
}

const BoothSession* Booth::current() const { return _current().get(); }

bool Booth::active() const {
    const BoothSession* session = current();
    return session && !session->finished;
}

std::chrono::milliseconds Booth::elapsed() const {
    const BoothSession* session = current();
    if (!session) return std::chrono::milliseconds(0);
    const QDateTime end = session->finished.value_or(clock_.now());
    return std::chrono::milliseconds(session->started.msecsTo(end));
}

int Booth::shots() const {
    const BoothSession* session = current();
    return session ? session->shots : 0;
}

std::vector<BoothSession> Booth::recent() const {
    std::vector<BoothSession> copies;
    for (const auto& session : sessions_) copies.push_back(*session);
    return copies;
}

int Booth::_photoCount() const { return int(controller_.library().photos().size()); }

QCoro::Task<> Booth::load() { return load(SettingsStore::instance()); }

QCoro::Task<> Booth::load(SettingsStore& store) {
    store_ = &store;
    sessions_.clear();
    selected_.reset();
    const QDateTime now = clock_.now();
    for (const nlohmann::json& element : store.getJsonList(kSessionsKey).value_or(std::vector<nlohmann::json>{})) {
        // One damaged element costs only itself: the next save would otherwise drop every
        // session after it.
        if (std::optional<BoothSession> session = BoothSession::fromJson(element, now))
            sessions_.push_back(std::make_shared<BoothSession>(std::move(*session)));
        if (sessions_.size() == kMaxSessions) break;
    }
    if (const std::optional<QString> folder = store.getString(kCurrentKey)) {
        const auto match = std::find_if(sessions_.begin(), sessions_.end(),
                                        [&](const auto& session) { return textOf(session->folder) == *folder; });
        if (match != sessions_.end()) selected_ = *match;
    }
    connect(&controller_.library(), &Library::changed, this, &Booth::_onLibraryChanged, Qt::UniqueConnection);
    if (!sessions_.empty()) _installHooks();
    lastCurrent_ = _current();
    emit changed();
    co_return;
}

QCoro::Task<BoothSession> Booth::start(QString label, bool linkDrive, std::optional<QString> orderId) {
    if (busy_) throw std::runtime_error(l10n::tr("A session is already starting").toStdString());
    // 1.
    error_.reset();
    std::exception_ptr failure;
    std::shared_ptr<BoothSession> session;
    {
        const BusyScope busy(busy_);
        emit changed();
        try {
            // 2.
            const QDateTime now = clock_.now();
            const fs::path root = _sessionRoot();
            const QString name = uniqueName(sessionName(now, label), [&](const QString& candidate) {
                std::error_code unknown;
                return fs::exists(root / candidate.toStdString(), unknown);
            });
            // 3.
            session = std::make_shared<BoothSession>(
                BoothSession{.name = name, .orderId = orderId, .started = now, .folder = root / name.toStdString()});
            fs::create_directories(session->folder);
            // 4.
            _add(*session);
            session = selected_;
            // 5.
            auto opening = controller_.openFolder(session->folder);
            co_await opening;
            // 6.
            if (linkDrive) {
                auto linking = _linkDrive(session);
                co_await linking;
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // 7.
    _noteCurrent();
    emit changed();
    if (failure) std::rethrow_exception(failure);
    // QCoro moves whatever it is given from: a copy of the session, never the session.
    BoothSession started = *session;
    co_return started;
}

std::optional<BoothSession> Booth::unfinishedOf(const QString& orderId) const {
    const auto match = std::find_if(sessions_.begin(), sessions_.end(), [&](const auto& session) {
        std::error_code unknown;
        return !session->finished && session->orderId == orderId && fs::is_directory(session->folder, unknown);
    });
    if (match == sessions_.end()) return std::nullopt;
    return **match;
}

QCoro::Task<> Booth::resume(BoothSession wanted) {
    const auto match = std::find_if(sessions_.begin(), sessions_.end(),
                                    [&](const auto& session) { return samePath(session->folder, wanted.folder); });
    std::shared_ptr<BoothSession> session =
        match != sessions_.end() ? *match : std::make_shared<BoothSession>(std::move(wanted));
    if (match != sessions_.end()) sessions_.erase(match);
    sessions_.insert(sessions_.begin(), session);
    if (sessions_.size() > kMaxSessions) sessions_.resize(kMaxSessions);
    selected_ = session;
    _save();
    fs::create_directories(session->folder);
    auto opening = controller_.openFolder(session->folder);
    co_await opening;
    _noteCurrent();
    emit changed();
}

void Booth::close() {
    if (const BoothSession* session = current()) close(session->folder);
}

void Booth::close(const fs::path& folder) {
    const auto match = std::find_if(sessions_.begin(), sessions_.end(),
                                    [&](const auto& session) { return samePath(session->folder, folder); });
    if (match == sessions_.end() || (*match)->finished) return;
    const std::shared_ptr<BoothSession> session = *match;
    session->finished = clock_.now();
    // Another session's photos are open otherwise; this one's count is the one it last had.
    if (session == _current()) session->shots = _photoCount();
    _save();
    emit changed();
}

QCoro::Task<std::optional<QString>> Booth::finish() {
    // 1.
    const std::shared_ptr<BoothSession> session = _current();
    if (!session) co_return std::nullopt;
    // 2.
    error_.reset();
    if (!session->finished) session->finished = clock_.now();
    session->shots = _photoCount();
    std::optional<QString> link;
    {
        const BusyScope busy(busy_);
        _save();
        emit changed();
        // 3.
        if (!_driveReady()) {
            busy_ = false;
            emit changed();
            co_return std::nullopt;
        }
        // 4.
        uploadPending(controller_);
        // 5.
        auto linking = _linkDrive(session);
        co_await linking;
        if (session->driveFolderId) {
            // 6.
            try {
                auto sharing = drive_.setLinkSharing(*session->driveFolderId, true);
                co_await sharing;
                session->shareLink = drive_.folderLink(*session->driveFolderId);
                _save();
                link = session->shareLink;
            } catch (const std::exception& failure) {
                // 8.
                error_ = l10n::tr("Could not share \"{name}\" on Drive: {error}",
                                  {{"name", session->name}, {"error", QString::fromUtf8(failure.what())}});
            }
        }
    }
    // 7.
    emit changed();
    co_return link;
}

void Booth::shotArrived(const fs::path& path) {
    const std::shared_ptr<BoothSession> session = _current();
    if (!session || !samePath(path.parent_path(), session->folder)) return;
    session->shots = _photoCount();
    _save();
    emit changed();
}

QString Booth::sessionName(const QDateTime& time, const QString& label) {
    const QString stamp = time.toString(QStringLiteral("yyyy-MM-dd HH.mm"));
    const QString cleaned = safeName(label);
    if (cleaned.isEmpty()) return stamp;
    // Sixty code points of emoji are four times as many bytes: the label gives way, and
    // leaves room for the number that tells a same-named session apart.
    QString name = fitted_name::fit(stamp + QStringLiteral(" \u2013 ") + cleaned, fitted_name::kNumberRoom);
    while (name.back().isSpace()) name.chop(1);
    return name;
}

QString Booth::safeName(const QString& text) {
    QString cleaned;
    cleaned.reserve(text.size());
    // 1. and 2.
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 32 || unit == 127 || QStringView(u"\\/:*?\"<>|").contains(c))
            cleaned += QLatin1Char(' ');
        else if (unit == u'\'')
            cleaned += QChar(0x2019);
        else
            cleaned += c;
    }
    // 3.
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    cleaned.replace(spaces, QStringLiteral(" "));
    // 4.
    qsizetype first = 0;
    qsizetype end = cleaned.size();
    const auto trimmed = [](QChar c) { return c.isSpace() || c == QLatin1Char('.'); };
    while (first < end && trimmed(cleaned[first])) ++first;
    while (end > first && trimmed(cleaned[end - 1])) --end;
    cleaned = cleaned.mid(first, end - first);
    // 5. Counted in code points: a surrogate pair is one.
    const QList<uint> points = cleaned.toUcs4();
    if (points.size() > kLongestLabel) {
        const std::u32string kept(points.begin(), points.begin() + kLongestLabel);
        cleaned = QString::fromUcs4(kept.data(), qsizetype(kept.size()));
        while (!cleaned.isEmpty() && cleaned.back().isSpace()) cleaned.chop(1);
    }
    return cleaned;
}

QString Booth::uniqueName(const QString& base, const std::function<bool(const QString&)>& exists) {
    if (!exists(base)) return base;
    for (int number = 2;; ++number) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(base).arg(number);
        if (!exists(candidate)) return candidate;
    }
}

fs::path Booth::_sessionRoot() const {
    const std::optional<fs::path>& open = controller_.library().folder();
    const fs::path folder = open ? *open : AppController::defaultFolder();
    const bool isSession = std::any_of(sessions_.begin(), sessions_.end(),
                                       [&](const auto& session) { return samePath(session->folder, folder); });
    return isSession ? folder.parent_path() : folder;
}

void Booth::_add(BoothSession session) {
    selected_ = std::make_shared<BoothSession>(std::move(session));
    sessions_.insert(sessions_.begin(), selected_);
    if (sessions_.size() > kMaxSessions) sessions_.resize(kMaxSessions);
    _installHooks();
    _save();
}

void Booth::_installHooks() {
    drive_.setRouteResolver([this](const fs::path& file) -> std::optional<DriveTarget> { return _target(file); });
    drive_.setLinkFolder([this](const QString& name, const QString& folderId) { _linkByName(name, folderId); });
}

DriveTarget Booth::_target(const fs::path& path) const {
    for (const auto& session : sessions_)
        if (samePath(path.parent_path(), session->folder))
            return DriveTarget({.id = session->driveFolderId, .name = session->name});
    if (const std::optional<DriveFolder>& active = drive_.activeFolder())
        return DriveTarget({.id = active->id, .name = active->name});
    return DriveTarget();
}

void Booth::_linkByName(const QString& name, const QString& folderId) {
    const auto match = std::find_if(sessions_.begin(), sessions_.end(), [&](const auto& session) {
        return session->name == name && !session->driveFolderId;
    });
    if (match == sessions_.end()) return;
    (*match)->driveFolderId = folderId;
    _save();
    emit changed();
}

bool Booth::_driveReady() const { return drive_.email().has_value() && !drive_.needsAccess(); }

QCoro::Task<> Booth::_linkDrive(std::shared_ptr<BoothSession> session) {
    if (!_driveReady()) co_return;
    try {
        // 1.
        if (!session->driveFolderId) {
            auto creating = drive_.createFolder(session->name);
            const DriveFolder folder = co_await creating;
            session->driveFolderId = folder.id;
            _save();
        }
        // 2.
        if (session == _current())
            drive_.setActiveFolder(DriveFolder{*session->driveFolderId, session->name, session->started});
    } catch (const std::exception& failure) {
        // 3. The uploader links the folder by name later, when it makes it for a shot.
        error_ = l10n::tr("Could not create \"{name}\" on Drive yet: {error}",
                          {{"name", session->name}, {"error", QString::fromUtf8(failure.what())}});
    }
}

void Booth::_noteCurrent() { lastCurrent_ = _current(); }

void Booth::_onLibraryChanged() {
    const std::shared_ptr<BoothSession> session = _current();
    const bool moved = session != lastCurrent_;
    lastCurrent_ = session;
    if (session && session->shots != _photoCount()) {
        session->shots = _photoCount();
        _save();
        emit changed();
    } else if (moved) {
        emit changed();
    }
}

void Booth::_save() {
    if (!store_) return;
    std::vector<nlohmann::json> list;
    for (const auto& session : sessions_) list.push_back(session->toJson());
    store_->setJsonList(kSessionsKey, list, SettingsStore::Write::atOnce);
    if (selected_)
        store_->setString(kCurrentKey, textOf(selected_->folder), SettingsStore::Write::atOnce);
    else
        store_->remove(kCurrentKey, SettingsStore::Write::atOnce);
}
