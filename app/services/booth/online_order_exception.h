#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

// The one failure of the studio server client: what to show (to guest or staff, as it
// stands), whether it is network trouble that may pass by itself, the HTTP status when the
// server answered, and whether that answer was a JSON object (the studio server's own word,
// not a proxy's or web server's page).
class OnlineOrderException : public std::exception {
public:
    OnlineOrderException(QString message, bool retry, std::optional<int> status = std::nullopt, bool heldObject = false)
        : message_(std::move(message)), utf8_(message_.toUtf8()), retry_(retry), status_(status),
          heldObject_(heldObject) {}

    const QString& message() const { return message_; }
    bool retry() const { return retry_; }
    const std::optional<int>& status() const { return status_; }
    bool heldObject() const { return heldObject_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
    bool retry_;
    std::optional<int> status_;
    bool heldObject_;
};
