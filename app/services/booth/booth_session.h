#pragma once

#include <QDateTime>
#include <QString>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

// One customer's or one event's run of shots: its folder in the working folder, and the Drive
// folder of the same name with its share link once shared.
struct BoothSession {
    QString name;
    // The studio server's order the session shoots for; none for the studio's own sessions
    // and events (the key is then left out).
    std::optional<QString> orderId;
    QDateTime started;
    std::filesystem::path folder;
    std::optional<QString> driveFolderId = std::nullopt;
    std::optional<QString> shareLink = std::nullopt;
    std::optional<QDateTime> finished = std::nullopt;
    int shots = 0;

    nlohmann::ordered_json toJson() const;
    // None when `value` is no session: not an object, no name or folder text, or a field of
    // the wrong kind. An unreadable start time reads as `now`.
    static std::optional<BoothSession> fromJson(const nlohmann::json& value, const QDateTime& now);
};
