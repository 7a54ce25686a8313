/*
 * Keeps an event as one JSON text in the settings, together with its setup, print count and
 * folder. text() writes it; read() fetches the stored text and hands it to fromText, which checks
 * the outer shape before building the value.
 */
#include "app/kiosk/event/saved_event.h"

#include "app/models/json_read.h"
#include "app/models/json_text.h"
#include "app/services/settings/settings_store.h"

namespace {

using Json = nlohmann::ordered_json;

const Json& requiredObject(const Json& json, std::string_view key) {
    const Json* member = jsonread::object(json, key);
    if (!member) throw JsonTypeError("\"" + std::string(key) + "\" is missing");
    return *member;
}

}  // namespace

QString SavedEvent::text() const {
    Json json = Json::object();
    json["event"] = event.toJson();
    json["setup"] = setup.toJson();
    json["prints"] = prints;
    json["folder"] = folder ? Json(folder->string()) : Json(nullptr);
    return QString::fromStdString(jsonText(json));
}

std::optional<SavedEvent> SavedEvent::read(const SettingsStore& store) {
    const std::optional<QString> stored = store.storedText(kKey);
    if (!stored) return std::nullopt;
    // Something is stored but isn't a text. Throwing keeps this apart from the empty result, which
    // means that nothing is stored.
    if (!store.getString(kKey)) throw JsonTypeError("The stored event is not a text");
    return fromText(*stored);
}

SavedEvent SavedEvent::fromText(const QString& text) {
    // Parsing without exceptions marks bad input as discarded, so it is reported as the same
    // JsonTypeError as the other faults.
    const Json json = Json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) throw JsonTypeError("The stored event is not JSON");
    if (!json.is_object()) throw JsonTypeError("The stored event is not an object");
    SavedEvent saved{.event = StudioEvent::fromJson(requiredObject(json, "event")),
                     .setup = EventSetup::fromJson(requiredObject(json, "setup")),
                     .prints = jsonread::integer(json, "prints", 0)};
    const std::string folder = jsonread::text(json, "folder");
    // An empty text leaves the folder unset instead of making an empty path.
    if (!folder.empty()) saved.folder = folder;
    return saved;
}
