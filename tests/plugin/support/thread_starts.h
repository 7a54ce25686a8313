#pragma once

#include <atomic>

#include "thread_starter.h"

namespace tethra::testing {

// Starts the plug-in's threads, or fails as a system out of threads does.
class ThreadStarts {
public:
    StartThread starter();
    // From now on, every start throws std::system_error with this errno; 0 starts again.
    void failWith(int error) { error_ = error; }

private:
    std::atomic<int> error_{0};
};

}  // namespace tethra::testing
