#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QUrl>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <set>
#include <string>
#include <vector>

#include "app/mobile/photo_drive/drive_account.h"
#include "app/mobile/photo_drive/drive_endpoints.h"
#include "app/mobile/photo_drive/drive_target.h"
#include "app/support/single_shot_scheduler.h"

class Clock;
class SettingsStore;
class SecretStore;
class DesktopGoogleAuth;
class DriveDoneRecord;
class QNetworkAccessManager;
namespace drive {
class Entry;
class DriveRest;
}  // namespace drive

// The Drive state of one photo or of its edited copy.
enum class UploadState { none, waiting, uploading, done, failed };

// What automatic upload sends.
enum class DriveUploadWhat { originals, edited, both };
// "Original shots", "Edited copies", "Both", translated.
QString labelOf(DriveUploadWhat what);

// A Drive folder the user works in.
struct DriveFolder {
    QString id;
    QString name;
    std::optional<QDateTime> createdTime;

    nlohmann::ordered_json toJson() const;
    // None unless an object with a text "id" and "name"; an unreadable time reads as none.
    static std::optional<DriveFolder> fromJson(const nlohmann::json& json);
    friend bool operator==(const DriveFolder&, const DriveFolder&) = default;
};

// A sharing permission of a Drive file.
struct DrivePermission {
    QString id;
    QString type;
    QString role;
    std::optional<QString> emailAddress;
    std::optional<QString> displayName;
};

// The lasting queue of files that go up to Google Drive, one at a time: shots, edited copies,
// videos and the small copies of an order page. The queue lives in the settings store and
// what went up in a record beside it, so a restart carries on where the last run stopped and
// nothing goes up twice; an interrupted file resumes where Drive stopped receiving it. Each
// file goes with the studio's own signed-in account or with one borrowed for a kiosk order or
// an event.
// UI thread only.
class DriveUploader : public QObject {
    Q_OBJECT
public:
    using TimerFactory = std::function<std::unique_ptr<SingleShotScheduler>()>;
    // The target of a file that no route covers.
    using RouteResolver = std::function<std::optional<DriveTarget>(const std::filesystem::path& file)>;
    // Told the Drive folder made for a booth session of that name.
    using LinkFolder = std::function<void(const QString& sessionName, const QString& folderId)>;

    struct Options {
        DriveEndpoints endpoints;
        DriveTimeLimits limits;
        // The desktop OAuth client; desktop sign-in is off while the id is empty.
        QString clientId;
        QString clientSecret;
        // The program's store when null.
        SettingsStore* settings = nullptr;
        // The keyring when null.
        SecretStore* secrets = nullptr;
        // Opens the sign-in page; the default browser when empty.
        std::function<void(const QUrl&)> openBrowser;
        // The retry timer; a Qt timer when empty.
        TimerFactory makeTimer;
        // The system clock when null.
        const Clock* clock = nullptr;
    };

    // With Google's addresses, the build's OAuth client and the program's settings.
    explicit DriveUploader(QObject* parent = nullptr);
    explicit DriveUploader(Options options, QObject* parent = nullptr);
    ~DriveUploader() override;

    // The build's desktop OAuth client (empty unless the build was given one).
    static Options defaultOptions();

    // Reads the settings, restores the own account's sign-in and starts sending.
    QCoro::Task<> load();

    // A new shot the quality filter let through: queued when automatic upload takes originals.
    void shotArrived(const std::filesystem::path& path);
    // Queues an original or a video; nothing when it went up already or is queued.
    QCoro::Task<> enqueue(std::filesystem::path path);
    // Queues the edited copy `path` of the photo `photoPath` under `key`; without `force`
    // nothing when the key went up already or is queued. `replace` sends it as a new version
    // of the photo's previous edited copy.
    QCoro::Task<> enqueueEdited(std::filesystem::path path, QString key, std::filesystem::path photoPath,
                                bool replace = false, bool force = false);
    // The export service's hook: enqueueEdited when automatic upload takes edited copies.
    QCoro::Task<> editedSaved(std::filesystem::path path, QString key, std::filesystem::path photoPath,
                              bool replace = false, bool force = false);

