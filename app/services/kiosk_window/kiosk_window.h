#pragma once

#include <qcoro/qcorotask.h>

#include "app/channels/method_channel_client.h"
#include "channels/binary_messenger.h"

// The booth's hold on the program's window, through the host's window channel: locked, the
// window is borderless, topmost, as large as its monitor and refuses to close; unlocked, it
// has its earlier style and place again.
class KioskWindow {
public:
    // `messenger` is the application's end of the channels; it must outlive this object.
    explicit KioskWindow(channels::BinaryMessenger& messenger);

    // Asks the host to lock the window (`on`) or to give it back. A host without the window
    // channel leaves the window as it is, silently; an error answer is logged as
    // "Kiosk window: " and its message; both complete normally. Any other failure passes on.
    // The task does not need this object once started.
    QCoro::Task<> lock(bool on) const;

private:
    MethodChannelClient window_;
};
