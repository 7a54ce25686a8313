#include "app/mobile/photo_drive/timeout_client.h"

#include <QFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QTimer>
#include <memory>
#include <qcoro/qcorofuture.h>

#include "app/services/settings/trusted_roots.h"

namespace drive {

std::optional<QByteArray> Answer::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return std::nullopt;
}

TimeoutClient::TimeoutClient(QObject* owner, QString timeoutText)
    : http_(Overrides::createHttpClient(owner)), timeoutText_(std::move(timeoutText)) {
    // Redirects are Drive's to follow by hand: a followed one would lose the upload's body.
    http_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QCoro::Task<Answer> TimeoutClient::send(QNetworkRequest request, QByteArray verb, QByteArray body,
                                        std::chrono::milliseconds limit) {
    auto answered = _await(http_->sendCustomRequest(request, verb, body), limit, {});
    co_return co_await answered;
}

QCoro::Task<Answer> TimeoutClient::send(QNetworkRequest request, QByteArray verb, QIODevice* body,
                                        std::chrono::milliseconds limit, std::function<void(qint64)> sent) {
    auto answered = _await(http_->sendCustomRequest(request, verb, body), limit, std::move(sent));
    co_return co_await answered;
}

QCoro::Task<Answer> TimeoutClient::_await(QNetworkReply* started, std::chrono::milliseconds limit,
                                          std::function<void(qint64)> sent) {
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(started,
                                                                         [](QNetworkReply* r) { r->deleteLater(); });
    auto finished = std::make_shared<QPromise<void>>();
    finished->start();
    bool late = false;
    // Owned by the reply: a client destroyed meanwhile takes both along and this wait stays
    // suspended instead of resuming into what is gone.
    auto* timer = new QTimer(reply.get());
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply.get(), [&late, r = reply.get()] {
        late = true;
        r->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, timer, [timer] { timer->stop(); });
    if (sent)
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(),
                         [sent](qint64 bytes, qint64) { sent(bytes); });
    QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [finished] { finished->finish(); });
    timer->start(limit);
    if (reply->isFinished()) finished->finish();
    QFuture<void> done = finished->future();
    co_await done;

    const QString address = reply->request().url().toDisplayString(QUrl::RemoveQuery);
    if (late) throw TimedOut((timeoutText_ + QStringLiteral(" (") + address + ')').toStdString());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Below 200 the connection itself failed; above, the server answered with an error status.
    const bool answered = status.isValid() && (error == QNetworkReply::NoError || int(error) >= 200);
    if (!answered) throw NetworkError((reply->errorString() + QStringLiteral(" (") + address + ')').toStdString());
    Answer answer;
    answer.status = status.toInt();
    answer.body = reply->readAll();
    answer.headers = reply->rawHeaderPairs();
    co_return answer;
}

}  // namespace drive
