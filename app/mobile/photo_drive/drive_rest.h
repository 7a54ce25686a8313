#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

#include "app/mobile/photo_drive/drive_account.h"
#include "app/mobile/photo_drive/drive_endpoints.h"
#include "app/mobile/photo_drive/timeout_client.h"

class QObject;

namespace drive {

// No access token, or Drive refused the one given.
class AuthNeeded : public std::runtime_error {
public:
    AuthNeeded() : std::runtime_error("no access to Drive") {}
};

// Drive answered with an error; the message is English and shown translated.
class HttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The requests to Drive's REST interface, each with the bearer token of the account it is
// sent for. A 401 is sent once more with a refreshed token; a second one, or no token,
// raises AuthNeeded.
class DriveRest {
public:
    DriveRest(QObject* owner, DriveEndpoints endpoints, DriveTimeLimits limits);

    const DriveEndpoints& endpoints() const { return endpoints_; }
    const DriveTimeLimits& limits() const { return limits_; }
    TimeoutClient& client() { return client_; }

    // `pathAndQuery` is appended to the API base; `body`, when given, goes as JSON. The
    // answer comes back whatever its status, except 401 (above).
    QCoro::Task<Answer> send(const DriveAccount& account, QByteArray verb, QString pathAndQuery,
                             std::optional<nlohmann::json> body = std::nullopt,
                             QList<QPair<QByteArray, QByteArray>> headers = {});
    // The same, through `check`.
    QCoro::Task<Answer> call(const DriveAccount& account, QByteArray verb, QString pathAndQuery,
                             std::optional<nlohmann::json> body = std::nullopt,
                             QList<QPair<QByteArray, QByteArray>> headers = {});
    // The same to a full address (an upload session), with a raw body.
    QCoro::Task<Answer> sendTo(const DriveAccount& account, QByteArray verb, QUrl address,
                               QList<QPair<QByteArray, QByteArray>> headers, QByteArray body = {});

    // Below 300 passes; 401 and a 403 that says "insufficient" raise AuthNeeded; anything
    // else raises "Drive <status>: <the body's first 200 characters>".
    static void check(const Answer& answer);

    // The account's token; AuthNeeded when it has none.
    static QCoro::Task<QString> tokenOf(const DriveAccount& account);

private:
    DriveEndpoints endpoints_;
    DriveTimeLimits limits_;
    TimeoutClient client_;
};

// The answer's body as a JSON object, or an empty object; HttpError when it nests too deeply
// to be read.
nlohmann::json bodyObject(const Answer& answer);

}  // namespace drive
