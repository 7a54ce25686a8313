#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Where one queued file goes on Drive and with whose access. Every field is a text or
// unknown; JSON form {"id", "n", "a", "o", "e", "v", "pv", "r", "c"} in that order, "id" and
// "n" written as null when unknown, the others left out.
class DriveTarget {
public:
    struct Fields {
        std::optional<QString> id{};         // "id": the folder that holds this target's folders
        std::optional<QString> name{};       // "n": booth session or order name
        std::optional<QString> account{};    // "a": none = the studio's own account; "kiosk" = borrowed
        std::optional<QString> originals{};  // "o"
        std::optional<QString> edited{};     // "e"
        std::optional<QString> videos{};     // "v"
        std::optional<QString> previews{};   // "pv": the small copies of an order page
        std::optional<QString> route{};      // "r": groups the uploads of one order or event
        std::optional<QString> owner{};      // "c": the studio's Drive account that owns the folders
    };

    DriveTarget() = default;
    explicit DriveTarget(Fields fields) : fields_(std::move(fields)) {}

    const std::optional<QString>& id() const { return fields_.id; }
    const std::optional<QString>& name() const { return fields_.name; }
    const std::optional<QString>& account() const { return fields_.account; }
    const std::optional<QString>& originals() const { return fields_.originals; }
    const std::optional<QString>& edited() const { return fields_.edited; }
    const std::optional<QString>& videos() const { return fields_.videos; }
    const std::optional<QString>& previews() const { return fields_.previews; }
    const std::optional<QString>& route() const { return fields_.route; }
    const std::optional<QString>& owner() const { return fields_.owner; }
    const Fields& fields() const { return fields_; }

    // Each field given in `patch` replaces this target's.
    DriveTarget copyWith(const Fields& patch) const;

    // The route, else the name.
    std::optional<QString> group() const;
    // Same account kind and same group (both known).
    bool belongsWith(const DriveTarget& other) const;

    nlohmann::ordered_json toJson() const;
    // None unless `json` is an object; a key that holds no text reads as unknown.
    static std::optional<DriveTarget> fromJson(const nlohmann::json& json);

    friend bool operator==(const DriveTarget& a, const DriveTarget& b) { return a.toJson() == b.toJson(); }

private:
    Fields fields_;
};
