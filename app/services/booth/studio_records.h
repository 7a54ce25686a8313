#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/mobile/photo_drive/drive_target.h"
#include "app/services/booth/online_order_exception.h"

// The records the studio server's answers are read into. Optional fields: a key missing or
// null takes the default; a value of another type fails the read with JsonTypeError, as a
// required field that is missing does. Numbers named integers are truncated.

using StudioJson = nlohmann::ordered_json;

// The object of the studio server's answer with `status` and `body`: a 2xx answer's JSON
// object. Anything else throws OnlineOrderException, retry false, with the status: with the
// server's "error" text (trimmed, and cut to what a screen shows) when the answer is an
// object holding one, else with the booth's own words. A body nested past what the booth
// decodes is refused before any of it is.
StudioJson studioAnswerObject(int status, QByteArrayView body);

// Any time value of the server: an ISO-8601 text (with a zone an instant, without one local
// time), integer milliseconds since 1970 UTC, or an object with numeric "_seconds" (looked
// at first) or "seconds". Anything else, or a text that does not parse, is absent; a time
// beyond ±8.64e15 ms of 1970 throws JsonTypeError.
std::optional<QDateTime> readStudioTime(const StudioJson* value);

// A customer order after its PIN was redeemed.
struct OnlineOrder {
    QString id{};
    QString code{};
    QString customerName{};
    QDateTime endsAt{};
    QString orderUrl{};
    // The order's Drive folder, its sub-folders and the account that owns them.
    QString folderId{};
    std::optional<QString> originalsId{};
    std::optional<QString> editedId{};
    std::optional<QString> videosId{};
    std::optional<QString> previewId{};
    std::optional<QString> account{};

    // Where the order's uploads go: its folders, on the studio's Drive through the kiosk,
    // grouped by the order's id.
    DriveTarget driveTarget() const;

    // Without a Drive folder or an end time: OnlineOrderException, retry false.
    static OnlineOrder fromJson(const StudioJson& json);
};

// An order found by its PIN, before it is redeemed.
struct OnlineOrderPreview {
    QString code{};
    QString status = QStringLiteral("paid");
    QString customerName{};
    qint64 people = 1;
    QString packageName{};
    QString camera{};
    qint64 minutes = 0;
    qint64 picks = 0;
    qint64 prints = 0;
    // Paid, in Vietnamese dong.
    qint64 total = 0;
    std::optional<QDateTime> endsAt{};

    // The order was already started on a booth.
    bool resuming() const { return status == QLatin1String("shooting"); }

    static OnlineOrderPreview fromJson(const StudioJson& json);
};

// An event created on the studio server.
struct StudioEvent {
    QString id{};
    QString name{};
    QString folderId{};
    std::optional<QString> originalsId{};
    std::optional<QString> editedId{};
    std::optional<QString> printsId{};
    std::optional<QString> account{};

    // Where the event's shots go (edited copies into the prints folder when there is no
    // edited one), and where its prints go; on the studio's Drive through the kiosk.
    DriveTarget target() const;
    DriveTarget printsTarget() const;

    // Without a Drive folder: OnlineOrderException, retry false.
    static StudioEvent fromJson(const StudioJson& json);
    // Read back by fromJson as the same record.
    StudioJson toJson() const;

    friend bool operator==(const StudioEvent&, const StudioEvent&) = default;
};

// The studio account the kiosk is signed in to; also the booth's saved form of it.
struct BoothAccount {
    // The skins the studio chose for its booths and for its customer pages.
    struct Themes {
        QString kiosk;
        QString guest;
        friend bool operator==(const Themes&, const Themes&) = default;
    };
    // Where the studio may use one skin.
    struct Places {
        bool kiosk = true;
        bool guest = false;
        friend bool operator==(const Places&, const Places&) = default;
    };

    QString kioskName{};
    std::optional<QString> accountEmail{};
    std::optional<QString> accountName{};
    QString studioName{};
    bool driveConnected = false;
    std::optional<QString> driveEmail{};
    bool driveReady = false;
    std::optional<QString> driveSetupUrl{};
    std::optional<Themes> themeInUse{};
    // By skin id, for the skins whose places the server reports. The member "themes" holds an
    // object per skin with booleans "kiosk" and "guest"; a skin whose entry is anything else,
    // or every skin when "themes" is no object, goes without a report.
    std::map<QString, Places> themePlaces{};

    static BoothAccount fromJson(const StudioJson& json);
    // Read back by fromJson as the same record.
    StudioJson toJson() const;

    friend bool operator==(const BoothAccount&, const BoothAccount&) = default;
};

// A sign-in code of the device link.
struct DeviceLinkCode {
    QString deviceCode{};
    QString userCode{};
    QString verifyUrl{};
    QDateTime expiresAt{};
    qint64 interval = 3;

    // Without a readable "expiresAt" the code expires 600 s after `now`.
    static DeviceLinkCode fromJson(const StudioJson& json, const QDateTime& now = QDateTime::currentDateTimeUtc());
};

// A device link the manager approved.
struct LinkApproval {
    QString email{};
    QString kioskKey{};
    QString kioskName{};
    QString name{};

    static LinkApproval fromJson(const StudioJson& json);
};
