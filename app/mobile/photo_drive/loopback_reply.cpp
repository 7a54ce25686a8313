#include "app/mobile/photo_drive/loopback_reply.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <qcoro/qcorosignal.h>
#include <stdexcept>

#include "app/l10n/tr.h"

namespace {

// A browser's GET fits well within this; anything longer is no reply of ours.
constexpr qsizetype kMaxRequest = 16 * 1024;

QByteArray page(int status, const char* reason, const QString& text) {
    const QByteArray body = "<!doctype html><meta charset=\"utf-8\"><title>Orvela</title><p>" +
                            text.toHtmlEscaped().toUtf8() + "</p>\n";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n" + body;
}

}  // namespace

LoopbackReply::LoopbackReply(QString state, QObject* parent) : QObject(parent), state_(std::move(state)) {
    if (!server_.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error(server_.errorString().toStdString());
    redirectUri_ = QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort());
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // Each connection outlives the wait until its page has gone out.
            socket->setParent(nullptr);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void LoopbackReply::_serve(QTcpSocket* socket) {
    const QByteArray received = socket->peek(kMaxRequest + 1);
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (received.size() > kMaxRequest) {
            socket->write(page(431, "Request Header Fields Too Large", {}));
            socket->disconnectFromHost();
        }
        return;
    }
    socket->read(headEnd + 4);
    const QList<QByteArray> line = received.left(received.indexOf("\r\n")).split(' ');
    const QUrl target = line.size() == 3 ? QUrl(QString::fromLatin1(line[1])) : QUrl();
    if (line.size() != 3 || line[0] != "GET" || target.path() != QLatin1String("/") || ended_) {
        socket->write(page(404, "Not Found", {}));
        socket->disconnectFromHost();
        return;
    }
    const QUrlQuery query(target);
    if (query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != state_) {
        outcome_.mismatched = true;
        socket->write(page(400, "Bad Request",
                           l10n::tr(QStringLiteral("The reply did not match this sign-in. Try again from Orvela."))));
        socket->disconnectFromHost();
        return;
    }
    const bool failed = query.hasQueryItem(QStringLiteral("error"));
    socket->write(page(200, "OK", failed ? failedPage_ : donePage_));
    socket->disconnectFromHost();
    outcome_.kind = Outcome::Kind::answered;
    outcome_.query = query;
    ended_ = true;
    server_.close();
    emit ended();
}

QCoro::Task<LoopbackReply::Outcome> LoopbackReply::wait(std::chrono::milliseconds limit) {
    if (!ended_) {
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, [this] {
            ended_ = true;
            server_.close();
            emit ended();
        });
        timer.start(limit);
        co_await qCoro(this, &LoopbackReply::ended);
    }
    co_return outcome_;
}
