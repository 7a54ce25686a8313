#include "platform/folders.h"

#include <cstdlib>
#include <string_view>

#include "platform/file_names.h"

namespace platform {
namespace {

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// The user's data folder as the XDG base directories define it; a relative
// $XDG_DATA_HOME is ignored, as that definition asks.
std::string dataHome() {
    if (const auto xdg = environment("XDG_DATA_HOME"); xdg.starts_with('/')) return std::string(xdg);
    if (const auto home = environment("HOME"); !home.empty()) return JoinPath(home, ".local/share");
    return {};
}

}  // namespace

std::string HomeFolder() {
    std::string_view base = environment("USERPROFILE");
    if (base.empty()) base = environment("HOME");
    if (base.empty()) base = ".";
    return std::string(base);
}

std::string DefaultDestination() { return JoinPath(HomeFolder(), "Pictures/Caprivo"); }

std::string LogFilePath() {
    std::string base(environment("LOCALAPPDATA"));
    if (base.empty()) base = dataHome();
    if (base.empty()) return {};
    return JoinPath(base, "Orvela/Orvela.log");
}

}  // namespace platform