    UploadState stateOf(const std::filesystem::path& path) const;
    UploadState editedStateOf(const std::filesystem::path& photoPath, const QString& key) const;
    bool isUploaded(const std::filesystem::path& path) const;
    bool isEditUploaded(const QString& key) const;
    bool hasEditedCopy(const std::filesystem::path& path) const;

    // The key of a file: its name, "|", its size in bytes (0 when missing), "|", the tag of
    // its folder.
    static QString photoKey(const std::filesystem::path& path);
    // The key of a photo's edited copy: "e:", the photo's file name, "|", FNV-1a 32 of the
    // edit's JSON text in lower-case hexadecimal, "|", the tag of the photo's folder.
    static QString editedKey(const std::filesystem::path& photoPath, const std::string& adjustmentsJson);
    // ".mp4" or ".mov", any case.
    static bool isVideo(const std::filesystem::path& path);

    bool autoUpload() const { return autoUpload_; }
    DriveUploadWhat what() const { return what_; }
    // Stored ("drive.auto", "drive.what") and notified; each applies to what arrives from now on.
    void setAutoUpload(bool on);
    void setWhat(DriveUploadWhat what);
    const QSet<QString>& doneKeys() const;
    // The queue's entries as stored.
    const QStringList& queue() const { return queue_; }

    // The signed-in own account; nothing of the own account is sent without it.
    const std::optional<QString>& email() const { return email_; }
    // The own account lacks Drive access or was refused.
    bool needsAccess() const { return needsAccess_; }
    // The own account's token is kept in the keyring (false: for this run only).
    bool remembered() const;
    // Desktop sign-in is in this build.
    bool signInAvailable() const;
    const std::optional<std::filesystem::path>& current() const { return current_; }
    const std::optional<QString>& currentSource() const { return currentSource_; }
    // 0 to 1 for the file being sent.
    double progress() const { return progress_; }
    const std::optional<QString>& lastError() const { return lastError_; }

    // Files of `folder` go to `target`.
    void setRoute(const std::filesystem::path& folder, DriveTarget target);
    void removeRoute(const std::filesystem::path& folder);
    const std::map<std::filesystem::path, DriveTarget>& routes() const { return routes_; }
    // A borrowed account by its kind ("kiosk").
    void setAccount(const QString& kind, DriveAccount account);
    void removeAccount(const QString& kind);
    void setRouteResolver(RouteResolver resolver) { routeResolver_ = std::move(resolver); }
    void setLinkFolder(LinkFolder link) { linkFolder_ = std::move(link); }

    // Signs the own account in through the browser; throws with the reason shown.
    QCoro::Task<> signIn();
    // Revokes the own account's access here and forgets it.
    QCoro::Task<> signOut();

    // A folder under the own account's root, for a booth session.
    QCoro::Task<DriveFolder> createFolder(QString name);
    const std::optional<DriveFolder>& activeFolder() const { return activeFolder_; }
    void setActiveFolder(std::optional<DriveFolder> folder);
    QString folderLink(const QString& id) const;
    QCoro::Task<std::vector<DrivePermission>> permissions(QString fileId);
    QCoro::Task<> setLinkSharing(QString fileId, bool on);
    QCoro::Task<> removePermission(QString fileId, QString permissionId);
    QCoro::Task<QString> rootFolderId();

signals:
    void changed();

private:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // Settings keys of the id tables, JSON objects of texts.
    static constexpr const char* kEditedIds = "drive.editedIds";
    static constexpr const char* kOriginalIds = "drive.originalIds";
    static constexpr const char* kFolderIds = "drive.folderId";
    static constexpr const char* kActiveFolder = "drive.activeFolder";

    SettingsStore& _settings() const;
    DesktopGoogleAuth& _auth();
    DriveAccount _ownAccount();
    // The account an entry goes with, or none when it is not in `accounts`.
    std::optional<DriveAccount> _accountOf(const drive::Entry& entry);
    void _notify() { emit changed(); }

