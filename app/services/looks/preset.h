#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "app/models/adjustments.h"

// The groups looks are listed in; `mine` holds the user's own.
enum class PresetCategory { natural, portrait, bright, film, moody, bw, mine };

inline constexpr std::array<PresetCategory, 7> kPresetCategories = {
    PresetCategory::natural, PresetCategory::portrait, PresetCategory::bright,
    PresetCategory::film,    PresetCategory::moody,    PresetCategory::bw,
    PresetCategory::mine};

// The member name ("natural" ... "mine"), as stored.
std::string_view name(PresetCategory category);
std::optional<PresetCategory> presetCategoryNamed(std::string_view name);
// "Natural" ... "My looks" in the interface language.
QString label(PresetCategory category);

// A named look: a recipe at full strength that is applied to a photo at a chosen strength.
class Preset {
public:
    Preset(QString id, QString storedName, PresetCategory category, Adjustments adjustments,
           std::optional<QStringList> fields = std::nullopt);

    const QString& id() const { return id_; }
    // For a built-in look the English name, translated when shown.
    const QString& storedName() const { return storedName_; }
    PresetCategory category() const { return category_; }
    const Adjustments& adjustments() const { return adjustments_; }
    // Kept from the stored form and written back unchanged.
    const std::optional<QStringList>& fields() const { return fields_; }

    // The name to show: the user's own text for their looks, else translated.
    QString name() const;

    // {"id", "name", "category", "adjustments", "fields" (only when present)}
    nlohmann::ordered_json toJson() const;
    // "id", "name" and "adjustments" are required; an unknown or missing "category" reads as
    // `mine`. Throws JsonTypeError when the form does not hold a look.
    static Preset fromJson(const nlohmann::ordered_json& object);

private:
    QString id_;
    QString storedName_;
    PresetCategory category_;
    Adjustments adjustments_;
    std::optional<QStringList> fields_;
};
