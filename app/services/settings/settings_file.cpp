#include "app/services/settings/settings_file.h"

#include <string_view>

#include "app/models/json_structure.h"

std::optional<nlohmann::json> parseSettingsObject(QByteArrayView bytes) {
    if (!bytes.isValidUtf8()) return std::nullopt;
    // Writing a deeper value back would recurse once per level.
    if (json_structure::nestingDepth(std::string_view(bytes.data(), std::size_t(bytes.size()))) > kMaxSettingsDepth)
        return std::nullopt;
    nlohmann::json value = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}
