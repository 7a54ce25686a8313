/*
 * Turns looks into their stored JSON and back, and supplies the texts they are shown under. Stored
 * texts are fixed names, while shown texts pass through l10n::tr, except the names of looks under
 * `mine`. Reading is strict about the parts a look cannot do without and throws at a mismatch, but
 * lenient about the category.
 */
#include "app/services/looks/preset.h"

#include "app/l10n/tr.h"
#include "app/models/enum_names.h"
#include "app/models/json_read.h"

namespace {

// In the order of PresetCategory's enumerators. These texts go into stored looks: after renaming
// one, looks stored under the former text would read as `mine`.
constexpr std::array<std::string_view, 7> kCategoryNames = {"natural", "portrait", "bright", "film",
                                                            "moody",   "bw",       "mine"};

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

std::string requiredText(const nlohmann::ordered_json& object, std::string_view key) {
    if (!jsonread::present(object, key)) {
        throw JsonTypeError("A look has no \"" + std::string(key) + "\"");
    }
    return jsonread::text(object, key);
}

// A missing "fields" gives nullopt and an empty array gives an empty list; toJson relies on the
// difference to write back what was read. One element that is no text rejects the whole look.
std::optional<QStringList> readFields(const nlohmann::ordered_json& object) {
    const nlohmann::ordered_json* fields = jsonread::present(object, "fields");
    if (!fields) return std::nullopt;
    if (!fields->is_array()) throw JsonTypeError("A look's \"fields\" is not an array");
    QStringList names;
    for (const auto& field : *fields) {
        if (!field.is_string()) throw JsonTypeError("A look's \"fields\" holds a non-text");
        names << fromUtf8(field.get<std::string>());
    }
    return names;
}

}  // namespace

std::string_view name(PresetCategory category) {
    return models::memberName(kCategoryNames, category);
}

std::optional<PresetCategory> presetCategoryNamed(std::string_view name) {
    return models::memberNamed<PresetCategory>(kCategoryNames, name);
}

QString label(PresetCategory category) {
    switch (category) {
    case PresetCategory::natural: return l10n::tr(QStringLiteral("Natural"));
    case PresetCategory::portrait: return l10n::tr(QStringLiteral("Portrait"));
    case PresetCategory::bright: return l10n::tr(QStringLiteral("Bright"));
    case PresetCategory::film: return l10n::tr(QStringLiteral("Film"));
    case PresetCategory::moody: return l10n::tr(QStringLiteral("Moody"));
    case PresetCategory::bw: return l10n::tr(QStringLiteral("B&W"));
    case PresetCategory::mine: return l10n::tr(QStringLiteral("My looks"));
    }
    // Reached only by a value without a case above, which gets an empty label.
    return {};
}

Preset::Preset(QString id, QString storedName, PresetCategory category, Adjustments adjustments,
               std::optional<QStringList> fields)
    : id_(std::move(id)),
      storedName_(std::move(storedName)),
      category_(category),
      adjustments_(std::move(adjustments)),
      fields_(std::move(fields)) {}

QString Preset::name() const {
    return category_ == PresetCategory::mine ? storedName_ : l10n::tr(storedName_);
}

nlohmann::ordered_json Preset::toJson() const {
    nlohmann::ordered_json json;
    json["id"] = id_.toStdString();
    json["name"] = storedName_.toStdString();
    // The leading :: is needed, since plain `name` would find the member function, which takes no
    // category.
    json["category"] = std::string(::name(category_));
    json["adjustments"] = adjustments_.toJson();
    if (fields_) {
        // Creating the array before the loop makes an empty list come out as [] instead of losing
        // its key.
        json["fields"] = nlohmann::ordered_json::array();
        for (const QString& field : *fields_) json["fields"].push_back(field.toStdString());
    }
    return json;
}

Preset Preset::fromJson(const nlohmann::ordered_json& object) {
    if (!object.is_object()) throw JsonTypeError("A look is not a JSON object");
    QString id = fromUtf8(requiredText(object, "id"));
    QString storedName = fromUtf8(requiredText(object, "name"));
    const nlohmann::ordered_json* adjustments = jsonread::object(object, "adjustments");
    if (!adjustments) throw JsonTypeError("A look has no \"adjustments\"");
    const nlohmann::ordered_json* category = jsonread::present(object, "category");
    // Both a number such as 3 and an unknown text give nullopt here, so the look lands in `mine`
    // and its stored name is shown untranslated.
    const auto member = category && category->is_string()
                            ? presetCategoryNamed(category->get_ref<const std::string&>())
                            : std::nullopt;
    return Preset(std::move(id), std::move(storedName), member.value_or(PresetCategory::mine),
                  Adjustments::fromJson(*adjustments), readFields(object));
}
