#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

// The one failure of the studio server client: what to show (to guest or staff, as it
// stands), whether it is network trouble that may pass by itself, and the HTTP status
// when the server answered.
class OnlineOrderException : public std::exception {
public:
    OnlineOrderException(QString message, bool retry, std::optional<int> status = std::nullopt)
        : message_(std::move(message)), utf8_(message_.toUtf8()), retry_(retry), status_(status) {}

    const QString& message() const { return message_; }
    bool retry() const { return retry_; }
    const std::optional<int>& status() const { return status_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
    bool retry_;
    std::optional<int> status_;
};
