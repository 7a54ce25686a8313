#include "app/services/update/update_check.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <exception>
#include <qcoro/qcorosignal.h>
#include <stdexcept>
#include <system_error>

#include "app/models/bounded_json.h"
#include "app/services/settings/maker_host.h"
#include "app/services/settings/settings_store.h"
#include "app/services/settings/trusted_roots.h"
#include "app/support/http_exchange.h"
#include "app/support/off_thread.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxName = 100;
const QString kChecksumMismatch = QStringLiteral("The downloaded installer does not match its checksum");
const QString kTooLarge = QStringLiteral("The update is larger than announced");
const QString kPackageExtension = QStringLiteral(".deb");

void log(const QString& line) { qInfo().noquote() << line; }

QString what(const std::exception& error) { return QString::fromUtf8(error.what()); }

QString sha256Of(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.string());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) throw std::runtime_error("cannot read " + path.string());
    return QString::fromLatin1(hash.result().toHex());
}

QCoro::Task<QString> digestOf(fs::path path) {
    auto hashing = offThread([path] { return sha256Of(path); });
    co_return co_await hashing;
}

// The numbers of a version: before any "+" or "-", split at "."; a piece that is no number
// counts as 0.
std::vector<qulonglong> versionPieces(const QString& version) {
    static const QRegularExpression suffix(QStringLiteral("[+-]"));
    std::vector<qulonglong> pieces;
    for (const QString& piece : version.section(suffix, 0, 0).trimmed().split(QLatin1Char('.'))) {
        bool number = false;
        const qulonglong value = piece.trimmed().toULongLong(&number);
        pieces.push_back(number ? value : 0);
    }
    return pieces;
}

bool isSafeName(const QString& name) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return name.size() <= kMaxName && !name.startsWith(QLatin1Char('.')) && safe.match(name).hasMatch();
}

}  // namespace

QString stageName(UpdateStage stage) {
    switch (stage) {
    case UpdateStage::none: return QStringLiteral("none");
    case UpdateStage::downloading: return QStringLiteral("downloading");
    case UpdateStage::ready: return QStringLiteral("ready");
    case UpdateStage::installing: return QStringLiteral("installing");
    case UpdateStage::failed: return QStringLiteral("failed");
    }
    return {};
}

UpdateCheck::Setup UpdateCheck::programSetup() {
    Setup setup;
    setup.currentVersion = QStringLiteral(ORVELA_VERSION);
    setup.updatesFolder =
        fs::path(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString()) / "updates";
    setup.installer = AppInstaller::forPlatform();
    return setup;
}

UpdateCheck::UpdateCheck() : UpdateCheck(programSetup()) {}

UpdateCheck::UpdateCheck(Setup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)), store_(SettingsStore::instance()),
      client_(setup_.client ? setup_.client : Overrides::createHttpClient(this)) {}

UpdateCheck::~UpdateCheck() = default;

int UpdateCheck::compareVersions(const QString& a, const QString& b) {
    const std::vector<qulonglong> left = versionPieces(a);
    const std::vector<qulonglong> right = versionPieces(b);
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qulonglong l = i < left.size() ? left[i] : 0;
        const qulonglong r = i < right.size() ? right[i] : 0;
        if (l != r) return l < r ? -1 : 1;
    }
    return 0;
}

QString UpdateCheck::targetName(const AppUpdate& update) {
    const QString last = update.url.path().section(QLatin1Char('/'), -1);
    if (isSafeName(last) && last.endsWith(kPackageExtension)) return last;
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    const QString prefix = QStringLiteral("Orvela-");
    QString version = update.version;
    version.remove(unsafe);
    return prefix + version.left(kMaxName - prefix.size() - kPackageExtension.size()) + kPackageExtension;
}

QCoro::Task<> UpdateCheck::check() {
    if (started_) co_return;
    started_ = true;
    const std::optional<QUrl> host =
        maker::host(QString::fromLatin1(hostKey), QStringLiteral(ORVELA_UPDATE_HOST), QStringLiteral("update"));
    if (!host) co_return;
    currentVersion_ = setup_.currentVersion;
    _readPending();
    try {
        auto reading = _readManifest(*host);
        co_await reading;
    } catch (const std::exception& error) {
        log(QStringLiteral("[update] ") + what(error));
        co_return;
    }
    if (!selfUpdate_) co_return;
    auto downloading = _download();
    co_await downloading;
}

