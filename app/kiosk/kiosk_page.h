#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "app/kiosk/kiosk_step.h"
#include "app/kiosk/kiosk_timing.h"
#include "app/services/kiosk_window/kiosk_window.h"
#include "app/support/repeating_timer.h"
#include "app/ui/thumbnail_cache.h"

class AppController;
class KioskCanvas;
class KioskController;
struct KioskTheme;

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
    // The outcome of a dialog that finished with `result`.
    static std::optional<bool> outcomeOf(int result);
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

// What staff chose in the staff menu.
enum class StaffAction { skip, end, exit };

// The full-window page on which the booth runs for guests, for as long as it is open: its
// own kiosk controller, the window locked, the skin's screen of the controller's step with
// the time warning and the idle prompt over it, and the staff's way out behind the staff PIN.
// Only "Exit the kiosk" in the staff menu closes it.
class KioskPage : public QWidget {
    Q_OBJECT
public:
    // `app` must outlive the page; `seams` are the program's time unless a test passes its own.
    explicit KioskPage(AppController& app, KioskSeams seams = {}, QWidget* parent = nullptr);
    ~KioskPage() override;

    // Whether the process was started to open the kiosk at once (ORVELA_KIOSK_TEST=1).
    static bool testLaunch();

    KioskController& kiosk() const;
    QWidget* screen() const { return screen_; }
    bool staffOpen() const { return staffOpen_; }

    // The staff's access: the PIN, then the staff menu and its action. Ignored while it is
    // already open. A failure is logged and leaves the page as it was.
    void openStaff();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> _staff();
    void _applySkin();
    void _refresh();
    void _makeScreen();
    void _close();

    AppController& app_;
    KioskSeams seams_;
    QPointer<KioskController> kiosk_;
    ThumbnailCache small_;
    ThumbnailCache large_;
    KioskWindow window_;
    RepeatingTimer accountRefresh_;
    bool staffOpen_ = false;
    bool shown_ = false;
    std::optional<KioskStep> screenStep_;
    const KioskTheme* theme_ = nullptr;
    struct InstalledLook {
        const KioskTheme* theme = nullptr;
        bool shooting = false;
        friend bool operator==(const InstalledLook&, const InstalledLook&) = default;
    };
    std::optional<InstalledLook> installed_;
    KioskCanvas* canvas_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* screen_ = nullptr;
    QWidget* warning_ = nullptr;
    QWidget* idle_ = nullptr;
};

// Opens the kiosk page over the current page as the held route "kiosk", fading in; completes
// when the page has been closed (at once when `context` has no navigator).
QCoro::Task<> openKiosk(QWidget* context, AppController& app, KioskSeams seams = {});
