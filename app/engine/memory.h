#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

// A memory size for the export trace: the whole mebibytes followed by " MB", "?" when the
// size is not known.
std::string mb(std::optional<std::uint64_t> bytes);

}  // namespace engine
