#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <functional>

class AppController;
class QWidget;
struct KioskTheme;

// The studio's ways into the kiosk's screens, which live apart from it. Each is set once at
// start by the program's entry, where its screen is part of the program; a control whose call
// is empty is left out, or does nothing when pressed.
struct KioskCalls {
    // Completes when the screen it opened has been left again (at once when `context` is gone).
    using Opening = std::function<QCoro::Task<>(QWidget* context, AppController& app)>;

    // The choice between the customer kiosk and the event booth, then the chosen screen.
    static inline Opening openSelfbooth;
    // The saved event's page when there is a saved event, else the kiosk page, without asking.
    static inline Opening openSelfboothDirectly;
    // The studio account: sign-in, the Drive lent to the booth and their problems.
    static inline Opening showAccountDialog;
    // The kiosk's own settings: studio account, staff PIN, idle time.
    static inline Opening showKioskSettingsDialog;
    // The "Selfbooth look" dialog, which applies the chosen skin.
    static inline Opening showKioskThemePicker;

    // The panel that edits the selfbooth's style and shooting settings; fills its space.
    static inline std::function<QWidget*(AppController& app, QWidget* parent)> selfboothStylePanel;
    // "Open kiosk" and, with `withSettings`, "Kiosk settings…".
    static inline std::function<QWidget*(AppController& app, bool withSettings, QWidget* parent)> kioskActions;
    // A picture of one screen of a skin (aspect 1.6) in a box rounded by `radius`.
    static inline std::function<QWidget*(const KioskTheme& theme, const QString& screen, qreal radius,
                                         QWidget* parent)>
        kioskThemeShot;
};
