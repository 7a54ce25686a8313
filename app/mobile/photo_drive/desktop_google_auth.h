#pragma once

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

#include "app/l10n/tr.h"
#include "app/mobile/photo_drive/drive_endpoints.h"
#include "app/mobile/photo_drive/timeout_client.h"

class Clock;
class SecretStore;
class SettingsStore;

// A failure of the desktop sign-in; its text is the message, translated.
class DesktopAuthException : public std::runtime_error {
public:
    explicit DesktopAuthException(QString message, l10n::Params params = {});
    QString text() const { return l10n::tr(message_, params_); }

private:
    QString message_;
    l10n::Params params_;
};

// The studio's own Google account on this PC, by OAuth 2.0 for installed applications: the
// refresh token from one sign-in in the browser is kept in the keyring, and short-lived
// access tokens are fetched with it when needed. UI thread only.
class DesktopGoogleAuth {
public:
    static constexpr const char* kRefreshTokenKey = "drive.desktop.refreshToken";
    static constexpr const char* kEmailKey = "drive.desktop.email";
    static constexpr const char* kScopesKey = "drive.desktop.scopes";

    struct Options {
        DriveEndpoints endpoints;
        DriveTimeLimits limits;
        QString clientId;
        QString clientSecret;
        SettingsStore* settings = nullptr;
        SecretStore* secrets = nullptr;
        const Clock* clock = nullptr;
        // Opens the address in the browser; openInBrowser when empty.
        std::function<void(const QUrl&)> openBrowser;
    };

    // `owner` owns the HTTP client. The stores and the clock must outlive this object.
    DesktopGoogleAuth(Options options, QObject* owner);
    ~DesktopGoogleAuth();

    // Loads the refresh token (moving one found in the settings file into the keyring), the
    // e-mail and the scopes; whether a refresh token exists.
    QCoro::Task<bool> restore();
    // True when the granted scopes are unknown or hold Drive's per-file scope.
    bool hasDriveScope() const;
    const std::optional<QString>& email() const { return email_; }
    // The refresh token is in the keyring, not only in memory for this run.
    bool remembered() const { return remembered_; }
    bool signedIn() const { return refreshToken_.has_value(); }

    // The cached access token while it is valid, else a refreshed one; none when signed out.
    // Callers meanwhile share the one refresh.
    QCoro::Task<std::optional<QString>> accessToken();
    void forgetAccessToken();

    // The sign-in in the browser; throws DesktopAuthException.
    QCoro::Task<> signIn();
    // Revokes the token at Google and forgets the account here.
    QCoro::Task<> signOut();

    // Opens an http or https address in the default browser.
    static void openInBrowser(const QUrl& address);

private:
    struct Refresh;

    QCoro::Task<std::optional<QString>> _refresh();
    QCoro::Task<drive::Answer> _post(QUrl address, QList<QPair<QString, QString>> form);
    // Takes a token answer; returns the access token.
    QCoro::Task<QString> _take(const drive::Answer& answer);
    QCoro::Task<> _keepRefreshToken(QString token);
    QCoro::Task<> _forgetAccount();
    void _setScopes(const QString& joined);

    Options options_;
    drive::TimeoutClient client_;
    std::optional<QString> refreshToken_;
    std::optional<QString> accessToken_;
    QDateTime expiry_;
    std::optional<QString> email_;
    std::optional<QSet<QString>> scopes_;
    bool remembered_ = false;
    std::shared_ptr<Refresh> refreshing_;
};