void UpdateCheck::_readPending() {
    const std::optional<QString> pending = store_.getString(QString::fromLatin1(pendingKey));
    if (!pending) return;
    const std::optional<nlohmann::json> value = bounded_json::decode(pending->toStdString());
    const std::optional<AppUpdate> update = value ? AppUpdate::fromJson(*value) : std::nullopt;
    if (!update) {
        // Left in place it would be read, and refused, at every start.
        log(QStringLiteral("[update] what's new: \"update.pending\" is no update: ") + *pending);
        store_.remove(QString::fromLatin1(pendingKey), SettingsStore::Write::atOnce);
        return;
    }
    const int order = compareVersions(update->version, *currentVersion_);
    if (order == 0) _offerWhatsNew(*update);
    // A newer one has not been installed yet.
    if (order <= 0) store_.remove(QString::fromLatin1(pendingKey), SettingsStore::Write::atOnce);
}

QCoro::Task<> UpdateCheck::_readManifest(QUrl host) {
    host.setPath(QStringLiteral("/version.json"));
    QNetworkRequest request = maker::request(host);
    request.setRawHeader("Cache-Control", "no-cache");
    auto exchange = http::exchange(*client_, request, QByteArrayLiteral("GET"), std::nullopt,
                                   {setup_.limits.manifest, std::nullopt, setup_.limits.manifestBytes});
    const http::Answer answer = co_await exchange;
    if (answer.status != 200) co_return;
    if (answer.cutOff) throw std::runtime_error("the manifest is too large");
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(answer.body);
    if (decoder.hasError()) throw std::runtime_error("the manifest is not UTF-8");
    const std::optional<nlohmann::json> manifest = bounded_json::decode(text.toStdString());
    if (!manifest || !manifest->is_object()) throw std::runtime_error("the manifest is not a JSON object");
    if (manifest->contains("version") && !(*manifest)["version"].is_string())
        throw std::runtime_error("the manifest's \"version\" is not a text");
    const std::optional<AppUpdate> update = AppUpdate::fromManifest(*manifest);
    if (!update) co_return;
    if (!whatsNew_ && compareVersions(update->version, *currentVersion_) == 0) _offerWhatsNew(*update);
    if (update->url.isEmpty() || compareVersions(update->version, *currentVersion_) <= 0) co_return;
    available_ = update;
    // As for the maker's hosts: nothing fetched in the clear from another computer. The digest
    // would refuse a changed package, but only after a stranger on the way had fed it in full.
    const bool privateAddress = http::staysPrivate(update->url);
    if (update->sha && !privateAddress)
        log(QStringLiteral("[update] download: the package address is neither https nor http to this computer"));
    selfUpdate_ = update->sha && privateAddress && setup_.installer->canInstall();
    emit changed();
}

void UpdateCheck::_offerWhatsNew(const AppUpdate& update) {
    if (!update.hasNote()) return;
    if (store_.getString(QString::fromLatin1(whatsNewSeenKey)) == update.version) return;
    whatsNew_ = update;
    emit changed();
}

void UpdateCheck::_setStage(UpdateStage stage, double progress) {
    stage_ = stage;
    progress_ = progress;
    emit changed();
}

QCoro::Task<> UpdateCheck::_download() {
    const AppUpdate update = *available_;
    try {
        const fs::path& folder = setup_.updatesFolder;
        fs::create_directories(folder);
        const fs::path target = folder / targetName(update).toStdString();
        fs::path part = target;
        part += ".part";
        // Packages of earlier updates go; partial files are emptied when used again.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.path() == target || entry.path().extension() == ".part") continue;
            std::error_code ignored;
            if (!entry.is_directory(ignored)) fs::remove(entry.path(), ignored);
        }
        bool found = false;
        std::error_code missing;
        if (fs::is_regular_file(target, missing)) {
            auto hashing = digestOf(target);
            found = co_await hashing == *update.sha;
        }
        if (!found) {
            _setStage(UpdateStage::downloading, 0);
            auto fetching = _fetch(update.url, part, update.size.value_or(setup_.limits.packageBytes));
            co_await fetching;
            auto hashing = digestOf(part);
            const QString digest = co_await hashing;
            if (digest != *update.sha) {
                std::error_code ignored;
                fs::remove(part, ignored);
                throw std::runtime_error(kChecksumMismatch.toStdString());
            }
            std::error_code ignored;
            fs::remove(target, ignored);
            fs::rename(part, target);
        }
        installerPath_ = target;
        readySha_ = *update.sha;
        _setStage(UpdateStage::ready, 1);
        if (!found || !update.force) co_return;
        // A forced update installs itself when a later run finds it ready, a few times at most.
        const std::string triesText =
            store_.getString(QString::fromLatin1(autoTriesKey)).value_or(QStringLiteral("{}")).toStdString();
        const nlohmann::json tries = bounded_json::decode(triesText).value_or(nlohmann::json());
        const std::string version = update.version.toStdString();
        const int tried = tries.is_object() && tries.contains(version) && tries[version].is_number()
                              ? static_cast<int>(tries[version].get<double>())
                              : 0;
        if (tried >= setup_.limits.autoInstalls) co_return;
        store_.setString(QString::fromLatin1(autoTriesKey),
                         QString::fromStdString(nlohmann::json{{version, tried + 1}}.dump()),
                         SettingsStore::Write::atOnce);
    } catch (const std::exception& error) {
        log(QStringLiteral("[update] download: ") + what(error));
        _setStage(UpdateStage::failed, progress_);
        co_return;
    }
    auto installing = install();
    co_await installing;
}

