#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <optional>

// One version the update feed offers.
struct AppUpdate {
    QString version = {};
    // The package's address; empty when the feed gave none.
    QUrl url = {};
    QString notes = {};
    std::optional<QUrl> image = std::nullopt;
    // Lower-case hexadecimal SHA-256 of the package, when the feed gave a valid one.
    std::optional<QString> sha = std::nullopt;
    // The package's length in bytes, when the feed gave a whole number.
    std::optional<qint64> size = std::nullopt;
    bool force = false;

    // The notes as points: split at line breaks and at "; ", trimmed, one final "." or ";" off.
    QStringList points() const;
    // Something for the what's-new note to show.
    bool hasNote() const { return !points().isEmpty() || image.has_value(); }

    // What "update.pending" keeps: version, url, notes and the image; no sha, no force.
    nlohmann::ordered_json toJson() const;
    // None unless `value` is an object whose "version" and "url" are texts.
    static std::optional<AppUpdate> fromJson(const nlohmann::json& value);
    // The update the manifest describes for this platform (its "linux" object); none without
    // a version text.
    static std::optional<AppUpdate> fromManifest(const nlohmann::json& manifest);
};
