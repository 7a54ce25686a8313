#pragma once

#include <QMainWindow>
#include <functional>
#include <qcoro/qcorotask.h>

#include "channels/binary_messenger.h"

namespace host {

// The application's entry: `startup::main` in the program.
using Entry = std::function<QCoro::Task<>(channels::BinaryMessenger& messenger, QMainWindow& window)>;

// Runs the program in the application object the caller made: the channels between the
// application and the native side, the main window with its window channel, the camera
// plug-in, then `entry`; the window is shown once the entry has put its root in place.
// Returns the exit code: 0 when the main window has closed, 1 when it could not be made or
// the entry failed (its error then goes to stderr).
int runProgram(const Entry& entry);

}  // namespace host
