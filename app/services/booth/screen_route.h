#pragma once

#include <string_view>

// Which of the customer screen's six answers a request target asks for. Only the targets
// under the key, compared byte for byte up to "?", are routes; nothing is decoded, so no
// other spelling ("..", "%2e", "//", "\") reaches one.
enum class ScreenRoute { page, state, latest, live, qr, none };

ScreenRoute screenRouteOf(std::string_view target, std::string_view key);
