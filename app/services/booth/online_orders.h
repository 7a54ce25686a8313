#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QPromise>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "app/mobile/photo_drive/drive_account.h"
#include "app/services/booth/kiosk_settings.h"
#include "app/services/booth/online_order_exception.h"
#include "app/services/booth/studio_records.h"
#include "app/services/booth/upload_counts.h"
#include "app/services/output/slot_frame.h"
#include "app/services/settings/machine_id.h"
#include "app/support/clock.h"
#include "app/support/sleep.h"

// The time limits and waits of OnlineOrders; tests scale them.
struct OnlineOrdersOptions {
    using Sleep = ::Sleep;

    // To the answer's headers, and again from there to the body's end.
    std::chrono::milliseconds callLimit = std::chrono::seconds(15);
    // A shutter request that the server may hold until the next press.
    std::chrono::milliseconds heldShutterLimit = std::chrono::seconds(40);
    // The whole answer of a download.
    std::chrono::milliseconds downloadLimit = std::chrono::seconds(60);
    // Between the five attempts of the finish report.
    std::array<std::chrono::milliseconds, 4> finishWaits{std::chrono::seconds(5), std::chrono::seconds(30),
                                                         std::chrono::seconds(120), std::chrono::seconds(300)};
    // How those waits pass; a Qt timer unless a test passes them itself.
    Sleep sleep = nullptr;
    // The time of the Drive tokens and the sign-in codes; the system clock when null.
    const Clock* clock = nullptr;
};

// The booth's one client of the studio server. Every call is one HTTPS request (plain HTTP
// only to this computer) to the kiosk settings' `apiBase`, signed with the kiosk key where
// the server wants it, and every failure reaches the caller as OnlineOrderException, except
// an answer whose required field is missing or of the wrong type (JsonTypeError). The
// client repeats nothing (Qt alone sends a request again when its connection closes before
// any answer); callers decide about retries. UI thread only.
class OnlineOrders : public QObject {
public:
    using Options = OnlineOrdersOptions;

    static constexpr qint64 maxAnswerBytes = 32 * 1024 * 1024;
    static constexpr qint64 maxDownloadBytes = 64 * 1024 * 1024;

    struct Redeemed {
        OnlineOrder order;
        int qrSeconds = 60;
        int warnMinutes = 2;
    };
    struct ShutterCount {
        // Presses the guest's phone has made for the order.
        qint64 n = 0;
        // The order still takes presses.
        bool open = false;
    };
    enum class ThemeTarget { kiosk, guest, both };

    // `kiosk` and `machine` must outlive the client; the kiosk settings are read afresh at
    // every call.
    OnlineOrders(KioskSettings& kiosk, MachineId& machine, Options options = {}, QObject* parent = nullptr);
    ~OnlineOrders() override;

    // The kiosk key holds a "." and `apiBase` is set.
    bool configured() const;
    static QString networkMessage();

    QCoro::Task<OnlineOrderPreview> lookup(QString pin);
    QCoro::Task<Redeemed> redeem(QString pin);
    // With `after`, the server may hold the answer until a press beyond it.
    QCoro::Task<ShutterCount> shutter(QString orderId, std::optional<qint64> after = std::nullopt);
    // Up to five attempts; each failure is logged, then the next waits its turn. False when
    // all five failed.
    QCoro::Task<bool> finishInBackground(QString orderId, int shots);
    QCoro::Task<> reportUploads(QString orderId, UploadCounts counts);
    // The studio's frames in its order, their "imageUrl" resolved against `apiBase`.
    QCoro::Task<std::vector<SlotFrame>> frames();
    // The body of a 200 answer to a GET of `address` (http or https, at most 64 MiB),
    // without the kiosk's headers.
    QCoro::Task<QByteArray> download(QString address);
    QCoro::Task<StudioEvent> startEvent(QString name);
    QCoro::Task<> eventStats(QString eventId, int shots, int prints);
    // The event's share address.
    QCoro::Task<QString> shareEvent(QString eventId);
    QCoro::Task<> useTheme(QString skinId, ThemeTarget target);
    QCoro::Task<BoothAccount> me();
    QCoro::Task<> signOut();
    // Unsigned: a kiosk not signed in starts and polls its device link.
    QCoro::Task<DeviceLinkCode> startLink(QString deviceName);
    // None until the manager approved.
    QCoro::Task<std::optional<LinkApproval>> pollLink(QString deviceCode);

    // The studio's Drive lent to the booth (online_orders_drive.cpp). Tokens live in memory
    // only and are never logged.
    // A token fresh enough to use: one is kept at most 60 s and never in its last 60 s; the
    // callers that ask while it is fetched share that one request. None when the server gave
    // none (logged).
    QCoro::Task<std::optional<QString>> driveToken();
    // Drive refused the token: the next driveToken fetches a new one.
    void forgetToken();
    // Where the target's order or event folders are now; none keeps the target. Without
    // `missing` the server is asked only when the studio's Drive account changed. Throws
    // DriveTargetGone when the studio server says the order or event is gone.
    QCoro::Task<std::optional<DriveTarget>> relocate(DriveTarget target, bool missing);
    // The Drive account the server named with the last token; kept when it is forgotten.
    const std::optional<QString>& account() const { return account_; }
    // These three for the Drive uploader; made at the first use.
    const DriveAccount& driveAccount();

private:
    using Json = nlohmann::ordered_json;

    // The request routine: `path` (with its query) is appended to `apiBase` as it stands.
    QCoro::Task<Json> _send(QByteArray method, QString path, std::optional<Json> body, bool signed_,
                            std::optional<std::chrono::milliseconds> wait = std::nullopt);
    // Signed.
    QCoro::Task<Json> _call(QByteArray method, QString path, std::optional<Json> body = std::nullopt,
                            std::optional<std::chrono::milliseconds> wait = std::nullopt);

    // An id as one percent-encoded path segment.
    static QString _segment(const QString& id);

    QCoro::Task<> _loadToken(std::shared_ptr<QPromise<std::optional<QString>>> done);
    QCoro::Task<std::optional<DriveTarget>> _relocateOrder(DriveTarget target, QString key, bool missing);
    QCoro::Task<std::optional<DriveTarget>> _relocateEvent(DriveTarget target, QString eventId, bool missing);

    KioskSettings& kiosk_;
    MachineId& machine_;
    Options options_;
    std::unique_ptr<Clock> ownClock_;  // when the options name no clock
    QNetworkAccessManager* client_;

    std::optional<QString> accessToken_;
    std::optional<QDateTime> tokenExpiry_;
    std::optional<QDateTime> tokenReceived_;
    std::optional<QString> account_;
    std::optional<QFuture<std::optional<QString>>> tokenLoad_;
    std::optional<DriveAccount> driveAccount_;
};
