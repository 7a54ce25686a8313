/*
 * Defines named colour references, each a list of numbers with an id, and their JSON form.
 * Built-in ones carry a category, and that category decides whether the name is translated when
 * shown. Reading checks the shape of the JSON and throws `JsonTypeError` on a mismatch, while
 * writing stores the untranslated name.
 */
#include "app/services/looks/color_ref.h"

#include "app/l10n/tr.h"
#include "app/models/json_read.h"

namespace {

// Puts "sys-" before the key, so "amber" becomes the id "sys-amber". The name is decoded as UTF-8,
// which "Café" needs.
ColorRef _sys(const char* key, const char* name, ColorRefCategory category,
              std::vector<double> stats) {
    return ColorRef(QStringLiteral("sys-") + QLatin1String(key), QString::fromUtf8(name),
                    std::move(stats), category);
}

// Throws both when `present` finds no value and when the value is not a string, so a number is
// refused rather than converted. An empty string passes.
QString requiredText(const nlohmann::ordered_json& object, std::string_view key) {
    const auto* value = jsonread::present(object, key);
    if (!value || !value->is_string()) {
        throw JsonTypeError("A colour reference needs the text \"" + std::string(key) + "\"");
    }
    return QString::fromStdString(value->get<std::string>());
}

}  // namespace

// The enumerator's numeric value is the index, so the words must stay in the order of
// `ColorRefCategory`, and a new category needs its word at the matching position. Translation
// happens on each call, not when the table is built.
QString label(ColorRefCategory category) {
    static const std::array<const char*, 8> labels = {"Hot", "Street", "Green", "Sea",
                                                      "Day", "Travel", "Food",  "Pet"};
    return l10n::tr(QString::fromLatin1(labels[static_cast<std::size_t>(category)]));
}

ColorRef::ColorRef(QString id, QString storedName, std::vector<double> stats,
                   std::optional<ColorRefCategory> category)
    : id_(std::move(id)),
      storedName_(std::move(storedName)),
      stats_(std::move(stats)),
      category_(category) {}

// A reference without a category shows its name exactly as stored, so one a user called "Forest"
// is not translated even though a built-in shares that name.
QString ColorRef::name() const {
    return category_ ? l10n::tr(storedName_) : storedName_;
}

// Writes `storedName_` rather than `name()`, so the saved text does not depend on the display
// language. The category is left out, so reading the object back cannot restore it.
nlohmann::ordered_json ColorRef::toJson() const {
    nlohmann::ordered_json form = nlohmann::ordered_json::object();
    form["id"] = id_.toStdString();
    form["name"] = storedName_.toStdString();
    form["stats"] = stats_;
    return form;
}

ColorRef ColorRef::fromJson(const nlohmann::ordered_json& object) {
    if (!object.is_object()) throw JsonTypeError("A colour reference is a JSON object");
    QString id = requiredText(object, "id");
    QString name = requiredText(object, "name");
    // Tested before `reals` is called so that absent stats get an error of their own.
    if (!jsonread::present(object, "stats")) {
        throw JsonTypeError("A colour reference needs its \"stats\"");
    }
    return ColorRef(std::move(id), std::move(name), jsonread::reals(object, "stats"));
}

const std::vector<ColorRef>& ColorRef::builtIn() {
    using C = ColorRefCategory;
    // Built once and shared. It keeps the untranslated names, so a later change of language still
    // reaches them through `name()`.
    static const std::vector<ColorRef> references = {
        _sys("amber", "Amber Street", C::hot, {52, 20, 8, 8, 22, 14}),
        _sys("cocoa", "Cocoa", C::hot, {42, 19, 10, 8, 18, 12}),
        _sys("linen", "Linen", C::hot, {64, 16, 3, 5, 12, 8}),
        _sys("concrete", "Concrete", C::street, {50, 22, 0, 4, 3, 6}),
        _sys("night-teal", "Night Teal", C::street, {40, 24, -6, 9, -6, 12}),
        _sys("brick", "Brick", C::street, {48, 21, 12, 9, 16, 12}),
        _sys("forest", "Forest", C::green, {45, 20, -12, 10, 16, 12}),
        _sys("matcha", "Matcha", C::green, {58, 17, -8, 7, 18, 10}),
        _sys("fern", "Fern", C::green, {52, 22, -15, 12, 22, 14}),
        _sys("lagoon", "Lagoon", C::sea, {58, 20, -10, 10, -14, 14}),
        _sys("coast", "Coast", C::sea, {66, 16, -4, 6, -6, 10}),
        _sys("deep-blue", "Deep Blue", C::sea, {42, 22, -2, 8, -22, 14}),
        _sys("morning", "Morning", C::day, {64, 18, 2, 5, 10, 9}),
        _sys("noon", "Noon", C::day, {60, 24, 1, 6, 6, 12}),
        _sys("golden", "Golden Hour", C::day, {56, 20, 12, 8, 30, 14}),
        _sys("postcard", "Postcard", C::travel, {60, 22, 6, 10, 14, 16}),
        _sys("desert", "Desert", C::travel, {58, 18, 10, 7, 26, 12}),
        _sys("old-town", "Old Town", C::travel, {50, 19, 6, 6, 14, 10}),
        _sys("warm-table", "Warm Table", C::food, {55, 21, 14, 10, 26, 14}),
        _sys("fresh", "Fresh", C::food, {62, 20, -2, 10, 14, 14}),
        _sys("cafe", "Café", C::food, {46, 20, 9, 7, 16, 10}),
        _sys("soft-fur", "Soft Fur", C::pet, {60, 17, 5, 5, 12, 8}),
        _sys("sunny-yard", "Sunny Yard", C::pet, {60, 22, 2, 8, 20, 14}),
        _sys("cozy", "Cozy", C::pet, {50, 18, 10, 6, 18, 10}),
    };
    return references;
}
