#include "app/mobile/photo_drive/drive_target.h"

#include <array>
#include <utility>

namespace {

using Member = std::optional<QString> DriveTarget::Fields::*;

// The JSON keys in the order written; the first two are always written.
constexpr std::array<std::pair<const char*, Member>, 9> kKeys{{
    {"id", &DriveTarget::Fields::id},
    {"n", &DriveTarget::Fields::name},
    {"a", &DriveTarget::Fields::account},
    {"o", &DriveTarget::Fields::originals},
    {"e", &DriveTarget::Fields::edited},
    {"v", &DriveTarget::Fields::videos},
    {"pv", &DriveTarget::Fields::previews},
    {"r", &DriveTarget::Fields::route},
    {"c", &DriveTarget::Fields::owner},
}};
constexpr std::size_t kAlwaysWritten = 2;

}  // namespace

DriveTarget DriveTarget::copyWith(const Fields& patch) const {
    Fields fields = fields_;
    for (const auto& [key, member] : kKeys)
        if (patch.*member) fields.*member = patch.*member;
    return DriveTarget(std::move(fields));
}

std::optional<QString> DriveTarget::group() const { return fields_.route ? fields_.route : fields_.name; }

bool DriveTarget::belongsWith(const DriveTarget& other) const {
    const std::optional<QString> mine = group();
    return mine && mine == other.group() && fields_.account == other.fields_.account;
}

nlohmann::ordered_json DriveTarget::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const auto& [key, member] = kKeys[i];
        const std::optional<QString>& value = fields_.*member;
        if (value)
            json[key] = value->toStdString();
        else if (i < kAlwaysWritten)
            json[key] = nullptr;
    }
    return json;
}

std::optional<DriveTarget> DriveTarget::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    Fields fields;
    for (const auto& [key, member] : kKeys) {
        const auto found = json.find(key);
        if (found != json.end() && found->is_string())
            fields.*member = QString::fromStdString(found->get<std::string>());
    }
    return DriveTarget(std::move(fields));
}
