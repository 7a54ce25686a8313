// The uploader's settings, its queue and the state of each photo.
#include "app/mobile/photo_drive/drive_uploader.h"

#include <QDebug>
#include <algorithm>

#include "app/l10n/tr.h"
#include "app/mobile/photo_drive/desktop_google_auth.h"
#include "app/mobile/photo_drive/drive_done_record.h"
#include "app/mobile/photo_drive/drive_entry.h"
#include "app/mobile/photo_drive/drive_rest.h"
#include "app/services/output/light_copy.h"
#include "app/services/settings/settings_store.h"
#include "app/support/clock.h"
#include "app/support/name_hash.h"
#include "app/support/secret_store.h"

namespace fs = std::filesystem;
using drive::Entry;

namespace {

const QString kQueue = QStringLiteral("drive.queue");
// Where an earlier version kept the keys of what went up.
const QString kDone = QStringLiteral("drive.done");
const QString kAuto = QStringLiteral("drive.auto");
const QString kWhat = QStringLiteral("drive.what");
const QString kSessions = QStringLiteral("drive.sessions");

QString fileNameOf(const fs::path& path) { return QString::fromStdString(path.filename().string()); }
QString pathText(const fs::path& path) { return QString::fromStdString(path.string()); }

QHash<QString, QString> textsOf(const std::optional<nlohmann::json>& object) {
    QHash<QString, QString> texts;
    if (!object) return texts;
    for (const auto& [key, value] : object->items())
        if (value.is_string()) texts.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    return texts;
}

DriveUploadWhat whatOf(const std::optional<QString>& name) {
    if (name == QLatin1String("edited")) return DriveUploadWhat::edited;
    if (name == QLatin1String("both")) return DriveUploadWhat::both;
    return DriveUploadWhat::originals;
}

// The stored name, as whatOf reads it.
QString nameOf(DriveUploadWhat what) {
    switch (what) {
    case DriveUploadWhat::originals: return QStringLiteral("originals");
    case DriveUploadWhat::edited: return QStringLiteral("edited");
    case DriveUploadWhat::both: return QStringLiteral("both");
    }
    return {};
}

}  // namespace

QString labelOf(DriveUploadWhat what) {
    switch (what) {
    case DriveUploadWhat::originals: return l10n::tr(QStringLiteral("Original shots"));
    case DriveUploadWhat::edited: return l10n::tr(QStringLiteral("Edited copies"));
    case DriveUploadWhat::both: return l10n::tr(QStringLiteral("Both"));
    }
    return {};
}

nlohmann::ordered_json DriveFolder::toJson() const {
    nlohmann::ordered_json json = {{"id", id.toStdString()}, {"name", name.toStdString()}, {"createdTime", nullptr}};
    if (createdTime) json["createdTime"] = createdTime->toString(Qt::ISODateWithMs).toStdString();
    return json;
}

std::optional<DriveFolder> DriveFolder::fromJson(const nlohmann::json& json) {
    if (!json.is_object() || !json.contains("id") || !json["id"].is_string() || !json.contains("name") ||
        !json["name"].is_string())
        return std::nullopt;
    DriveFolder folder{QString::fromStdString(json["id"].get<std::string>()),
                       QString::fromStdString(json["name"].get<std::string>()), std::nullopt};
    if (const auto time = json.find("createdTime"); time != json.end() && time->is_string()) {
        const QDateTime parsed = QDateTime::fromString(QString::fromStdString(time->get<std::string>()), Qt::ISODateWithMs);
        if (parsed.isValid()) folder.createdTime = parsed;
    }
    return folder;
}

DriveUploader::DriveUploader(QObject* parent) : DriveUploader(defaultOptions(), parent) {}

