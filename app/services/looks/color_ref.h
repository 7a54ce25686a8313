#pragma once

#include <QString>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// The groups of the built-in colour references, in their order.
enum class ColorRefCategory { hot, street, green, sea, day, travel, food, pet };

inline constexpr std::array<ColorRefCategory, 8> kColorRefCategories = {
    ColorRefCategory::hot,  ColorRefCategory::street, ColorRefCategory::green,
    ColorRefCategory::sea,  ColorRefCategory::day,    ColorRefCategory::travel,
    ColorRefCategory::food, ColorRefCategory::pet};

// "Hot" ... "Pet" in the interface language.
QString label(ColorRefCategory category);

// The colour character of a picture as its L*a*b* statistics (mean and deviation of L*, a*
// and b*), which a photo is matched to. Built-in references have a category; the user's
// have none.
class ColorRef {
public:
    ColorRef(QString id, QString storedName, std::vector<double> stats,
             std::optional<ColorRefCategory> category = std::nullopt);

    // "sys-" and a key for a built-in reference, "mine-" and a time for the user's.
    const QString& id() const { return id_; }
    // For a built-in reference the English name, translated when shown.
    const QString& storedName() const { return storedName_; }
    const std::vector<double>& stats() const { return stats_; }
    const std::optional<ColorRefCategory>& category() const { return category_; }

    // The name to show: the user's own text for their references, else translated.
    QString name() const;

    // {"id", "name", "stats"}; the category is not part of it.
    nlohmann::ordered_json toJson() const;
    // A user reference from {"id": text, "name": text, "stats": [numbers]}; throws
    // JsonTypeError for anything else.
    static ColorRef fromJson(const nlohmann::ordered_json& object);

    // The 24 built-in references, three per category, in their fixed order.
    static const std::vector<ColorRef>& builtIn();

private:
    QString id_;
    QString storedName_;
    std::vector<double> stats_;
    std::optional<ColorRefCategory> category_;
};
