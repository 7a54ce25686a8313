#pragma once

#include <QDateTime>

// The wall clock, injected where the time of a change matters (history steps, new photos),
// so that tests can set it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
