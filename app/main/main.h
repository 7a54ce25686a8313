#pragma once

#include <QtGlobal>
#include <qcoro/qcorotask.h>

#include "channels/binary_messenger.h"

class QMainWindow;

namespace startup {

// Runs tasks on the UI thread's event loop in the order posted, from any thread: the host
// hands it to the channels and the plug-ins.
Q_DECL_EXPORT channels::TaskPoster uiTaskPoster();

// The application's entry, which the host calls once, on the UI thread, with the
// application's end of the channels and the main window. It readies the settings store and
// the extra trusted certificates, makes the application controller, loads the stored theme
// mode and language, and puts the root of the interface (OrvelaApp) in `window`; the host
// shows the window when the task completes, so that its first frame already has the stored
// look and language. The root holds the start that goes on in the background: the AI model
// files, the worker pool, then the controller's own start, which the splash waits for; a
// failed start is shown there.
Q_DECL_EXPORT QCoro::Task<> main(channels::BinaryMessenger& messenger, QMainWindow& window);

}  // namespace startup
