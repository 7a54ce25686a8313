#include "app/services/booth/studio_records.h"

#include <QTimeZone>
#include <cmath>

#include "app/l10n/tr.h"
#include "app/models/json_answer.h"
#include "app/models/json_read.h"
#include "app/support/server_text.h"

namespace {

// The range of QDateTime's millisecond arithmetic that ECMAScript dates share.
constexpr double kMaxMilliseconds = 8.64e15;

QDateTime fromMilliseconds(double milliseconds) {
    if (!(std::abs(milliseconds) <= kMaxMilliseconds)) throw JsonTypeError("a time beyond the range of dates");
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(milliseconds), QTimeZone::utc());
}

}  // namespace

std::optional<QDateTime> readStudioTime(const StudioJson* value) {
    if (!value) return std::nullopt;
    if (value->is_string()) {
        const QDateTime parsed =
            QDateTime::fromString(QString::fromStdString(value->get<std::string>()), Qt::ISODateWithMs);
        if (!parsed.isValid()) return std::nullopt;
        return parsed.timeSpec() == Qt::LocalTime ? parsed : parsed.toUTC();
    }
    if (value->is_number_integer()) {
        if (value->is_number_unsigned()) return fromMilliseconds(static_cast<double>(value->get<std::uint64_t>()));
        return fromMilliseconds(static_cast<double>(value->get<std::int64_t>()));
    }
    if (value->is_object()) {
        for (const char* key : {"_seconds", "seconds"}) {
            const auto member = value->find(key);
            if (member != value->end() && member->is_number())
                return fromMilliseconds(std::round(member->get<double>() * 1000.0));
        }
    }
    return std::nullopt;
}

namespace {

using Json = StudioJson;
using jsonread::objectOrEmpty;

QString textOf(const std::string& text) { return QString::fromStdString(text); }

QString text(const Json& object, std::string_view key, const char* fallback = "") {
    return textOf(jsonread::text(object, key, fallback));
}

std::optional<QString> optionalText(const Json& object, std::string_view key) {
    const std::optional<std::string> value = jsonread::optionalText(object, key);
    return value ? std::optional<QString>(textOf(*value)) : std::nullopt;
}

Json nullable(const std::optional<QString>& value) { return value ? Json(value->toStdString()) : Json(nullptr); }

// The account kind of every order and event target: the studio's Drive, borrowed through
// the kiosk.
const QString kKioskAccount = QStringLiteral("kiosk");

// A member that is read for its type only.
void checkNumber(const Json& object, std::string_view key) { jsonread::real(object, key, 0); }

}  // namespace

OnlineOrder OnlineOrder::fromJson(const Json& json) {
    const Json& drive = objectOrEmpty(json, "drive");
    const std::optional<QDateTime> endsAt = readStudioTime(jsonread::present(json, "endsAt"));
    if (!endsAt || !jsonread::present(drive, "folderId"))
        throw OnlineOrderException(l10n::tr("The studio server sent an order the booth cannot use."), false);
    OnlineOrder order{
        .id = textOf(jsonread::requiredText(json, "id")),
        .code = text(json, "code"),
        .customerName = text(json, "customerName"),
        .endsAt = *endsAt,
        .orderUrl = text(json, "orderUrl"),
        .folderId = textOf(jsonread::requiredText(drive, "folderId")),
        .originalsId = optionalText(drive, "originalsId"),
        .editedId = optionalText(drive, "editedId"),
        .videosId = optionalText(drive, "videosId"),
        .previewId = optionalText(drive, "previewId"),
        .account = optionalText(drive, "account"),
    };
    checkNumber(json, "minutes");
    checkNumber(json, "prints");
    readStudioTime(jsonread::present(json, "startedAt"));
    return order;
}

DriveTarget OnlineOrder::driveTarget() const {
    return DriveTarget({.id = folderId,
                        .name = code,
                        .account = kKioskAccount,
                        .originals = originalsId,
                        .edited = editedId,
                        .videos = videosId,
                        .previews = previewId,
                        .route = id,
                        .owner = account});
}

