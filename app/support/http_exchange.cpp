#include "app/support/http_exchange.h"

#include <QHostAddress>
#include <QTimer>
#include <memory>
#include <qcoro/qcorosignal.h>

namespace http {

bool staysPrivate(const QUrl& url) {
    if (url.scheme() == QLatin1String("https")) return true;
    if (url.scheme() != QLatin1String("http")) return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

namespace {

// Errors Qt gives for an answer's status rather than for the transport.
bool isStatusError(QNetworkReply::NetworkError error) {
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

struct Later {
    void operator()(QNetworkReply* reply) const {
        reply->disconnect();
        reply->deleteLater();
    }
};

}  // namespace

QCoro::Task<Answer> exchange(QNetworkAccessManager& client, QNetworkRequest request, QByteArray method,
                             std::optional<QByteArray> body, Limits limits) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(0);
    const std::unique_ptr<QNetworkReply, Later> reply(
        body ? client.sendCustomRequest(request, method, *body) : client.sendCustomRequest(request, method));

    Answer answer;
    bool timedOut = false;
    bool headersSeen = false;
    QTimer untilHeaders;
    QTimer untilEnd;
    // A coarse timer may fire up to 5 % early; a limit is never cut short.
    for (QTimer* timer : {&untilHeaders, &untilEnd}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    // From the event loop, not from inside the timer's signal: the abort ends this
    // exchange, and with it the timers.
    const auto giveUp = [&] {
        timedOut = true;
        QMetaObject::invokeMethod(reply.get(), &QNetworkReply::abort, Qt::QueuedConnection);
    };
    QObject::connect(&untilHeaders, &QTimer::timeout, reply.get(), giveUp);
    QObject::connect(&untilEnd, &QTimer::timeout, reply.get(), giveUp);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        if (headersSeen || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return;
        headersSeen = true;
        if (!limits.headersToEnd) return;
        untilHeaders.stop();
        untilEnd.start(*limits.headersToEnd);
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        if (answer.cutOff) return;
        answer.body += reply->readAll();
        if (answer.body.size() <= limits.maxBody) return;
        answer.cutOff = true;
        answer.body.clear();
        reply->abort();
    });
    untilHeaders.start(limits.toHeaders);
    if (!reply->isFinished()) co_await qCoro(reply.get(), &QNetworkReply::finished);

    if (timedOut) throw Failure(true, QNetworkReply::TimeoutError, QStringLiteral("time limit passed"));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    answer.status = status.isValid() ? status.toInt() : 0;
    if (answer.cutOff) co_return answer;
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError && !(status.isValid() && isStatusError(error)))
        throw Failure(false, error, reply->errorString());
    answer.body += reply->readAll();
    if (answer.body.size() > limits.maxBody) {
        answer.cutOff = true;
        answer.body.clear();
    }
    co_return answer;
}

}  // namespace http
