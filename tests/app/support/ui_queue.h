#pragma once

#include <QCoreApplication>

namespace testsupport {

// Runs the tasks queued on the Qt loop, and those they queue in turn (each round takes the
// events posted before it): a reply or event crossing the channel hub takes a few rounds.
inline void drainUiQueue() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

}  // namespace testsupport
