#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "app/services/booth/booth_session.h"
#include "app/support/clock.h"

class AppController;
class DriveTarget;
class DriveUploader;
class SettingsStore;

// The booth's sessions: each customer or event shoots into a folder of its own next to the
// others in the working folder. Keeps the 20 newest sessions and the selected one across
// restarts ("booth.sessions", "booth.current"), counts their shots and follows the working
// folder: a session is current only while its folder is open. UI thread only.
class Booth : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kMaxSessions = 20;

    // The controller, the uploader and the clock must outlive the booth.
    Booth(AppController& controller, DriveUploader& drive, const Clock& clock = systemClock(),
          QObject* parent = nullptr);
    ~Booth() override;

    // The selected session while its folder is the open working folder; else none.
    const BoothSession* current() const;
    // A current session that is not finished.
    bool active() const;
    // From the current session's start to its end, or to now while it runs; 0 without one.
    std::chrono::milliseconds elapsed() const;
    // The current session's shots, else 0.
    int shots() const;
    std::vector<BoothSession> recent() const;
    bool busy() const { return busy_; }
    // The last Drive problem, shown to the operator.
    const std::optional<QString>& error() const { return error_; }

    // Reads the sessions and the selection, and follows the library from then on. A stored
    // element that is no session is left out; the others are kept.
    QCoro::Task<> load(SettingsStore& store);
    QCoro::Task<> load();
    // Creates the session's folder in the session root under a free name, selects it, opens
    // it as the working folder and, when asked, links it to a Drive folder; the session keeps
    // the order id it is given. Fails with "A session is already starting" while another
    // start or a finish runs; any other failure of the folder passes on after the booth is no
    // longer busy.
    QCoro::Task<BoothSession> start(QString label = {}, bool linkDrive = true,
                                    std::optional<QString> orderId = std::nullopt);
    // The newest of the recent sessions of that order that is not finished and whose folder
    // is still there: the one a returning guest goes on with. None otherwise.
    std::optional<BoothSession> unfinishedOf(const QString& orderId) const;
    // Selects the session with that folder again, first in the list, and opens its folder
    // (made again when it was deleted).
    QCoro::Task<> resume(BoothSession session);
    // Ends the current session: its end time and its count of shots.
    void close();
    // Ends the session of that folder, current or not: its end time and, while current, its
    // count of shots. Nothing for an ended or unknown session.
    void close(const std::filesystem::path& folder);
    // Ends the current session and shares its Drive folder by link; the link, or none when
    // there is no session, no Drive account, or Drive failed (then `error` says why).
    QCoro::Task<std::optional<QString>> finish();
    // A new shot in the library: counted when it lies in the current session's folder.
    void shotArrived(const std::filesystem::path& path);

    // "YYYY-MM-DD HH.mm", and " – " and the cleaned label when that is not empty, the label
    // cut so that the name and a " (N)" of uniqueName fit a file name.
    static QString sessionName(const QDateTime& time, const QString& label);
    // The label without what a folder name cannot hold, at most 60 code points.
    static QString safeName(const QString& text);
    // `base`, else "base (2)", "base (3)", … : the first for which `exists` is false.
    static QString uniqueName(const QString& base, const std::function<bool(const QString&)>& exists);

signals:
    void changed();

private:
    static const Clock& systemClock();

    std::shared_ptr<BoothSession> _current() const;
    int _photoCount() const;
    std::filesystem::path _sessionRoot() const;
    void _add(BoothSession session);
    void _noteCurrent();
    void _onLibraryChanged();
    void _save();
    // Drive: the uploader's hooks for files of session folders, the session's own folder.
    void _installHooks();
    DriveTarget _target(const std::filesystem::path& path) const;
    void _linkByName(const QString& name, const QString& folderId);
    bool _driveReady() const;
    QCoro::Task<> _linkDrive(std::shared_ptr<BoothSession> session);

    AppController& controller_;
    DriveUploader& drive_;
    const Clock& clock_;
    SettingsStore* store_ = nullptr;
    std::vector<std::shared_ptr<BoothSession>> sessions_;
    std::shared_ptr<BoothSession> selected_;
    std::shared_ptr<BoothSession> lastCurrent_;
    bool busy_ = false;
    std::optional<QString> error_;
};
