#include "app/services/output/slot_frame.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using Json = nlohmann::json;

[[noreturn]] void wrongKind(const char* key) {
    throw std::runtime_error(std::string("A slot frame's \"") + key + "\" has the wrong kind");
}

QString textOf(const Json& value) { return QString::fromStdString(value.get<std::string>()); }

// A text, the empty text when missing.
QString textAt(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) return {};
    if (!found->is_string()) wrongKind(key);
    return textOf(*found);
}

std::optional<QString> optionalTextAt(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    if (!found->is_string()) wrongKind(key);
    return textOf(*found);
}

double numberAt(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) wrongKind(key);
    return found->get<double>();
}

// A number cut toward zero, kept within the integers.
int integerAt(const Json& object, const char* key) {
    if (const auto found = object.find(key); found != object.end() && found->is_number_integer()) {
        const auto value = found->get<long long>();
        return int(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    const double value = std::trunc(numberAt(object, key));
    return int(std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

QString idOf(const Json& object) {
    const auto found = object.find("id");
    if (found == object.end()) wrongKind("id");
    return found->is_string() ? textOf(*found) : QString::fromStdString(found->dump());
}

const char* sourceName(SlotFrameSource source) { return source == SlotFrameSource::local ? "local" : "studio"; }

}  // namespace

QString SlotFrame::key() const { return QString::fromLatin1(sourceName(f_.source)) + QLatin1Char(':') + f_.id; }

SlotFrame SlotFrame::withPath(QString path) const {
    Fields fields = f_;
    fields.path = std::move(path);
    return SlotFrame(std::move(fields));
}

nlohmann::ordered_json SlotFrame::toJson() const {
    nlohmann::ordered_json slotRects = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < f_.slotRects.size(); ++i) {
        const QRectF& slot = f_.slotRects[i];
        nlohmann::ordered_json object = {
            {"x", slot.left()}, {"y", slot.top()}, {"w", slot.width()}, {"h", slot.height()}};
        if (i < f_.tilts.size() && f_.tilts[i]) {
            const nlohmann::ordered_json tilt = f_.tilts[i]->toJson();
            for (const auto& [key, value] : tilt.items()) object[key] = value;
        }
        slotRects.push_back(std::move(object));
    }
    const auto optionalText = [](const std::optional<QString>& text) {
        return text ? nlohmann::ordered_json(text->toStdString()) : nlohmann::ordered_json();
    };
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = f_.id.toStdString();
    json["name"] = f_.name.toStdString();
    json["category"] = f_.category.toStdString();
    json["width"] = f_.width;
    json["height"] = f_.height;
    json["slots"] = std::move(slotRects);
    json["source"] = sourceName(f_.source);
    json["imageUrl"] = optionalText(f_.imageUrl);
    json["path"] = optionalText(f_.path);
    return json;
}

SlotFrame SlotFrame::fromJson(const Json& json) {
    if (!json.is_object()) throw std::runtime_error("A slot frame is not an object");
    Fields fields;
    fields.id = idOf(json);
    fields.name = textAt(json, "name");
    fields.category = textAt(json, "category");
    fields.width = integerAt(json, "width");
    fields.height = integerAt(json, "height");
    if (const auto slotRects = json.find("slots"); slotRects != json.end()) {
        if (!slotRects->is_array()) wrongKind("slots");
        for (const Json& slot : *slotRects) {
            if (!slot.is_object()) wrongKind("slots");
            fields.slotRects.emplace_back(numberAt(slot, "x"), numberAt(slot, "y"), numberAt(slot, "w"),
                                      numberAt(slot, "h"));
            fields.tilts.push_back(SlotTilt::fromJson(slot));
        }
    }
    const auto source = json.find("source");
    fields.source = source != json.end() && source->is_string() && source->get<std::string>() == "local"
                        ? SlotFrameSource::local
                        : SlotFrameSource::studio;
    fields.imageUrl = optionalTextAt(json, "imageUrl");
    fields.path = optionalTextAt(json, "path");
    return SlotFrame(std::move(fields));
}

std::size_t qHash(const SlotFrame& frame, std::size_t seed) { return qHash(frame.key(), seed); }
