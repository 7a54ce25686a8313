#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <optional>

// The maker's services this program reaches on its own (usage counts, the update feed).
// Each has a host in the settings with a build value as its default; nothing is sent until
// one is set, and then only over TLS, or plain HTTP to this computer.
namespace maker {

// The origin (scheme, host and port) that `settingKey` holds, else `buildDefault`. None, and
// one log line under `logTag`, when that is empty or not such an origin.
std::optional<QUrl> host(const QString& settingKey, const QString& buildDefault, const QString& logTag);

// Only scheme, host and port of `address` (an origin or a base address with a path).
QString originOf(const QString& address);

// A request to the maker for `url` that says no more about this computer than it must: a
// fixed User-Agent, any language, no compression, no cookies, HTTP/1.1.
QNetworkRequest request(const QUrl& url);

}  // namespace maker
