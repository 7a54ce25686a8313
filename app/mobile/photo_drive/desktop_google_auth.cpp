#include "app/mobile/photo_drive/desktop_google_auth.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDesktopServices>
#include <QPromise>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>

#include "app/mobile/photo_drive/loopback_reply.h"
#include "app/models/json_answer.h"
#include "app/services/settings/settings_store.h"
#include "app/support/clock.h"
#include "app/support/secret_store.h"
#include "app/support/server_text.h"

namespace {

const QString kDriveScope = QStringLiteral("https://www.googleapis.com/auth/drive.file");

QString random32() {
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString challengeOf(const QString& verifier) {
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray formOf(const QList<QPair<QString, QString>>& fields) {
    QByteArray form;
    for (const auto& [name, value] : fields) {
        if (!form.isEmpty()) form += '&';
        form += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return form;
}

// Null when the body is no JSON object.
nlohmann::json objectOf(const QByteArray& body) {
    json_answer::Read<nlohmann::json> read =
        json_answer::read(std::string_view(body.constData(), std::size_t(body.size())));
    if (read.tooDeep) throw DesktopAuthException(QString::fromLatin1(json_answer::kUnreadable));
    return read.object ? std::move(*read.object) : nlohmann::json();
}

std::optional<QString> textAt(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// A token endpoint's refusal: "Google token <status>: <description, else error, else body>".
struct TokenError : std::runtime_error {
    TokenError(std::optional<QString> code, const QString& text)
        : std::runtime_error(text.toStdString()), error(std::move(code)) {}
    std::optional<QString> error;
};

TokenError tokenErrorOf(const drive::Answer& answer, const nlohmann::json& body) {
    const std::optional<QString> error = textAt(body, "error");
    const std::optional<QString> description = textAt(body, "error_description");
    const QString detail = description ? server_text::shown(*description)
                           : error     ? server_text::shown(*error)
                                       : server_text::shownUtf8(answer.body);
    return TokenError(error, QStringLiteral("Google token ") + QString::number(answer.status) + ": " + detail);
}

}  // namespace

using drive::Answer;

DesktopAuthException::DesktopAuthException(QString message, l10n::Params params)
    : std::runtime_error(l10n::tr(message, params).toStdString()),
      message_(std::move(message)),
      params_(std::move(params)) {}

struct DesktopGoogleAuth::Refresh {
    QPromise<void> done;
    std::optional<QString> token;
    std::exception_ptr error;
};

DesktopGoogleAuth::DesktopGoogleAuth(Options options, QObject* owner)
    : options_(std::move(options)), client_(owner, l10n::tr(QStringLiteral("Google did not answer in time"))) {}

DesktopGoogleAuth::~DesktopGoogleAuth() = default;

QCoro::Task<bool> DesktopGoogleAuth::restore() {
    SettingsStore& settings = *options_.settings;
    // A token left in the settings file by an earlier version moves to the keyring; the file
    // never keeps it, even where no keyring takes it (it then lasts this run).
    if (const std::optional<QString> plain = settings.getString(QString::fromLatin1(kRefreshTokenKey))) {
        settings.remove(QString::fromLatin1(kRefreshTokenKey), SettingsStore::Write::atOnce);
        refreshToken_ = *plain;
        auto kept = options_.secrets->write(QString::fromLatin1(kRefreshTokenKey), *plain);
        remembered_ = co_await kept;
    } else {
        auto read = options_.secrets->read(QString::fromLatin1(kRefreshTokenKey));
        const SecretStore::Read stored = co_await read;
        refreshToken_ = stored.secret;
        remembered_ = stored.secret.has_value();
    }
    email_ = refreshToken_ ? settings.getString(QString::fromLatin1(kEmailKey)) : std::nullopt;
    scopes_.reset();
    if (const std::optional<QString> scopes = settings.getString(QString::fromLatin1(kScopesKey))) _setScopes(*scopes);
    co_return refreshToken_.has_value();
}

bool DesktopGoogleAuth::hasDriveScope() const { return !scopes_ || scopes_->contains(kDriveScope); }

void DesktopGoogleAuth::_setScopes(const QString& joined) {
    const QStringList parts = joined.split(' ', Qt::SkipEmptyParts);
    scopes_ = QSet<QString>(parts.begin(), parts.end());
}

void DesktopGoogleAuth::forgetAccessToken() {
    accessToken_.reset();
    expiry_ = {};
}

QCoro::Task<std::optional<QString>> DesktopGoogleAuth::accessToken() {
    // Returned as copies: QCoro moves from a non-const lvalue given to co_return.
    if (accessToken_ && options_.clock->now() < expiry_) co_return std::optional<QString>(accessToken_);
    if (!refreshToken_) co_return std::nullopt;
    if (refreshing_) {
        const std::shared_ptr<Refresh> shared = refreshing_;
        QFuture<void> done = shared->done.future();
        co_await done;
        if (shared->error) std::rethrow_exception(shared->error);
        co_return std::optional<QString>(shared->token);
    }
    const auto shared = std::make_shared<Refresh>();
    shared->done.start();
    refreshing_ = shared;
    try {
        auto refreshed = _refresh();
        shared->token = co_await refreshed;
    } catch (...) {
        shared->error = std::current_exception();
    }
    if (refreshing_ == shared) refreshing_.reset();
    shared->done.finish();
    if (shared->error) std::rethrow_exception(shared->error);
    co_return std::optional<QString>(shared->token);
}

QCoro::Task<std::optional<QString>> DesktopGoogleAuth::_refresh() {
    auto posted = _post(options_.endpoints.token, {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                                   {QStringLiteral("refresh_token"), *refreshToken_},
                                                   {QStringLiteral("client_id"), options_.clientId},
                                                   {QStringLiteral("client_secret"), options_.clientSecret}});
    const Answer answer = co_await posted;
    const nlohmann::json body = objectOf(answer.body);
    if (answer.status != 200 || !body.is_object()) {
        TokenError error = tokenErrorOf(answer, body);
        if (error.error != QLatin1String("invalid_grant")) throw error;
        // Revoked or expired: the account counts as signed out.
        qInfo().noquote() << QStringLiteral("[drive] Google refused the stored sign-in; signed out");
        auto forgotten = _forgetAccount();
        co_await forgotten;
        co_return std::nullopt;
    }
    auto taken = _take(answer);
    co_return co_await taken;
}

QCoro::Task<Answer> DesktopGoogleAuth::_post(QUrl address, QList<QPair<QString, QString>> form) {
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    auto sent = client_.send(request, "POST", formOf(form), options_.limits.token);
    co_return co_await sent;
}

QCoro::Task<QString> DesktopGoogleAuth::_take(const Answer& answer) {
    const nlohmann::json body = objectOf(answer.body);
    const std::optional<QString> access = textAt(body, "access_token");
    if (!access) throw std::runtime_error(l10n::tr(QStringLiteral("Google sent no access token")).toStdString());
    const auto lifetime = body.is_object() && body.contains("expires_in") && body["expires_in"].is_number()
                              ? body["expires_in"].get<double>()
                              : 3600.0;
    const QDateTime now = options_.clock->now();
    expiry_ = std::max(now, now.addMSecs(qint64((lifetime - 60) * 1000)));
    accessToken_ = access;
    if (const std::optional<QString> scope = textAt(body, "scope")) {
        _setScopes(*scope);
        options_.settings->setString(QString::fromLatin1(kScopesKey), QStringList(scopes_->values()).join(' '));
    }
    if (const std::optional<QString> refresh = textAt(body, "refresh_token")) {
        auto kept = _keepRefreshToken(*refresh);
        co_await kept;
    }
    co_return *access;
}

QCoro::Task<> DesktopGoogleAuth::_keepRefreshToken(QString token) {
    refreshToken_ = token;
    auto kept = options_.secrets->write(QString::fromLatin1(kRefreshTokenKey), token);
    remembered_ = co_await kept;
}

QCoro::Task<> DesktopGoogleAuth::_forgetAccount() {
    refreshToken_.reset();
    forgetAccessToken();
    email_.reset();
    scopes_.reset();
    remembered_ = false;
    options_.settings->remove(QString::fromLatin1(kRefreshTokenKey), SettingsStore::Write::atOnce);
    options_.settings->remove(QString::fromLatin1(kEmailKey));
    options_.settings->remove(QString::fromLatin1(kScopesKey));
    auto removed = options_.secrets->remove(QString::fromLatin1(kRefreshTokenKey));
    co_await removed;
}

QCoro::Task<> DesktopGoogleAuth::signIn() {
    if (options_.clientId.isEmpty())
        throw DesktopAuthException(QStringLiteral(
            "This build has no Google sign-in for desktop. Build it with the desktop OAuth client (see README › "
            "Google Drive on desktop)."));
    const QString state = random32();
    const QString verifier = random32();
    LoopbackReply reply(state);
    reply.setPages(l10n::tr(QStringLiteral("You can close this tab and return to Orvela.")),
                   l10n::tr(QStringLiteral("Return to Orvela and try again.")));
    QUrl address = options_.endpoints.authorization;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), options_.clientId);
    query.addQueryItem(QStringLiteral("redirect_uri"), reply.redirectUri());
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("scope"), kDriveScope + QStringLiteral(" openid email"));
    query.addQueryItem(QStringLiteral("state"), state);
    query.addQueryItem(QStringLiteral("code_challenge"), challengeOf(verifier));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("access_type"), QStringLiteral("offline"));
    query.addQueryItem(QStringLiteral("prompt"), QStringLiteral("consent"));
    address.setQuery(query);
    (options_.openBrowser ? options_.openBrowser : &DesktopGoogleAuth::openInBrowser)(address);

