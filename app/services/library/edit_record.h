#pragma once

#include <QHash>
#include <QString>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/models/edit_record_entry.h"

// The edit record: one JSON object file beside a folder's photos, holding a member per
// recorded photo, keyed by the file name (with extension, as on disk; see keyOf).
namespace edit_record {

inline constexpr std::string_view kFileName = ".caprivo.json";

// The record file of `folder`.
std::filesystem::path fileIn(const std::filesystem::path& folder);

// The member key of the photo file named `fileName`: the name itself when it is UTF-8, else
// "/" and the name's bytes percent-encoded (a reversible escape that no UTF-8 name can equal,
// since no file name holds a '/'), so two names never share a key.
QString keyOf(const std::filesystem::path& fileName);

// The compact text of one photo's member value: its recipe's JSON form followed by "look",
// "intensity", "rating", "marked", and "issues" and "uploadAnyway" when set.
std::string _savedJson(const EditRecordEntry& entry);

// The compact text of a record holding these members, by their keys, in this order. Of
// members with the same key the first is kept.
std::string encode(const std::vector<std::pair<QString, EditRecordEntry>>& members);

struct ReadResult {
    QHash<QString, EditRecordEntry> entries;
    // Something stored was not taken: the file as a whole, or some of its members.
    bool damaged = false;
};

// Reads a record's text. A member that cannot be read (a wrong type, a number no double
// holds, a text that is not UTF-8) is skipped and logged, the others load; text that is no
// JSON object loads nothing; empty text is an empty record.
ReadResult parse(std::string_view text);
// Reads the record file; a missing file is an empty record, an unreadable one is damaged.
ReadResult _readSidecar(const std::filesystem::path& file);

}  // namespace edit_record
