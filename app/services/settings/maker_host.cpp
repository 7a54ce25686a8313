#include "app/services/settings/maker_host.h"

#include <QDebug>

#include "app/services/settings/settings_store.h"
#include "app/support/http_exchange.h"

namespace maker {
namespace {

// Why `url` is no origin the program may send to, or empty when it is one.
QString refusal(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return QStringLiteral("not an address");
    if (!url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != QLatin1String("/")) ||
        url.hasQuery() || url.hasFragment())
        return QStringLiteral("more than scheme, host and port");
    if (http::staysPrivate(url)) return {};
    return QStringLiteral("neither https nor http to this computer");
}

}  // namespace

QString originOf(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return {};
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString();
}

std::optional<QUrl> host(const QString& settingKey, const QString& buildDefault, const QString& logTag) {
    const QString text = SettingsStore::instance().getString(settingKey).value_or(buildDefault).trimmed();
    if (text.isEmpty()) {
        qInfo().noquote() << QStringLiteral("[%1] no host set in \"%2\": nothing is sent").arg(logTag, settingKey);
        return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (const QString why = refusal(url); !why.isEmpty()) {
        qInfo().noquote() << QStringLiteral("[%1] the host in \"%2\" is %3: nothing is sent").arg(logTag, settingKey, why);
        return std::nullopt;
    }
    return url.adjusted(QUrl::RemovePath);
}

QNetworkRequest request(const QUrl& url) {
    QNetworkRequest request(url);
    // Qt would send its own agent, the user's locale and a compression offer.
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Orvela"));
    request.setRawHeader("Accept-Language", "*");
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
}

}  // namespace maker