OnlineOrderPreview OnlineOrderPreview::fromJson(const Json& json) {
    OnlineOrderPreview preview{
        .code = text(json, "code"),
        .status = text(json, "status", "paid"),
        .customerName = text(json, "customerName"),
        .people = jsonread::integer(json, "people", 1),
        .packageName = text(json, "packageName"),
        .camera = text(json, "camera"),
        .minutes = jsonread::integer(json, "minutes", 0),
        .picks = jsonread::integer(json, "picks", 0),
        .prints = jsonread::integer(json, "prints", 0),
        .total = jsonread::integer(json, "total", 0),
        .endsAt = readStudioTime(jsonread::present(json, "endsAt")),
    };
    jsonread::optionalText(json, "id");
    checkNumber(json, "queueNo");
    readStudioTime(jsonread::present(json, "slotStart"));
    return preview;
}

StudioEvent StudioEvent::fromJson(const Json& json) {
    const Json* event = jsonread::object(json, "event");
    if (!event) throw JsonTypeError("\"event\" is missing");
    const Json& drive = objectOrEmpty(json, "drive");
    if (!jsonread::present(drive, "folderId"))
        throw OnlineOrderException(l10n::tr("The studio server sent no Drive folder for the event."), false);
    return StudioEvent{
        .id = textOf(jsonread::requiredText(*event, "id")),
        .name = text(*event, "name"),
        .folderId = textOf(jsonread::requiredText(drive, "folderId")),
        .originalsId = optionalText(drive, "originalsId"),
        .editedId = optionalText(drive, "editedId"),
        .printsId = optionalText(drive, "printsId"),
        .account = optionalText(drive, "account"),
    };
}

DriveTarget StudioEvent::target() const {
    return DriveTarget({.id = folderId,
                        .name = name,
                        .account = kKioskAccount,
                        .originals = originalsId,
                        .edited = editedId ? editedId : printsId,
                        .videos = std::nullopt,
                        .previews = std::nullopt,
                        .route = QStringLiteral("event:") + id,
                        .owner = account});
}

DriveTarget StudioEvent::printsTarget() const {
    return DriveTarget({.id = folderId,
                        .name = name,
                        .account = kKioskAccount,
                        .originals = originalsId,
                        .edited = printsId,
                        .videos = std::nullopt,
                        .previews = std::nullopt,
                        .route = QStringLiteral("event:") + id + QStringLiteral("/prints"),
                        .owner = account});
}

Json StudioEvent::toJson() const {
    return Json{{"event", {{"id", id.toStdString()}, {"name", name.toStdString()}}},
                {"drive",
                 {{"folderId", folderId.toStdString()},
                  {"originalsId", nullable(originalsId)},
                  {"editedId", nullable(editedId)},
                  {"printsId", nullable(printsId)},
                  {"account", nullable(account)}}}};
}

BoothAccount BoothAccount::fromJson(const Json& json) {
    const Json& kiosk = objectOrEmpty(json, "kiosk");
    const Json& account = objectOrEmpty(json, "account");
    const Json& studio = objectOrEmpty(json, "studio");
    const Json& drive = objectOrEmpty(json, "drive");
    BoothAccount read{
        .kioskName = text(kiosk, "name"),
        .accountEmail = optionalText(account, "email"),
        .accountName = optionalText(account, "name"),
        .studioName = text(studio, "name"),
        .driveConnected = jsonread::boolean(drive, "connected", false),
        .driveEmail = optionalText(drive, "email"),
        .driveReady = jsonread::boolean(drive, "ready", false),
        .driveSetupUrl = optionalText(json, "driveSetupUrl"),
        .themeInUse = std::nullopt,
    };
    const auto themes = json.find("themeInUse");
    if (themes != json.end() && themes->is_object()) {
        const auto kioskTheme = themes->find("kiosk");
        const auto guestTheme = themes->find("guest");
        if (kioskTheme != themes->end() && kioskTheme->is_string() && guestTheme != themes->end() &&
            guestTheme->is_string())
            read.themeInUse = Themes{textOf(kioskTheme->get<std::string>()), textOf(guestTheme->get<std::string>())};
    }
    const auto places = json.find("themes");
    if (places != json.end() && places->is_object())
        for (const auto& [id, entry] : places->items()) {
            if (!entry.is_object()) continue;
            const auto kioskPlace = entry.find("kiosk");
            const auto guestPlace = entry.find("guest");
            if (kioskPlace != entry.end() && kioskPlace->is_boolean() && guestPlace != entry.end() &&
                guestPlace->is_boolean())
                read.themePlaces[textOf(id)] = Places{kioskPlace->get<bool>(), guestPlace->get<bool>()};
        }
    return read;
}

