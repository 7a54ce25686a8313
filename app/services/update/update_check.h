#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/services/update/app_installer.h"
#include "app/services/update/app_update.h"

class SettingsStore;

enum class UpdateStage { none, downloading, ready, installing, failed };

// "none", "downloading", ...: the names the banner's keys carry.
QString stageName(UpdateStage stage);

// Once per run: reads the update feed's manifest from the host of "update.host", offers the
// what's-new note of the version that runs, and, for a newer package with a valid SHA-256 at
// an HTTPS address (or plain HTTP to this computer), downloads it into the "updates" folder,
// no longer than announced, checks it and reports it ready; installing hands
// it to the platform's installer. `changed` follows every visible change. UI thread only.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    struct Limits {
        std::chrono::milliseconds manifest{10'000};
        // Until the package's answer starts, then between two pieces of it.
        std::chrono::milliseconds downloadStart{30'000};
        std::chrono::milliseconds downloadGap{60'000};
        int autoInstalls = 3;
        qint64 manifestBytes = 1 << 20;
        // How much of a package is read when the feed announces no size.
        qint64 packageBytes = qint64(512) << 20;
    };
    struct Setup {
        QString currentVersion;
        std::filesystem::path updatesFolder;
        std::unique_ptr<AppInstaller> installer;
        Limits limits;
        // By default one made by Overrides.
        QNetworkAccessManager* client = nullptr;
    };
    static constexpr const char* hostKey = "update.host";
    static constexpr const char* pendingKey = "update.pending";
    static constexpr const char* whatsNewSeenKey = "update.whatsNewSeen";
    static constexpr const char* autoTriesKey = "update.autoTries";

    // The program's version, its "updates" folder and the platform's installer.
    static Setup programSetup();
    // The program's version, folder and installer; the settings are the program's store.
    UpdateCheck();
    explicit UpdateCheck(Setup setup, QObject* parent = nullptr);
    ~UpdateCheck() override;

    // The check of this run; later calls do nothing. Never fails; ends with the download
    // when there is one to make.
    QCoro::Task<> check();
    // Hands the ready package to the installer, after checking it once more.
    QCoro::Task<> install();
    // Forgets the available update until the next run.
    void dismiss();
    // Takes the what's-new update (without notifying) and remembers its version as seen.
    std::optional<AppUpdate> whatsNewShown();

    // -1, 0 or 1; see the feed's version rules in the source.
    static int compareVersions(const QString& a, const QString& b);
    // The file name a package of `update` is kept under: the url's last element when it is a
    // safe name ending in ".deb", else "Orvela-<version>.deb". Whatever the address names, the
    // desktop opens the file as a package, never with another file type's handler.
    static QString targetName(const AppUpdate& update);

    UpdateStage stage() const { return stage_; }
    double progress() const { return progress_; }
    bool selfUpdate() const { return selfUpdate_; }
    const std::optional<AppUpdate>& available() const { return available_; }
    const std::optional<QString>& currentVersion() const { return currentVersion_; }
    const std::optional<AppUpdate>& whatsNew() const { return whatsNew_; }
    const std::optional<std::filesystem::path>& installerPath() const { return installerPath_; }
    const std::filesystem::path& updatesFolder() const { return setup_.updatesFolder; }

signals:
    void changed();

private:
    void _readPending();
    QCoro::Task<> _readManifest(QUrl host);
    void _offerWhatsNew(const AppUpdate& update);
    QCoro::Task<> _download();
    QCoro::Task<> _fetch(QUrl url, std::filesystem::path part, qint64 maxBytes);
    void _setStage(UpdateStage stage, double progress);

    Setup setup_;
    SettingsStore& store_;
    QNetworkAccessManager* client_;
    bool started_ = false;
    UpdateStage stage_ = UpdateStage::none;
    double progress_ = 0;
    bool selfUpdate_ = false;
    std::optional<AppUpdate> available_;
    std::optional<QString> currentVersion_;
    std::optional<AppUpdate> whatsNew_;
    std::optional<std::filesystem::path> installerPath_;
    // The digest the ready package was checked against.
    QString readySha_;
};