QCoro::Task<> UpdateCheck::_fetch(QUrl url, fs::path part, qint64 maxBytes) {
    QFile file(QString::fromStdString(part.string()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write " + part.string());
    QNetworkRequest request = maker::request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(setup_.limits.downloadGap.count()));
    std::unique_ptr<QNetworkReply> reply(client_->get(request));

    QTimer start;
    start.setSingleShot(true);
    bool late = false;
    bool tooLarge = false;
    int status = 0;
    QString writeError;
    qint64 received = 0;
    double reported = 0;
    connect(&start, &QTimer::timeout, reply.get(), [&] {
        late = true;
        reply->abort();
    });
    connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!code.isValid() || (code.toInt() >= 300 && code.toInt() < 400)) return;
        start.stop();
        status = code.toInt();
        if (status != 200) {
            reply->abort();
        } else if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        if (status != 200 || tooLarge) return;
        const QByteArray piece = reply->readAll();
        if (piece.size() > maxBytes - received) {
            tooLarge = true;
            reply->abort();
            return;
        }
        if (file.write(piece) != piece.size()) {
            writeError = file.errorString();
            reply->abort();
            return;
        }
        received += piece.size();
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length < 1) return;
        const double fraction = std::min(1.0, double(received) / double(length));
        if (fraction - reported < 0.01) return;
        reported = fraction;
        progress_ = fraction;
        emit changed();
    });
    start.start(setup_.limits.downloadStart);
    if (!reply->isFinished()) co_await qCoro(reply.get(), &QNetworkReply::finished);
    reply->disconnect();
    if (!writeError.isEmpty()) throw std::runtime_error(writeError.toStdString());
    if (tooLarge) {
        file.remove();
        throw std::runtime_error(kTooLarge.toStdString());
    }
    if (late) throw std::runtime_error("no answer within the time limit");
    if (status != 200 && status != 0) throw std::runtime_error("HTTP " + std::to_string(status));
    if (reply->error() == QNetworkReply::OperationCanceledError) throw std::runtime_error("the download stalled");
    if (reply->error() != QNetworkReply::NoError) throw std::runtime_error(reply->errorString().toStdString());
    if (!file.flush()) throw std::runtime_error(file.errorString().toStdString());
}

QCoro::Task<> UpdateCheck::install() {
    if (!installerPath_ || stage_ == UpdateStage::installing) co_return;
    _setStage(UpdateStage::installing, 1);
    try {
        // At once: the system's installer may end this run before a batch is written.
        if (available_)
            store_.setString(QString::fromLatin1(pendingKey), QString::fromStdString(available_->toJson().dump()),
                             SettingsStore::Write::atOnce);
        // The file may have changed since it was checked.
        auto hashing = digestOf(*installerPath_);
        const QString digest = co_await hashing;
        if (digest != readySha_) throw std::runtime_error(kChecksumMismatch.toStdString());
        setup_.installer->install(*installerPath_);
        // The system's installer has it now; it can be opened again from here.
        _setStage(UpdateStage::ready, 1);
    } catch (const std::exception& error) {
        log(QStringLiteral("[update] install: ") + what(error));
        _setStage(UpdateStage::failed, 1);
    }
}

void UpdateCheck::dismiss() {
    available_.reset();
    emit changed();
}

std::optional<AppUpdate> UpdateCheck::whatsNewShown() {
    std::optional<AppUpdate> shown = std::move(whatsNew_);
    whatsNew_.reset();
    if (shown) store_.setString(QString::fromLatin1(whatsNewSeenKey), shown->version);
    return shown;
}