    // Queueing (drive_uploader.cpp).
    bool _routed() const { return !routes_.empty() || routeResolver_; }
    std::optional<DriveTarget> _resolve(const std::filesystem::path& file) const;
    void _append(const drive::Entry& entry);
    QCoro::Task<> _lightFirst(drive::Entry full, bool edited);
    bool _isDone(const QString& key) const;
    void _queueChanged();
    void _saveQueue();
    void _saveIds(const char* key, const QHash<QString, QString>& ids);
    void _saveSessions();
    const QSet<QString>& _queuedOriginals() const;
    const QSet<QString>& _queuedSources() const;

    // The pump (drive_uploader_pump.cpp).
    void _startPump();
    QCoro::Task<> _pump();
    void _retryLater();
    bool _canSend(const drive::Entry& entry) const;
    // The entry's text now, after relocations rewrote it; each record followed is consumed.
    QString _follow(QString text);
    void _removeEntry(const QString& text);
    void _moveToEnd(const QString& text);
    void _dropGroup(const QString& text, const drive::Entry& entry);

    // One file up to Drive (drive_uploader_upload.cpp): the new file's id, or none.
    QCoro::Task<std::optional<QString>> _upload(drive::Entry entry);
    // Where a session kept from an earlier attempt stands: done (with the file's id), to go
    // on at an offset, or none to go on with.
    struct Kept {
        bool done = false;
        std::optional<QString> id{};
        std::optional<QUrl> session{};
        qint64 offset = 0;
    };
    QCoro::Task<Kept> _askKept(const drive::Entry& entry, DriveAccount account, qint64 length);
    QCoro::Task<QUrl> _startSession(drive::Entry entry, DriveAccount account, qint64 length, QByteArray mime);
    QCoro::Task<std::optional<QString>> _send(const drive::Entry& entry, DriveAccount account, QUrl session,
                                              qint64 length, QByteArray mime, qint64 offset);

    // Folders (drive_uploader_folders.cpp).
    QCoro::Task<QString> _parentFor(drive::Entry entry, DriveAccount account);
    QCoro::Task<QString> _findOrMake(QString name, std::optional<QString> parent, DriveAccount account);
    QCoro::Task<std::optional<QString>> _search(QString name, std::optional<QString> parent, DriveAccount account);
    QCoro::Task<bool> _exists(QString id, DriveAccount account);
    QCoro::Task<DriveTarget> _relocate(DriveTarget target, bool missing);
    void _saveFolderIds();

    Options options_;
    std::unique_ptr<SecretStore> keyring_;  // when the options name no store
    std::unique_ptr<Clock> clock_;          // when the options name no clock
    std::unique_ptr<drive::DriveRest> rest_;
    std::unique_ptr<DesktopGoogleAuth> auth_;  // first use
    std::unique_ptr<SingleShotScheduler> retry_;
    std::unique_ptr<DriveDoneRecord> done_;

    bool autoUpload_ = false;
    DriveUploadWhat what_ = DriveUploadWhat::originals;
    QStringList queue_;
    QHash<QString, QString> editedIds_;
    QHash<QString, QString> originalIds_;
    QHash<QString, QString> folderIds_;
    // Upload sessions by file path: {"u": address, "n": length}, kept before the first byte.
    nlohmann::json sessions_ = nlohmann::json::object();

    std::optional<QString> email_;
    bool needsAccess_ = false;
    std::optional<std::filesystem::path> current_;
    std::optional<QString> currentSource_;
    double progress_ = 0;
    std::optional<QString> lastError_;
    std::map<std::filesystem::path, DriveTarget> routes_;
    std::map<QString, DriveAccount> accounts_;
    RouteResolver routeResolver_;
    LinkFolder linkFolder_;
    std::optional<DriveFolder> activeFolder_;
    QSet<QString> failed_;
    std::set<std::filesystem::path> lightPending_;
    std::set<std::filesystem::path> lightMaking_;
    QHash<QString, QString> rewritten_;
    bool pumping_ = false;
    int failedRounds_ = 0;

    mutable bool queuedValid_ = false;
    mutable QSet<QString> queuedOriginals_;
    mutable QSet<QString> queuedSources_;
};
