#include "app/services/library/edit_record.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDebug>
#include <QSet>
#include <algorithm>
#include <limits>

#include "app/models/json_read.h"
#include "app/models/json_structure.h"
#include "app/models/json_text.h"
#include "app/support/regular_file.h"

namespace edit_record {
namespace {

using Json = nlohmann::ordered_json;

std::optional<std::vector<QualityIssue>> readIssues(const Json& member) {
    const auto it = member.find("issues");
    if (it == member.end() || !it->is_array()) return std::nullopt;
    std::vector<QualityIssue> issues;
    for (const Json& element : *it) {
        if (!element.is_string()) continue;
        if (const auto issue = qualityIssueNamed(element.get_ref<const std::string&>())) issues.push_back(*issue);
    }
    return issues;
}

// Throws JsonTypeError when a stored value has the wrong type.
EditRecordEntry readMember(const Json& member) {
    EditRecordEntry entry;
    entry.adjustments = Adjustments::fromJson(member);
    if (jsonread::present(member, "look")) entry.lookId = QString::fromStdString(jsonread::text(member, "look"));
    entry.intensity = jsonread::real(member, "intensity", 1.0);
    entry.rating = static_cast<int>(std::clamp<std::int64_t>(jsonread::integer(member, "rating", 0),
                                                             std::numeric_limits<int>::min(),
                                                             std::numeric_limits<int>::max()));
    entry.marked = jsonread::flag(member, "marked");
    entry.issues = readIssues(member);
    entry.uploadAnyway = jsonread::flag(member, "uploadAnyway");
    return entry;
}

}  // namespace

std::filesystem::path fileIn(const std::filesystem::path& folder) { return folder / kFileName; }

QString keyOf(const std::filesystem::path& fileName) {
    const std::string& bytes = fileName.native();
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    if (view.isValidUtf8()) return QString::fromUtf8(view);
    // No file name holds a '/', so no escaped key equals a plain one.
    return QLatin1Char('/') + QString::fromLatin1(view.toByteArray().toPercentEncoding());
}

std::string _savedJson(const EditRecordEntry& entry) {
    // The recipe's text is its JSON form already; the record's own keys follow its last key.
    const std::string& recipe = entry.adjustments.jsonText();
    std::string member(recipe, 0, recipe.size() - 1);
    member += ",\"look\":";
    member += entry.lookId ? jsonText(Json(entry.lookId->toStdString())) : "null";
    member += ",\"intensity\":" + jsonNumberText(entry.intensity);
    member += ",\"rating\":" + std::to_string(entry.rating);
    member += entry.marked ? ",\"marked\":true" : ",\"marked\":false";
    if (entry.issues) {
        member += ",\"issues\":[";
        for (std::size_t i = 0; i < entry.issues->size(); ++i) {
            if (i > 0) member += ',';
            member += '"';
            member += name((*entry.issues)[i]);
            member += '"';
        }
        member += ']';
    }
    if (entry.uploadAnyway) member += ",\"uploadAnyway\":true";
    member += '}';
    return member;
}

std::string encode(const std::vector<std::pair<QString, EditRecordEntry>>& members) {
    std::string record = "{";
    QSet<QString> written;
    for (const auto& [fileName, entry] : members) {
        if (written.contains(fileName)) continue;
        written.insert(fileName);
        if (record.size() > 1) record += ',';
        record += jsonText(Json(fileName.toStdString()));
        record += ':';
        record += _savedJson(entry);
    }
    record += '}';
    return record;
}

ReadResult parse(std::string_view text) {
    ReadResult result;
    // An empty file is an empty record: nothing stored, nothing lost.
    if (text.empty()) return result;
    const auto members = json_structure::objectMembers(text);
    if (!members) {
        qDebug() << "[library] the edit record is not a JSON object; no stored edit was read";
        result.damaged = true;
        return result;
    }
    // Each member is decoded on its own, so one the reader cannot hold (a number beyond the
    // range of a double, a text that is not UTF-8) costs only that photo its stored edit.
    for (const auto& [rawKey, rawValue] : *members) {
        const Json key = Json::parse(rawKey, nullptr, false);
        const QString fileName = key.is_string() ? QString::fromStdString(key.get_ref<const std::string&>())
                                                 : QString::fromUtf8(rawKey.data(), qsizetype(rawKey.size()));
        try {
            if (!key.is_string()) throw JsonTypeError("the name is not a JSON text");
            const Json member = Json::parse(rawValue, nullptr, false);
            if (member.is_discarded()) throw JsonTypeError("the member is not valid JSON");
            if (!member.is_object()) throw JsonTypeError("the member is not an object");
            result.entries.insert(fileName, readMember(member));
        } catch (const std::exception& error) {
            qDebug() << "[library] skipped the stored edit of" << fileName << ":" << error.what();
            result.damaged = true;
        }
    }
    return result;
}

ReadResult _readSidecar(const std::filesystem::path& file) {
    try {
        return parse(regular_file::read(file));
    } catch (const regular_file::ReadError& error) {
        if (error.kind() == regular_file::ReadError::Kind::missing) return {};
        qDebug() << "[library] could not read the edit record" << error.what();
        return {.entries = {}, .damaged = true};
    }
}

}  // namespace edit_record
