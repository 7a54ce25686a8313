#include "host/print_settings.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace host {

namespace {

using nlohmann::json;

bool readText(const json& object, const char* key, std::string& out) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return false;
    out = found->get<std::string>();
    return true;
}

bool readInt(const json& object, const char* key, int& out) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return false;
    if (found->is_number_unsigned()) {
        const auto value = found->get<uint64_t>();
        if (value > uint64_t(std::numeric_limits<int>::max())) return false;
        out = int(value);
        return true;
    }
    const auto value = found->get<int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
    out = int(value);
    return true;
}

}  // namespace

DevMode DevModeBytes(const PrintSettings& settings) {
    const nlohmann::ordered_json object = {
        {"printer", settings.printer},
        {"media", settings.media},
        {"width", settings.width},
        {"height", settings.height},
        {"orientation", settings.landscape ? "landscape" : "portrait"},
        {"resolution", settings.resolution},
        {"colorMode", settings.colorMode},
        {"copies", settings.copies},
    };
    const std::string text = object.dump();
    return DevMode(text.begin(), text.end());
}

std::optional<PrintSettings> ParseDevMode(const DevMode& bytes) {
    const json object = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!object.is_object()) return std::nullopt;
    PrintSettings settings;
    std::string orientation;
    if (!readText(object, "printer", settings.printer) || !readText(object, "media", settings.media) ||
        !readInt(object, "width", settings.width) || !readInt(object, "height", settings.height) ||
        !readText(object, "orientation", orientation) || !readInt(object, "resolution", settings.resolution) ||
        !readText(object, "colorMode", settings.colorMode) || !readInt(object, "copies", settings.copies))
        return std::nullopt;
    if (orientation != "portrait" && orientation != "landscape") return std::nullopt;
    settings.landscape = orientation == "landscape";
    return settings;
}

}  // namespace host
