#pragma once

#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

// The redirect target of a browser sign-in: a listener on 127.0.0.1 at a free port that
// waits for the one GET carrying this sign-in's state. Every other request is answered and
// changes nothing: another path gets 404, a reply with another state a page that says it
// did not match. It stops listening once the wait ends.
class LoopbackReply : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        enum class Kind { answered, timedOut };
        Kind kind = Kind::timedOut;
        QUrlQuery query;          // of the reply with the state
        bool mismatched = false;  // a reply with another state came
    };

    // Listens at once; throws std::runtime_error when no port is free.
    explicit LoopbackReply(QString state, QObject* parent = nullptr);

    // "http://127.0.0.1:<port>/", also once the wait has ended.
    const QString& redirectUri() const { return redirectUri_; }
    // The page the browser shows for the reply with the state.
    void setPages(QString done, QString failed) {
        donePage_ = std::move(done);
        failedPage_ = std::move(failed);
    }

    QCoro::Task<Outcome> wait(std::chrono::milliseconds limit);

signals:
    void ended();

private:
    void _serve(class QTcpSocket* socket);

    QTcpServer server_;
    QString redirectUri_;
    QString state_;
    QString donePage_;
    QString failedPage_;
    Outcome outcome_;
    bool ended_ = false;
};
