#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

// One HTTP exchange within time limits of our own (Qt's transfer timeout only measures
// idle time): one to the answer's headers, then, when given, one from the headers to the
// body's end; without it the first limit runs on to the end. No redirect is followed: a
// 3xx is an answer like any other. UI thread only.
namespace http {

// Whether requests to `url` keep what they carry off the network: HTTPS, or plain HTTP to
// this computer ("localhost" or a loopback address).
bool staysPrivate(const QUrl& url);

struct Limits {
    std::chrono::milliseconds toHeaders;
    std::optional<std::chrono::milliseconds> headersToEnd;
    // A longer body is not read on: the answer comes back cut off.
    qint64 maxBody;
};

struct Answer {
    int status = 0;
    QByteArray body;
    // The body went beyond the limit; `body` is then empty.
    bool cutOff = false;
};

// No whole answer: a limit passed, or the transport failed (also after the headers).
class Failure : public std::runtime_error {
public:
    Failure(bool timedOut, QNetworkReply::NetworkError error, QString description)
        : std::runtime_error(description.toStdString()), timedOut(timedOut), error(error),
          description(std::move(description)) {}

    bool timedOut;
    QNetworkReply::NetworkError error;
    QString description;
};

// Sends `method` with `body` (none for an empty body) and awaits the whole answer.
QCoro::Task<Answer> exchange(QNetworkAccessManager& client, QNetworkRequest request, QByteArray method,
                             std::optional<QByteArray> body, Limits limits);

}  // namespace http
