// The studio's Google Drive lent to the booth: short-lived access tokens from the studio
// server, and where an order's or event's folders are now.
#include <QDebug>
#include <qcoro/qcorofuture.h>

#include "app/models/json_read.h"
#include "app/services/booth/online_orders.h"

namespace {

using Json = nlohmann::ordered_json;

// A token is used for at most this long after it came, and never this close to its expiry.
constexpr qint64 kTokenMarginMs = 60 * 1000;

void log(const QString& line) { qInfo().noquote() << line; }

std::optional<QString> optionalText(const Json& object, std::string_view key) {
    const std::optional<std::string> text = jsonread::optionalText(object, key);
    if (!text) return std::nullopt;
    return QString::fromStdString(*text);
}

}  // namespace

QCoro::Task<std::optional<QString>> OnlineOrders::driveToken() {
    const QDateTime now = options_.clock->now();
    if (accessToken_ && tokenExpiry_ && tokenReceived_ && now.msecsTo(*tokenExpiry_) > kTokenMarginMs &&
        tokenReceived_->msecsTo(now) < kTokenMarginMs)
        // A copy: QCoro 0.8 moves from an lvalue handed to co_return, which would empty the cache.
        co_return std::optional<QString>(accessToken_);
    QFuture<std::optional<QString>> load;
    if (tokenLoad_) {
        load = *tokenLoad_;
    } else {
        auto done = std::make_shared<QPromise<std::optional<QString>>>();
        done->start();
        load = done->future();
        tokenLoad_ = load;
        // It may end before it first waits (not signed in), so `load` is taken first.
        _loadToken(done);
    }
    co_await load;
    co_return load.result();
}

QCoro::Task<> OnlineOrders::_loadToken(std::shared_ptr<QPromise<std::optional<QString>>> done) {
    std::optional<QString> token;
    try {
        auto called = _call("GET", QStringLiteral("/kiosk/drive-token"));
        const Json answer = co_await called;
        const std::optional<QString> received = optionalText(answer, "accessToken");
        const std::optional<QDateTime> expiry = readStudioTime(jsonread::present(answer, "expiresAt"));
        account_ = optionalText(answer, "account");
        accessToken_ = received;
        tokenExpiry_ = expiry;
        tokenReceived_ = options_.clock->now();
        token = received;
    } catch (const std::exception& error) {
        log(QStringLiteral("[online] drive token: ") + QString::fromUtf8(error.what()));
    }
    tokenLoad_.reset();
    done->addResult(token);
    done->finish();
}

void OnlineOrders::forgetToken() {
    accessToken_.reset();
    tokenExpiry_.reset();
    tokenReceived_.reset();
}

QCoro::Task<std::optional<DriveTarget>> OnlineOrders::relocate(DriveTarget target, bool missing) {
    const std::optional<QString> key = target.route() ? target.route() : target.name();
    if (!key) co_return std::nullopt;
    if (!missing) {
        auto asked = driveToken();
        co_await asked;
        if (!account_ || !target.owner() || *account_ == *target.owner()) co_return std::nullopt;
    }
    const QString eventPrefix = QStringLiteral("event:");
    if (key->startsWith(eventPrefix)) {
        auto asked = _relocateEvent(std::move(target), key->mid(eventPrefix.size()), missing);
        co_return co_await asked;
    }
    auto asked = _relocateOrder(std::move(target), *key, missing);
    co_return co_await asked;
}

QCoro::Task<std::optional<DriveTarget>> OnlineOrders::_relocateOrder(DriveTarget target, QString key, bool missing) {
    Json answer;
    try {
        auto called = _call("POST", QStringLiteral("/kiosk/orders/") + _segment(key) + QStringLiteral("/folders"),
                            Json{{"check", missing}});
        answer = co_await called;
    } catch (const OnlineOrderException& failure) {
        // Only the studio server's own 404 says the order is gone; a page from a proxy or a
        // web server in front of it (a wrong address) must not drop the order's uploads.
        if (failure.status() == 404 && failure.heldObject())
            throw DriveTargetGone(QStringLiteral("order ") + key + QStringLiteral(": ") + failure.message());
        log(QStringLiteral("[online] folders of ") + key + QStringLiteral(": ") + failure.message());
        co_return std::nullopt;
    } catch (const std::exception& failure) {
        log(QStringLiteral("[online] folders of ") + key + QStringLiteral(": ") + QString::fromUtf8(failure.what()));
        co_return std::nullopt;
    }
    try {
        const std::optional<QString> folder = optionalText(answer, "folderId");
        const std::optional<QString> owner = optionalText(answer, "account");
        if (!folder || (folder == target.id() && owner == target.owner())) co_return std::nullopt;
        log(QStringLiteral("[online] order ") + key + QStringLiteral(": Drive folders moved to ") + *folder);
        co_return DriveTarget({
            .id = folder,
            .name = target.name().value_or(QString()),
            .account = QStringLiteral("kiosk"),
            .originals = optionalText(answer, "originalsId"),
            .edited = optionalText(answer, "editedId"),
            .videos = optionalText(answer, "videosId"),
            .previews = optionalText(answer, "previewId"),
            .route = optionalText(answer, "orderId").value_or(key),
            .owner = owner,
        });
    } catch (const std::exception& failure) {
        log(QStringLiteral("[online] folders of ") + key + QStringLiteral(": ") + QString::fromUtf8(failure.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<DriveTarget>> OnlineOrders::_relocateEvent(DriveTarget target, QString eventId,
                                                                     bool missing) {
    const QString printsSuffix = QStringLiteral("/prints");
    const bool prints = eventId.endsWith(printsSuffix);
    if (prints) eventId.chop(printsSuffix.size());
    const auto logFailure = [&](const QString& failure) {
        log(QStringLiteral("[online] folders of event ") + eventId + QStringLiteral(": ") + failure);
    };
    std::optional<DriveTarget> now;
    try {
        auto called = _call("POST", QStringLiteral("/kiosk/events/") + _segment(eventId) + QStringLiteral("/folders"),
                            Json{{"check", missing}});
        const Json answer = co_await called;
        const StudioEvent event = StudioEvent::fromJson(answer);
        now = prints ? event.printsTarget() : event.target();
    } catch (const OnlineOrderException& failure) {
        if (failure.status() == 404 && failure.heldObject())
            throw DriveTargetGone(QStringLiteral("event ") + eventId + QStringLiteral(": ") + failure.message());
        logFailure(failure.message());
        co_return std::nullopt;
    } catch (const std::exception& failure) {
        logFailure(QString::fromUtf8(failure.what()));
        co_return std::nullopt;
    }
    if (now->id() == target.id() && now->owner() == target.owner()) co_return std::nullopt;
    co_return now;
}

const DriveAccount& OnlineOrders::driveAccount() {
    if (!driveAccount_)
        driveAccount_ = DriveAccount{
            [this] { return driveToken(); },
            [this] { forgetToken(); },
            [this](DriveTarget target, bool missing) { return relocate(std::move(target), missing); },
        };
    return *driveAccount_;
}
