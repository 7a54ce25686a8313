#include "app/engine/memory.h"

namespace engine {

std::string mb(std::optional<std::uint64_t> bytes) {
    if (!bytes) return "?";
    return std::to_string(*bytes / (1024 * 1024)) + " MB";
}

}  // namespace engine
