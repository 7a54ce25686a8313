#include "app/services/update/app_update.h"

#include <QRegularExpression>
#include <cstdint>
#include <limits>

namespace {

QString text(const nlohmann::json& object, const char* key) {
    const auto at = object.find(key);
    return at != object.end() && at->is_string() ? QString::fromStdString(at->get<std::string>()) : QString();
}

bool isText(const nlohmann::json& object, const char* key) {
    const auto at = object.find(key);
    return at != object.end() && at->is_string();
}

std::optional<QString> validSha(QString sha) {
    sha = sha.trimmed().toLower();
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!hex.match(sha).hasMatch()) return std::nullopt;
    return sha;
}

std::optional<qint64> validSize(const nlohmann::json& object) {
    const auto at = object.find("size");
    if (at == object.end() || !at->is_number_integer()) return std::nullopt;
    if (at->is_number_unsigned()) {
        const auto bytes = at->get<std::uint64_t>();
        if (bytes > std::uint64_t(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(bytes);
    }
    const auto bytes = at->get<std::int64_t>();
    if (bytes < 0) return std::nullopt;
    return qint64(bytes);
}

}  // namespace

QStringList AppUpdate::points() const {
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\r|\\n|;\\s"));
    QStringList points;
    for (QString piece : notes.split(breaks)) {
        piece = piece.trimmed();
        if (piece.endsWith(QLatin1Char('.')) || piece.endsWith(QLatin1Char(';'))) piece.chop(1);
        if (!piece.isEmpty()) points << piece;
    }
    return points;
}

nlohmann::ordered_json AppUpdate::toJson() const {
    nlohmann::ordered_json json;
    json["version"] = version.toStdString();
    json["url"] = url.toString().toStdString();
    json["notes"] = notes.toStdString();
    if (image) json["image"] = image->toString().toStdString();
    return json;
}

std::optional<AppUpdate> AppUpdate::fromJson(const nlohmann::json& value) {
    if (!value.is_object() || !isText(value, "version") || !isText(value, "url")) return std::nullopt;
    AppUpdate update;
    update.version = text(value, "version");
    update.url = QUrl(text(value, "url"));
    update.notes = text(value, "notes");
    if (isText(value, "image")) update.image = QUrl(text(value, "image"), QUrl::TolerantMode);
    return update;
}

std::optional<AppUpdate> AppUpdate::fromManifest(const nlohmann::json& manifest) {
    if (!manifest.is_object() || !isText(manifest, "version")) return std::nullopt;
    AppUpdate update;
    update.version = text(manifest, "version");
    update.notes = text(manifest, "notes");
    if (const QString image = text(manifest, "image"); !image.isEmpty()) {
        const QUrl parsed(image, QUrl::StrictMode);
        if (parsed.isValid()) update.image = parsed;
    }
    const auto platform = manifest.find("linux");
    if (platform != manifest.end() && platform->is_object()) {
        update.url = QUrl(text(*platform, "url"));
        update.sha = validSha(text(*platform, "sha256"));
        update.size = validSize(*platform);
    }
    const auto force = manifest.find("force");
    update.force = force != manifest.end() && force->is_boolean() && force->get<bool>();
    return update;
}