DriveUploader::DriveUploader(Options options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      rest_(std::make_unique<drive::DriveRest>(this, options_.endpoints, options_.limits)),
      retry_(options_.makeTimer ? options_.makeTimer() : std::make_unique<TimerScheduler>()),
      done_(std::make_unique<DriveDoneRecord>(DriveDoneRecord::besideSettings(_settings().file()))) {
    if (!options_.secrets) {
        keyring_ = std::make_unique<Keyring>();
        options_.secrets = keyring_.get();
    }
    if (!options_.clock) {
        clock_ = std::make_unique<SystemClock>();
        options_.clock = clock_.get();
    }
}

DriveUploader::~DriveUploader() = default;

DriveUploader::Options DriveUploader::defaultOptions() {
    Options options;
    options.clientId = QStringLiteral(ORVELA_GOOGLE_CLIENT_ID);
    options.clientSecret = QStringLiteral(ORVELA_GOOGLE_CLIENT_SECRET);
    return options;
}

SettingsStore& DriveUploader::_settings() const {
    return options_.settings ? *options_.settings : SettingsStore::instance();
}

DesktopGoogleAuth& DriveUploader::_auth() {
    if (!auth_) {
        DesktopGoogleAuth::Options auth;
        auth.endpoints = options_.endpoints;
        auth.limits = options_.limits;
        auth.clientId = options_.clientId;
        auth.clientSecret = options_.clientSecret;
        auth.settings = &_settings();
        auth.secrets = options_.secrets;
        auth.clock = options_.clock;
        auth.openBrowser = options_.openBrowser;
        auth_ = std::make_unique<DesktopGoogleAuth>(std::move(auth), this);
    }
    return *auth_;
}

DriveAccount DriveUploader::_ownAccount() {
    return DriveAccount{[this] { return _auth().accessToken(); }, [this] { _auth().forgetAccessToken(); }, {}};
}

std::optional<DriveAccount> DriveUploader::_accountOf(const Entry& entry) {
    if (!entry.target || !entry.target->account()) return _ownAccount();
    const auto found = accounts_.find(*entry.target->account());
    if (found == accounts_.end()) return std::nullopt;
    return found->second;
}

bool DriveUploader::remembered() const { return auth_ && auth_->remembered(); }

bool DriveUploader::signInAvailable() const { return !options_.clientId.isEmpty(); }

QCoro::Task<> DriveUploader::load() {
    SettingsStore& settings = _settings();
    autoUpload_ = settings.getBool(kAuto).value_or(false);
    what_ = whatOf(settings.getString(kWhat));
    queue_ = settings.getStringList(kQueue).value_or(QStringList());
    done_->load();
    // Carried over once, so nothing that went up before goes again; the old list leaves the
    // settings only when the record holds it.
    if (const std::optional<QStringList> carried = settings.getStringList(kDone);
        carried && done_->carryOver(*carried))
        settings.remove(kDone);
    editedIds_ = textsOf(settings.getJsonObject(QString::fromLatin1(kEditedIds)));
    originalIds_ = textsOf(settings.getJsonObject(QString::fromLatin1(kOriginalIds)));
    folderIds_ = textsOf(settings.getJsonObject(QString::fromLatin1(kFolderIds)));
    const std::optional<nlohmann::json> active = settings.getJsonObject(QString::fromLatin1(kActiveFolder));
    activeFolder_ = active ? DriveFolder::fromJson(*active) : std::nullopt;
    sessions_ = settings.getJsonObject(kSessions).value_or(nlohmann::json::object());
    _queueChanged();
    _notify();

    if (signInAvailable()) {
        try {
            auto restoring = _auth().restore();
            if (co_await restoring) {
                email_ = _auth().email();
                needsAccess_ = !_auth().hasDriveScope();
            }
        } catch (const std::exception& error) {
            lastError_ = l10n::tr(QStringLiteral("Google sign-in: {error}"), {{"error", QString::fromUtf8(error.what())}});
            qInfo().noquote() << QStringLiteral("[drive] ") + *lastError_;
        }
        _notify();
    }
    _startPump();
}

void DriveUploader::setAutoUpload(bool on) {
    autoUpload_ = on;
    _settings().setBool(kAuto, on);
    _notify();
}

void DriveUploader::setWhat(DriveUploadWhat what) {
    what_ = what;
    _settings().setString(kWhat, nameOf(what));
    // The photos' states read `what`.
    _notify();
}

QCoro::Task<> DriveUploader::signIn() {
    auto signingIn = _auth().signIn();
    co_await signingIn;
    email_ = _auth().email();
    needsAccess_ = !_auth().hasDriveScope();
    lastError_.reset();
    _notify();
    _startPump();
}

QCoro::Task<> DriveUploader::signOut() {
    auto signingOut = _auth().signOut();
    co_await signingOut;
    email_.reset();
    needsAccess_ = false;
    _notify();
}

// --- queueing

void DriveUploader::shotArrived(const fs::path& path) {
    if (!autoUpload_ || what_ == DriveUploadWhat::edited) return;
    enqueue(path);
}

std::optional<DriveTarget> DriveUploader::_resolve(const fs::path& file) const {
    const fs::path folder = file.parent_path().lexically_normal();
    for (const auto& [routed, target] : routes_)
        if (routed.lexically_normal() == folder) return target;
    if (routeResolver_) return routeResolver_(file);
    return std::nullopt;
}

QCoro::Task<> DriveUploader::enqueue(fs::path path) {
    if (isUploaded(path) || _queuedOriginals().contains(pathText(path)) || lightPending_.count(path)) co_return;
    Entry entry{.path = path};
    if (_routed()) {
        entry.target = _resolve(path);
        if (!entry.target) co_return;
        if (entry.target->previews() && entry.target->account()) {
            auto light = _lightFirst(std::move(entry), false);
            co_await light;
            co_return;
        }
    }
    _append(entry);
}

QCoro::Task<> DriveUploader::enqueueEdited(fs::path path, QString key, fs::path photoPath, bool replace, bool force) {
    if (!force) {
        if (isEditUploaded(key)) co_return;
        for (const QString& text : queue_)
            if (const auto queued = Entry::parse(text); queued && queued->key == key) co_return;
    }
    Entry entry{.path = path, .key = key, .source = fileNameOf(photoPath), .replace = replace};
    if (_routed()) {
        entry.target = _resolve(photoPath);
        if (!entry.target) co_return;
        if (entry.target->previews() && entry.target->account() && !lightPending_.count(path)) {
            auto light = _lightFirst(std::move(entry), true);
            co_await light;
            co_return;
        }
    }
    _append(entry);
}

QCoro::Task<> DriveUploader::editedSaved(fs::path path, QString key, fs::path photoPath, bool replace, bool force) {
    if (!autoUpload_ || what_ == DriveUploadWhat::originals) co_return;
    auto queued = enqueueEdited(std::move(path), std::move(key), std::move(photoPath), replace, force);
    co_await queued;
}

void DriveUploader::_append(const Entry& entry) {
    queue_.append(entry.text());
    _queueChanged();
    _saveQueue();
    _notify();
    _startPump();
}

// The full-size entry is saved first, so a quit while the copy is made loses no upload; it
// waits (not sendable while its path is pending) and the light entry goes ahead of it.
QCoro::Task<> DriveUploader::_lightFirst(Entry full, bool edited) {
    const fs::path source = full.path;
    const QString fullText = full.text();
    lightPending_.insert(source);
    _append(full);
    const fs::path destination = LightCopy::destFor(source, edited);
    const auto queuedAlready = [&] {
        return std::any_of(queue_.begin(), queue_.end(), [&](const QString& text) {
            const auto entry = Entry::parse(text);
            return entry && entry->path == destination;
        });
    };
    // Made again, the copy would replace one that waits for its upload.
    if (!lightMaking_.count(destination) && !queuedAlready()) {
        lightMaking_.insert(destination);
        auto making = LightCopy::make(source, destination);
        const std::optional<fs::path> made = co_await making;
        lightMaking_.erase(destination);
        if (!made)
            qInfo().noquote() << QStringLiteral("[drive] small copy of ") + fileNameOf(source) +
                                     QStringLiteral(": it could not be made; the full file goes alone");
        else if (!queuedAlready()) {
            Entry light{.path = *made, .light = true, .target = full.target};
            const qsizetype at = queue_.indexOf(_follow(fullText));
            queue_.insert(at < 0 ? queue_.size() : at, light.text());
            _queueChanged();
            _saveQueue();
        }
    }
    lightPending_.erase(source);
    _notify();
    _startPump();
}

void DriveUploader::_queueChanged() { queuedValid_ = false; }

const QSet<QString>& DriveUploader::_queuedOriginals() const {
    if (!queuedValid_) {
        queuedOriginals_.clear();
        queuedSources_.clear();
        for (const QString& text : queue_) {
            const auto entry = Entry::parse(text);
            if (!entry || entry->light) continue;
            if (entry->isEdited()) {
                if (entry->source) queuedSources_.insert(*entry->source);
            } else {
                queuedOriginals_.insert(pathText(entry->path));
            }
        }
        queuedValid_ = true;
    }
    return queuedOriginals_;
}

const QSet<QString>& DriveUploader::_queuedSources() const {
    _queuedOriginals();
    return queuedSources_;
}

// The queue and the sessions are what the next start resumes from: a crash must not lose them.
void DriveUploader::_saveQueue() { _settings().setStringList(kQueue, queue_, SettingsStore::Write::atOnce); }

void DriveUploader::_saveIds(const char* key, const QHash<QString, QString>& ids) {
    nlohmann::json object = nlohmann::json::object();
    for (auto it = ids.begin(); it != ids.end(); ++it) object[it.key().toStdString()] = it.value().toStdString();
    _settings().setJsonObject(QString::fromLatin1(key), object);
}

void DriveUploader::_saveSessions() { _settings().setJsonObject(kSessions, sessions_, SettingsStore::Write::atOnce); }

// --- states

// Keys stored before keys carried the folder end at the size or the edit's hash.
bool DriveUploader::_isDone(const QString& key) const {
    const QSet<QString>& done = done_->keys();
    return done.contains(key) || done.contains(key.left(key.lastIndexOf('|')));
}

const QSet<QString>& DriveUploader::doneKeys() const { return done_->keys(); }

bool DriveUploader::isUploaded(const fs::path& path) const { return _isDone(photoKey(path)); }

bool DriveUploader::isEditUploaded(const QString& key) const { return _isDone(key); }

bool DriveUploader::hasEditedCopy(const fs::path& path) const { return editedIds_.contains(fileNameOf(path)); }

UploadState DriveUploader::stateOf(const fs::path& path) const {
    const QString name = fileNameOf(path);
    if (current_ == path || currentSource_ == name) return UploadState::uploading;
    if (_queuedOriginals().contains(pathText(path)) || _queuedSources().contains(name))
        return failed_.contains(pathText(path)) || failed_.contains(name) ? UploadState::failed : UploadState::waiting;
    if ((what_ == DriveUploadWhat::edited && hasEditedCopy(path)) || isUploaded(path)) return UploadState::done;
    return UploadState::none;
}

UploadState DriveUploader::editedStateOf(const fs::path& photoPath, const QString& key) const {
    const QString name = fileNameOf(photoPath);
    if (current_ && currentSource_ == name) return UploadState::uploading;
    if (_queuedSources().contains(name)) return failed_.contains(name) ? UploadState::failed : UploadState::waiting;
    if (isEditUploaded(key)) return UploadState::done;
    return UploadState::none;
}

QString DriveUploader::photoKey(const fs::path& path) {
    std::error_code missing;
    const auto size = fs::file_size(path, missing);
    return fileNameOf(path) + '|' + QString::number(missing ? 0 : size) + '|' +
           name_hash::folderTag(path.parent_path());
}

QString DriveUploader::editedKey(const fs::path& photoPath, const std::string& adjustmentsJson) {
    const std::uint32_t hash =
        name_hash::fnv1a32(QByteArrayView(adjustmentsJson.data(), qsizetype(adjustmentsJson.size())));
    return QStringLiteral("e:") + fileNameOf(photoPath) + '|' + QString::number(hash, 16) + '|' +
           name_hash::folderTag(photoPath.parent_path());
}

bool DriveUploader::isVideo(const fs::path& path) {
    const QString extension = QString::fromStdString(path.extension().string()).toLower();
    return extension == QLatin1String(".mp4") || extension == QLatin1String(".mov");
}

// --- routes and accounts

void DriveUploader::setRoute(const fs::path& folder, DriveTarget target) { routes_[folder] = std::move(target); }

void DriveUploader::removeRoute(const fs::path& folder) { routes_.erase(folder); }

void DriveUploader::setAccount(const QString& kind, DriveAccount account) {
    accounts_[kind] = std::move(account);
    _startPump();
}

void DriveUploader::removeAccount(const QString& kind) { accounts_.erase(kind); }
