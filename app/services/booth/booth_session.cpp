#include "app/services/booth/booth_session.h"

namespace {

QString fromText(const nlohmann::json& value) { return QString::fromStdString(value.get<std::string>()); }

nlohmann::ordered_json textOrNull(const std::optional<QString>& text) {
    return text ? nlohmann::ordered_json(text->toStdString()) : nlohmann::ordered_json(nullptr);
}

// Absent and null give none; `ok` turns false for any other kind than text.
std::optional<QString> optionalText(const nlohmann::json& object, const char* key, bool& ok) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    if (!found->is_string()) {
        ok = false;
        return std::nullopt;
    }
    return fromText(*found);
}

QString isoText(const QDateTime& time) { return time.toString(Qt::ISODateWithMs); }

}  // namespace

nlohmann::ordered_json BoothSession::toJson() const {
    nlohmann::ordered_json object;
    object["name"] = name.toStdString();
    if (orderId) object["orderId"] = orderId->toStdString();
    object["started"] = isoText(started).toStdString();
    object["folder"] = folder.string();
    object["driveFolderId"] = textOrNull(driveFolderId);
    object["shareLink"] = textOrNull(shareLink);
    object["finished"] = finished ? nlohmann::ordered_json(isoText(*finished).toStdString()) : nullptr;
    object["shots"] = shots;
    return object;
}

std::optional<BoothSession> BoothSession::fromJson(const nlohmann::json& value, const QDateTime& now) {
    if (!value.is_object()) return std::nullopt;
    const auto name = value.find("name");
    const auto folder = value.find("folder");
    if (name == value.end() || !name->is_string() || folder == value.end() || !folder->is_string())
        return std::nullopt;
    BoothSession session;
    session.name = fromText(*name);
    session.folder = folder->get<std::string>();
    if (session.name.isEmpty() || session.folder.empty()) return std::nullopt;
    bool ok = true;
    session.orderId = optionalText(value, "orderId", ok);
    const std::optional<QString> started = optionalText(value, "started", ok);
    const QDateTime startedTime = started ? QDateTime::fromString(*started, Qt::ISODateWithMs) : QDateTime();
    session.started = startedTime.isValid() ? startedTime : now;
    session.driveFolderId = optionalText(value, "driveFolderId", ok);
    session.shareLink = optionalText(value, "shareLink", ok);
    if (const std::optional<QString> finished = optionalText(value, "finished", ok)) {
        const QDateTime finishedTime = QDateTime::fromString(*finished, Qt::ISODateWithMs);
        // A session whose end cannot be read must not come back open.
        if (!finishedTime.isValid()) return std::nullopt;
        session.finished = finishedTime;
    }
    if (const auto shots = value.find("shots"); shots != value.end()) {
        if (!shots->is_number_integer() || shots->get<long long>() < 0 || shots->get<long long>() > INT32_MAX)
            return std::nullopt;
        session.shots = shots->get<int>();
    }
    if (!ok) return std::nullopt;
    return session;
}
