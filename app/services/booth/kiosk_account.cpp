#include "app/services/booth/kiosk_account.h"

#include <QDebug>
#include <QSysInfo>
#include <algorithm>
#include <exception>

#include "app/l10n/tr.h"
#include "app/mobile/photo_drive/desktop_google_auth.h"
#include "app/models/json_text.h"

namespace {

const QString kAccountKey = QStringLiteral("kiosk.account");

void log(const QString& line) { qInfo().noquote() << line; }

// The computer's name as the studio's list of kiosks shows it.
QString deviceName() {
    QString name = QSysInfo::machineHostName();
    if (name.endsWith(QLatin1String(".local"))) name.chop(6);
    return name;
}

QString whatOf(const std::exception& failure) {
    if (const auto* browser = dynamic_cast<const DesktopAuthException*>(&failure)) return browser->text();
    return QString::fromUtf8(failure.what());
}

}  // namespace

KioskAccount::KioskAccount(KioskSettings& kiosk, OnlineOrders& online, Options options, QObject* parent)
    : QObject(parent), kiosk_(kiosk), online_(online), options_(std::move(options)) {
    if (!options_.clock) {
        ownClock_ = std::make_unique<SystemClock>();
        options_.clock = ownClock_.get();
    }
    if (!options_.sleep) options_.sleep = qtSleep;
    if (!options_.openBrowser) options_.openBrowser = &DesktopGoogleAuth::openInBrowser;
}

KioskAccount::~KioskAccount() = default;

SettingsStore& KioskAccount::_settings() const {
    return options_.settings ? *options_.settings : SettingsStore::instance();
}

bool KioskAccount::signedIn() const { return online_.configured(); }

std::optional<QString> KioskAccount::problem() const {
    if (!signedIn())
        return l10n::tr("This kiosk is not signed in. Staff: sign in with a manager account in the kiosk settings.");
    if (account_ && !account_->driveReady)
        return l10n::tr(
            "The studio’s Google Drive is not connected, so photos cannot upload. Staff: connect it in the kiosk settings.");
    return std::nullopt;
}

QCoro::Task<> KioskAccount::load() {
    const std::optional<QString> saved = _settings().getString(kAccountKey);
    if (saved && signedIn()) {
        try {
            account_ = BoothAccount::fromJson(StudioJson::parse(saved->toStdString()));
        } catch (const std::exception&) {
            account_.reset();
        }
    }
    emit changed();
    co_return;
}

QCoro::Task<> KioskAccount::refresh() {
    if (!signedIn() || refreshing_) co_return;
    refreshing_ = true;
    emit changed();
    std::exception_ptr unexpected;
    try {
        auto fetched = online_.me();
        BoothAccount account = co_await fetched;
        _settings().setString(kAccountKey, QString::fromStdString(jsonText(account.toJson())),
                              SettingsStore::Write::atOnce);
        account_ = std::move(account);
        error_.reset();
    } catch (const OnlineOrderException& failure) {
        error_ = failure.message();
        if (failure.status() == 401) keyRejected();
    } catch (...) {
        unexpected = std::current_exception();
    }
    refreshing_ = false;
    emit changed();
    if (unexpected) std::rethrow_exception(unexpected);
}

QCoro::Task<bool> KioskAccount::signIn() {
    const int attempt = ++generation_;
    error_.reset();
    linkCode_.reset();
    connecting_ = true;
    emit changed();

    QString failure;
    try {
        auto linked = _link(attempt);
        const bool got = co_await linked;
        if (!got) co_return false;
        if (!_overtaken(attempt)) {
            connecting_ = false;
            linkCode_.reset();
            emit changed();
        }
        co_return true;
    } catch (const OnlineOrderException& refused) {
        failure = refused.message();
    } catch (const std::exception& other) {
        failure = l10n::tr("Could not sign in: {error}", {{"error", whatOf(other)}});
    }
    if (!_overtaken(attempt)) {
        error_ = failure;
        connecting_ = false;
        linkCode_.reset();
        emit changed();
    }
    co_return false;
}

QCoro::Task<bool> KioskAccount::_link(int attempt) {
    auto started = online_.startLink(deviceName());
    const DeviceLinkCode code = co_await started;
    if (_overtaken(attempt)) co_return false;
    connecting_ = false;
    linkCode_ = code;
    emit changed();
    _open(QUrl(code.verifyUrl));

    // An interval below a second (0.5 reads as 0) would ask the server without a pause.
    const std::chrono::seconds interval(std::max<qint64>(code.interval, 1));
    std::optional<LinkApproval> approval;
    while (!approval) {
        if (_overtaken(attempt)) co_return false;
        if (options_.clock->now() > code.expiresAt)
            throw OnlineOrderException(l10n::tr("The sign-in code ran out. Try again."), false);
        auto waited = options_.sleep(interval);
        co_await waited;
        if (_overtaken(attempt)) co_return false;
        try {
            auto polled = online_.pollLink(code.deviceCode);
            approval = co_await polled;
        } catch (const OnlineOrderException& failure) {
            // Network trouble may pass before the code runs out; a refusal will not.
            if (!failure.retry()) throw;
        }
        // A sign-in cancelled while its poll was under way takes no key.
        if (_overtaken(attempt)) co_return false;
    }

    kiosk_.update({.kioskKey = approval->kioskKey});
    account_ = BoothAccount{.kioskName = approval->kioskName,
                            .accountEmail = approval->email,
                            .accountName = approval->name,
                            .studioName = QString(),
                            .driveConnected = false,
                            .driveEmail = std::nullopt,
                            .driveReady = false,
                            .driveSetupUrl = std::nullopt,
                            .themeInUse = std::nullopt};
    linkCode_.reset();
    emit changed();
    auto refreshed = refresh();
    co_await refreshed;
    co_return true;
}

void KioskAccount::cancelSignIn() {
    ++generation_;
    linkCode_.reset();
    emit changed();
}

void KioskAccount::reopenSignInPage() {
    if (linkCode_) _open(QUrl(linkCode_->verifyUrl));
}

QCoro::Task<> KioskAccount::signOut() {
    cancelSignIn();
    if (signedIn()) {
        try {
            auto told = online_.signOut();
            co_await told;
        } catch (const std::exception& failure) {
            log(QStringLiteral("[account] sign out: ") + QString::fromUtf8(failure.what()));
        }
    }
    keyRejected();
}

void KioskAccount::keyRejected() {
    kiosk_.update({.kioskKey = QString()});
    account_.reset();
    emit changed();
    _settings().remove(kAccountKey, SettingsStore::Write::atOnce);
}

void KioskAccount::openDriveSetup() {
    if (account_ && account_->driveSetupUrl) {
        _open(QUrl(*account_->driveSetupUrl));
        return;
    }
    QString site = kiosk_.apiBase();
    if (site.endsWith(QLatin1String("/api"))) site.chop(4);
    _open(QUrl(site + QStringLiteral("/admin/settings")));
}

void KioskAccount::_open(const QUrl& address) {
    try {
        options_.openBrowser(address);
    } catch (const std::exception& failure) {
        log(QStringLiteral("[account] browser: ") + whatOf(failure));
    }
}
