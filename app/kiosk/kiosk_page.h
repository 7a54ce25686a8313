#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/support/repeating_timer.h"

class PinDots;
class PinPad;
class QLabel;
class StaffPinLock;
class ThemedLabel;
class IconButton;

// The staff's lock on the guest pages: the staff PIN typed on a keypad, in the studio's light
// theme. Its outcome is true for the right PIN, false when closed with its close button and
// none when dismissed otherwise; callers take anything but true as a refusal. While the lock
// counts too many misses the pad is off and the dialog says how long to wait.
class StaffPinDialog : public QDialog {
    Q_OBJECT
public:
    using TimerFactory = std::function<std::unique_ptr<SingleShotScheduler>()>;

    // `pin` is the kiosk's staff PIN (4 to 8 digits). `lock` and `timer` are the program's
    // unless a test passes its own time.
    explicit StaffPinDialog(QString pin, QWidget* parent = nullptr, StaffPinLock* lock = nullptr,
                            const TimerFactory& timer = nullptr);
    ~StaffPinDialog() override;

    std::optional<bool> outcome() const;
    const QString& typed() const { return typed_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    static constexpr int closedResult = 2;

    void _digit(const QString& digit);
    void _clear();
    void _back();
    // The note and the pad as the lock and the last entry leave them.
    void _show();
    void _retranslate();

    QString pin_;
    StaffPinLock& lock_;
    QString typed_;
    bool wrong_ = false;
    RepeatingTimer wait_;
    ThemedLabel* title_ = nullptr;
    IconButton* close_ = nullptr;
    PinDots* dots_ = nullptr;
    ThemedLabel* note_ = nullptr;
    PinPad* pad_ = nullptr;
};
