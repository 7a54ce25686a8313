#pragma once

#include <QString>
#include <functional>

#include "app/kiosk/screens/kiosk_screen.h"

class Clock;
class KioskController;
struct OnlineOrderPreview;

// The screen of the order step: the booking the guest's PIN found, to check before the clock
// of the session starts, with the start (or continue) and the way back. Nothing is redeemed
// before the guest presses start.
class OnlineOrderScreen : public KioskScreen {
    Q_OBJECT
public:
    // `wall` tells how long a running session has left; `staff` is the page's staff access,
    // called on a long press on the logo.
    OnlineOrderScreen(KioskController& kiosk, const Clock& wall, std::function<void()> staff,
                      QWidget* parent = nullptr);

    // "{time} left" of a running session whose end is still to come, else "{n} minutes".
    static QString shootingTime(const OnlineOrderPreview& preview, const QDateTime& now);

protected:
    QWidget* build(bool portrait) override;

private:
    QWidget* _greeting(const OnlineOrderPreview& preview, int textWidth);
    QWidget* _card(const OnlineOrderPreview& preview);
    QWidget* _actions(const OnlineOrderPreview& preview);
    QWidget* _footnote();

    KioskController& kiosk_;
    const Clock& wall_;
    std::function<void()> staff_;
};
