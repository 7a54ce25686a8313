#include "thread_starts.h"

#include <system_error>

namespace tethra::testing {

StartThread ThreadStarts::starter() {
    return [this](std::function<void()> body) {
        if (const int error = error_) throw std::system_error(error, std::generic_category());
        return std::thread(std::move(body));
    };
}

}  // namespace tethra::testing
