#include "app/mobile/photo_drive/drive_entry.h"

#include "app/models/bounded_json.h"
#include "app/models/json_text.h"

namespace drive {
namespace {

std::filesystem::path pathOf(const QString& text) { return text.toStdString(); }

std::optional<QString> textAt(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

}  // namespace

QString Entry::text() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    if (key) json["k"] = key->toStdString();
    json["p"] = path.string();
    if (key) {
        if (source) json["s"] = source->toStdString();
        json["r"] = replace;
    } else if (light) {
        json["l"] = 1;
    }
    if (target) json["t"] = target->toJson();
    return QString::fromStdString(jsonText(json));
}

std::optional<Entry> Entry::parse(const QString& text) {
    if (!text.startsWith('{')) {
        if (text.startsWith(QLatin1String("e:"))) {
            const qsizetype newline = text.indexOf('\n');
            if (newline >= 0) {
                Entry entry;
                entry.key = text.left(newline);
                entry.path = pathOf(text.mid(newline + 1));
                return entry;
            }
        }
        Entry entry;
        entry.path = pathOf(text);
        return entry;
    }
    const std::optional<nlohmann::json> decoded = bounded_json::decode(text.toStdString());
    if (!decoded || !decoded->is_object()) return std::nullopt;
    const nlohmann::json& json = *decoded;
    const std::optional<QString> path = textAt(json, "p");
    if (!path) return std::nullopt;
    Entry entry;
    entry.path = pathOf(*path);
    entry.key = textAt(json, "k");
    entry.source = textAt(json, "s");
    const auto replace = json.find("r");
    entry.replace = replace != json.end() && replace->is_boolean() && replace->get<bool>();
    const auto light = json.find("l");
    entry.light = light != json.end() && light->is_number() && light->get<double>() == 1;
    if (const auto target = json.find("t"); target != json.end()) entry.target = DriveTarget::fromJson(*target);
    return entry;
}

}  // namespace drive
