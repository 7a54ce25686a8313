#pragma once

#include <functional>

class AppController;
class QWidget;

// The studio's ways into the kiosk's screens, which live apart from it. Each is set once at
// start by the program's entry, where its screen is part of the program; a control whose call
// is empty is left out, or does nothing when pressed.
struct KioskCalls {
    using Call = std::function<void(QWidget* context, AppController& app)>;

    // The choice between the customer kiosk and the event booth, then the chosen screen.
    static inline Call openSelfbooth;
    // The studio account: sign-in, the Drive lent to the booth and their problems.
    static inline Call showAccountDialog;
};
