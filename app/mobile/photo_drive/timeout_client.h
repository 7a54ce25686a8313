#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QObject;

namespace drive {

// An HTTP answer as read.
struct Answer {
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    // The first header of that name, any case.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

// No connection reached the server, or it broke off (a drop).
class NetworkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The answer did not come in time.
class TimedOut : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program's HTTP client with a time limit on each request, counted from its start until
// the answer's headers arrive (a streamed upload's headers come after its whole body).
class TimeoutClient {
public:
    // `timeoutText` is the translated message of a late answer; the address is added to it.
    TimeoutClient(QObject* owner, QString timeoutText);

    QCoro::Task<Answer> send(QNetworkRequest request, QByteArray verb, QByteArray body,
                             std::chrono::milliseconds limit);
    // Streams `body` (opened, from its start to its end); `sent` is told the bytes gone out.
    QCoro::Task<Answer> send(QNetworkRequest request, QByteArray verb, QIODevice* body,
                             std::chrono::milliseconds limit, std::function<void(qint64 sent)> sent);

private:
    QCoro::Task<Answer> _await(QNetworkReply* reply, std::chrono::milliseconds limit,
                               std::function<void(qint64)> sent);

    QNetworkAccessManager* http_;
    QString timeoutText_;
};

}  // namespace drive
