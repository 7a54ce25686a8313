#include "app/services/booth/screen_route.h"

#include "app/services/booth/access_key.h"

ScreenRoute screenRouteOf(std::string_view target, std::string_view key) {
    target = target.substr(0, target.find('?'));
    if (target.size() < 1 + key.size() || target[0] != '/') return ScreenRoute::none;
    if (!access_key::matches(target.substr(1, key.size()), key)) return ScreenRoute::none;
    const std::string_view rest = target.substr(1 + key.size());
    if (rest.empty() || rest == "/") return ScreenRoute::page;
    if (rest == "/state.json") return ScreenRoute::state;
    if (rest == "/latest.jpg") return ScreenRoute::latest;
    if (rest == "/live.mjpg") return ScreenRoute::live;
    if (rest == "/qr.svg") return ScreenRoute::qr;
    return ScreenRoute::none;
}
