#include "app/mobile/photo_drive/drive_rest.h"

#include "app/l10n/tr.h"
#include "app/models/json_answer.h"
#include "app/support/server_text.h"

namespace drive {
namespace {

QNetworkRequest requestFor(const QUrl& address, const QString& token,
                           const QList<QPair<QByteArray, QByteArray>>& headers) {
    QNetworkRequest request(address);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    return request;
}

}  // namespace

DriveRest::DriveRest(QObject* owner, DriveEndpoints endpoints, DriveTimeLimits limits)
    : endpoints_(std::move(endpoints)),
      limits_(limits),
      client_(owner, l10n::tr(QStringLiteral("Drive did not answer in time"))) {}

QCoro::Task<QString> DriveRest::tokenOf(const DriveAccount& account) {
    if (!account.token) throw AuthNeeded();
    auto asked = account.token();
    const std::optional<QString> token = co_await asked;
    if (!token || token->isEmpty()) throw AuthNeeded();
    co_return *token;
}

QCoro::Task<Answer> DriveRest::send(const DriveAccount& account, QByteArray verb, QString pathAndQuery,
                                    std::optional<nlohmann::json> body, QList<QPair<QByteArray, QByteArray>> headers) {
    QByteArray bytes;
    if (body) {
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=UTF-8")));
        bytes = QByteArray::fromStdString(body->dump());
    }
    const QUrl address(endpoints_.apiBase.toString() + pathAndQuery);
    auto sent = sendTo(account, verb, address, headers, bytes);
    co_return co_await sent;
}

QCoro::Task<Answer> DriveRest::sendTo(const DriveAccount& account, QByteArray verb, QUrl address,
                                      QList<QPair<QByteArray, QByteArray>> headers, QByteArray body) {
    for (int attempt = 0;; ++attempt) {
        auto asked = tokenOf(account);
        const QString token = co_await asked;
        auto sent = client_.send(requestFor(address, token, headers), verb, body, limits_.request);
        Answer answer = co_await sent;
        if (answer.status != 401) co_return answer;
        if (account.forgetToken) account.forgetToken();
        if (attempt == 1) throw AuthNeeded();
    }
}

QCoro::Task<Answer> DriveRest::call(const DriveAccount& account, QByteArray verb, QString pathAndQuery,
                                    std::optional<nlohmann::json> body, QList<QPair<QByteArray, QByteArray>> headers) {
    auto sent = send(account, verb, std::move(pathAndQuery), std::move(body), std::move(headers));
    Answer answer = co_await sent;
    check(answer);
    co_return answer;
}

void DriveRest::check(const Answer& answer) {
    if (answer.status == 401) throw AuthNeeded();
    if (answer.status == 403 && answer.body.contains("insufficient")) throw AuthNeeded();
    if (answer.status < 300) return;
    const QString start = server_text::shownUtf8(answer.body, 200);
    throw HttpError(("Drive " + QString::number(answer.status) + ": " + start).toStdString());
}

nlohmann::json bodyObject(const Answer& answer) {
    json_answer::Read<nlohmann::json> read =
        json_answer::read(std::string_view(answer.body.constData(), std::size_t(answer.body.size())));
    if (read.tooDeep) throw HttpError(json_answer::kUnreadable);
    return read.object ? std::move(*read.object) : nlohmann::json::object();
}

}  // namespace drive
