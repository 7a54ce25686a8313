/*
 * Reads the input once as a request target and once as an address. A target taken for a route must
 * be one of six exact paths under the key, and a rank must lie in 0..4.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/services/booth/screen_address.h"
#include "app/services/booth/screen_route.h"

// No target but the exact paths under the key is a route; any text ranks or is refused.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr std::string_view kKey = "ABCDEFGH2345";
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ScreenRoute route = screenRouteOf(text, kKey);
    if (route != ScreenRoute::none) {
        // The query is not part of the path. Without a '?' find() gives npos and substr() keeps
        // the whole text.
        const std::string_view path = text.substr(0, text.find('?'));
        static constexpr std::string_view kRoutes[] = {"", "/", "/state.json", "/latest.jpg", "/live.mjpg", "/qr.svg"};
        bool exact = false;
        for (const std::string_view rest : kRoutes) exact = exact || path == "/" + std::string(kKey) + std::string(rest);
        if (!exact) __builtin_trap();
    }
    if (const std::optional<int> rank = screen_address::_privateRank(text); rank && (*rank < 0 || *rank > 4))
        __builtin_trap();
    return 0;
}
