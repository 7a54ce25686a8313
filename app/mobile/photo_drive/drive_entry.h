#pragma once

#include <QString>
#include <filesystem>
#include <optional>

#include "app/mobile/photo_drive/drive_target.h"

namespace drive {

// One queued file. Written as compact JSON: an original {"p", "t"}, its light copy
// {"p", "l", "t"}, an edited copy {"k", "p", "s", "r", "t"} ("t" only with a target).
// Two older forms are read: "e:<key>\n<path>" (an edited copy) and a bare path (an original).
struct Entry {
    std::filesystem::path path{};             // "p"
    std::optional<QString> key{};             // "k": edited copies only
    std::optional<QString> source{};          // "s": the file name of the photo an edited copy is of
    bool replace = false;                   // "r"
    bool light = false;                     // "l": a small copy, deleted after its upload
    std::optional<DriveTarget> target{};      // "t"

    bool isEdited() const { return key.has_value(); }

    QString text() const;
    // None for a JSON entry without a text "p" (or no JSON object at all).
    static std::optional<Entry> parse(const QString& text);

    friend bool operator==(const Entry&, const Entry&) = default;
};

}  // namespace drive