    auto waited = reply.wait(options_.limits.signIn);
    const LoopbackReply::Outcome outcome = co_await waited;
    if (outcome.kind == LoopbackReply::Outcome::Kind::timedOut)
        throw DesktopAuthException(outcome.mismatched ? QStringLiteral("Sign-in reply did not match (state)")
                                                      : QStringLiteral("Sign-in timed out; try again"));
    const QString error = outcome.query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    if (error == QLatin1String("access_denied")) throw DesktopAuthException(QStringLiteral("Sign-in was canceled"));
    if (!error.isEmpty())
        throw DesktopAuthException(QStringLiteral("Google said: {error}"), {{"error", server_text::shown(error)}});

    Answer answer;
    try {
        auto posted = _post(options_.endpoints.token,
                            {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                             {QStringLiteral("code"), outcome.query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded)},
                             {QStringLiteral("redirect_uri"), reply.redirectUri()},
                             {QStringLiteral("client_id"), options_.clientId},
                             {QStringLiteral("client_secret"), options_.clientSecret},
                             {QStringLiteral("code_verifier"), verifier}});
        answer = co_await posted;
    } catch (const std::exception& failure) {
        throw DesktopAuthException(QStringLiteral("Sign-in failed: {error}"), {{"error", QString::fromUtf8(failure.what())}});
    }
    const nlohmann::json body = objectOf(answer.body);
    if (answer.status != 200 || !body.is_object())
        throw DesktopAuthException(QStringLiteral("Sign-in failed: {error}"),
                                   {{"error", QString::fromUtf8(tokenErrorOf(answer, body).what())}});
    // The account is known before anything is kept.
    const std::optional<QString> access = textAt(body, "access_token");
    const QString missing = !access ? QStringLiteral("Google sent no access token")
                            : !textAt(body, "refresh_token") ? QStringLiteral("Google sent no refresh token")
                                                             : QString();
    if (!missing.isEmpty())
        throw DesktopAuthException(QStringLiteral("Sign-in failed: {error}"), {{"error", l10n::tr(missing)}});
    QNetworkRequest request(options_.endpoints.userinfo);
    request.setRawHeader("Authorization", "Bearer " + access->toUtf8());
    std::optional<QString> email;
    try {
        auto asked = client_.send(request, "GET", {}, options_.limits.token);
        const Answer who = co_await asked;
        if (who.status == 200) email = textAt(objectOf(who.body), "email");
    } catch (const std::exception& failure) {
        throw DesktopAuthException(QStringLiteral("Sign-in failed: {error}"), {{"error", QString::fromUtf8(failure.what())}});
    }
    if (!email || email->isEmpty())
        throw DesktopAuthException(QStringLiteral("Google did not say which account signed in"));

    auto taken = _take(answer);
    co_await taken;
    email_ = email;
    options_.settings->setString(QString::fromLatin1(kEmailKey), *email);
}

QCoro::Task<> DesktopGoogleAuth::signOut() {
    const std::optional<QString> token = refreshToken_ ? refreshToken_ : accessToken_;
    if (token) {
        try {
            auto posted = _post(options_.endpoints.revocation, {{QStringLiteral("token"), *token}});
            co_await posted;
        } catch (const std::exception& failure) {
            // Forgotten here all the same; the user can remove the access in the Google account.
            qInfo().noquote() << QStringLiteral("[drive] revoking the sign-in failed: ") + QString::fromUtf8(failure.what());
        }
    }
    auto forgotten = _forgetAccount();
    co_await forgotten;
}

void DesktopGoogleAuth::openInBrowser(const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    QString error;
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        error = l10n::tr(QStringLiteral("not a web address"));
    else if (!QDesktopServices::openUrl(address))
        error = l10n::tr(QStringLiteral("no browser answered"));
    if (!error.isEmpty())
        throw DesktopAuthException(QStringLiteral("Could not open the browser ({error})"), {{"error", error}});
}