Json BoothAccount::toJson() const {
    Json json = Json::object();
    json["kiosk"] = {{"name", kioskName.toStdString()}};
    if (accountEmail) json["account"] = {{"email", accountEmail->toStdString()}, {"name", nullable(accountName)}};
    json["studio"] = {{"name", studioName.toStdString()}};
    json["drive"] = {{"connected", driveConnected}, {"email", nullable(driveEmail)}, {"ready", driveReady}};
    if (driveSetupUrl) json["driveSetupUrl"] = driveSetupUrl->toStdString();
    if (themeInUse) json["themeInUse"] = {{"kiosk", themeInUse->kiosk.toStdString()}, {"guest", themeInUse->guest.toStdString()}};
    if (!themePlaces.empty()) {
        Json& places = json["themes"] = Json::object();
        for (const auto& [id, place] : themePlaces) places[id.toStdString()] = {{"kiosk", place.kiosk}, {"guest", place.guest}};
    }
    return json;
}

DeviceLinkCode DeviceLinkCode::fromJson(const Json& json, const QDateTime& now) {
    return DeviceLinkCode{
        .deviceCode = textOf(jsonread::requiredText(json, "deviceCode")),
        .userCode = textOf(jsonread::requiredText(json, "userCode")),
        .verifyUrl = textOf(jsonread::requiredText(json, "verifyUrl")),
        .expiresAt = readStudioTime(jsonread::present(json, "expiresAt")).value_or(now.addSecs(600)),
        .interval = jsonread::integer(json, "interval", 3),
    };
}

LinkApproval LinkApproval::fromJson(const Json& json) {
    const Json& account = objectOrEmpty(json, "account");
    return LinkApproval{
        .email = text(account, "email"),
        .kioskKey = textOf(jsonread::requiredText(json, "kioskKey")),
        .kioskName = text(objectOrEmpty(json, "kiosk"), "name"),
        .name = text(account, "name"),
    };
}

namespace {

// The booth's words for an answer without a usable text of the server's.
OnlineOrderException answeredWithout(int status, bool heldObject) {
    return {l10n::tr("The studio server answered {code}. Please ask the staff.", {{"code", status}}), false, status,
            heldObject};
}

}  // namespace

StudioJson studioAnswerObject(int status, QByteArrayView body) {
    json_answer::Read<StudioJson> answer =
        json_answer::read<StudioJson>(std::string_view(body.data(), std::size_t(body.size())));
    if (answer.tooDeep)
        throw OnlineOrderException(l10n::tr(QString::fromLatin1(json_answer::kUnreadable)), false, status);
    if (!answer.object) throw answeredWithout(status, false);
    if (status >= 200 && status <= 299) return std::move(*answer.object);
    const auto error = answer.object->find("error");
    if (error != answer.object->end() && error->is_string()) {
        const QString text = QString::fromStdString(error->get<std::string>()).trimmed();
        if (!text.isEmpty()) throw OnlineOrderException(server_text::shown(text), false, status, true);
    }
    throw answeredWithout(status, true);
}
