#pragma once

#include <QDebug>
#include <QString>
#include <exception>
#include <qcoro/qcorotask.h>

// The event booth's diagnostic lines, "[event] " and the area ("session: ", "share: ",
// "print: ", "frames: ", "start: "), on the debug console only.
namespace event_log {

inline void line(const char* area, const QString& text) {
    qDebug().noquote() << QStringLiteral("[event] ") + QString::fromLatin1(area) + text;
}

// Runs `task` on without anyone waiting for it; a failure becomes a line of `area`.
template <typename T>
QCoro::Task<> detach(QCoro::Task<T> task, const char* area) {
    try {
        co_await task;
    } catch (const std::exception& error) {
        line(area, QString::fromUtf8(error.what()));
    }
}

}  // namespace event_log
