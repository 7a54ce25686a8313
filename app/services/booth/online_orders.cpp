#include "app/services/booth/online_orders.h"

#include <QDebug>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <limits>

#include "app/l10n/tr.h"
#include "app/models/json_read.h"
#include "app/models/json_text.h"
#include "app/services/settings/trusted_roots.h"
#include "app/support/http_exchange.h"

namespace {

using Json = nlohmann::ordered_json;
using std::chrono::milliseconds;

// The device link tells the studio which system the booth runs on.
constexpr const char* kPlatform = "linux";

QString invalidAddressMessage() { return l10n::tr("The studio web address in the kiosk settings is not valid."); }

// The studio's address for `text`: HTTPS, or plain HTTP to this computer only, so that the
// key, the PINs and the tokens never cross a network in the clear.
QUrl studioAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !http::staysPrivate(url))
        throw OnlineOrderException(invalidAddressMessage(), false);
    return url;
}

bool isConnectionError(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError;
    }
}

OnlineOrderException transportFailure(const http::Failure& failure) {
    if (failure.timedOut || isConnectionError(failure.error)) return {OnlineOrders::networkMessage(), true};
    if (failure.error == QNetworkReply::SslHandshakeFailedError)
        return {l10n::tr("Could not connect securely to the studio server ({error}). Check the computer’s date and time.",
                         {{"error", failure.description}}),
                true};
    return {OnlineOrders::networkMessage() + QStringLiteral(" (") + failure.description + QStringLiteral(")"), true};
}

QString downloadMessage(int code) { return l10n::tr("Could not download the frame ({code}).", {{"code", code}}); }

int wholeNumber(const Json& object, std::string_view key, int fallback) {
    return static_cast<int>(std::clamp<std::int64_t>(jsonread::integer(object, key, fallback),
                                                     std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

OnlineOrders::OnlineOrders(KioskSettings& kiosk, MachineId& machine, Options options, QObject* parent)
    : QObject(parent), kiosk_(kiosk), machine_(machine), options_(std::move(options)),
      client_(Overrides::createHttpClient(this)) {
    if (!options_.sleep) options_.sleep = qtSleep;
    if (!options_.clock) {
        ownClock_ = std::make_unique<SystemClock>();
        options_.clock = ownClock_.get();
    }
}

OnlineOrders::~OnlineOrders() = default;

QString OnlineOrders::_segment(const QString& id) {
    // Qt decodes "%2E" and then drops "." and ".." segments, which would send the request to
    // another endpoint, so those two ids are refused.
    if (id == QLatin1String(".") || id == QLatin1String(".."))
        throw OnlineOrderException(l10n::tr("The studio server sent an id the booth cannot use."), false);
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

bool OnlineOrders::configured() const {
    return kiosk_.kioskKey().contains(u'.') && !kiosk_.apiBase().isEmpty();
}

QString OnlineOrders::networkMessage() {
    return l10n::tr("No connection to the studio server. Check the internet or ask the staff.");
}

QCoro::Task<Json> OnlineOrders::_send(QByteArray method, QString path, std::optional<Json> body, bool signed_,
                                      std::optional<milliseconds> wait) {
    const milliseconds limit = wait.value_or(options_.callLimit);
    if (signed_ && !configured())
        throw OnlineOrderException(l10n::tr("This kiosk is not signed in to the studio yet."), false);
    std::optional<QString> machine;
    if (signed_) {
        auto asked = machine_.get();
        machine = co_await asked;
    }

    QNetworkRequest request(studioAddress(kiosk_.apiBase() + path));
    request.setRawHeader("Content-Type", "application/json");
    if (signed_) {
        request.setRawHeader("X-Kiosk-Key", kiosk_.kioskKey().toUtf8());
        if (machine) request.setRawHeader("X-Orvela-Machine", machine->toUtf8());
    }
    std::optional<QByteArray> payload;
    if (body) payload = QByteArray::fromStdString(jsonText(*body));

    http::Answer answer;
    try {
        auto exchanged = http::exchange(*client_, request, method, payload, {limit, limit, maxAnswerBytes});
        answer = co_await exchanged;
    } catch (const http::Failure& failure) {
        throw transportFailure(failure);
    }
    // A body beyond the limit comes back empty: one without an object.
    co_return studioAnswerObject(answer.status, answer.body);
}

QCoro::Task<Json> OnlineOrders::_call(QByteArray method, QString path, std::optional<Json> body,
                                      std::optional<milliseconds> wait) {
    auto sent = _send(std::move(method), std::move(path), std::move(body), true, wait);
    co_return co_await sent;
}

QCoro::Task<OnlineOrderPreview> OnlineOrders::lookup(QString pin) {
    auto called = _call("POST", QStringLiteral("/kiosk/lookup"), Json{{"pin", pin.toStdString()}});
    const Json answer = co_await called;
    co_return OnlineOrderPreview::fromJson(jsonread::objectOrEmpty(answer, "order"));
}

QCoro::Task<OnlineOrders::Redeemed> OnlineOrders::redeem(QString pin) {
    auto called = _call("POST", QStringLiteral("/kiosk/redeem"), Json{{"pin", pin.toStdString()}});
    const Json answer = co_await called;
    co_return Redeemed{
        .order = OnlineOrder::fromJson(jsonread::objectOrEmpty(answer, "order")),
        .qrSeconds = wholeNumber(answer, "qrSeconds", 60),
        .warnMinutes = wholeNumber(answer, "warnMinutes", 2),
    };
}

QCoro::Task<OnlineOrders::ShutterCount> OnlineOrders::shutter(QString orderId, std::optional<qint64> after) {
    QString path = QStringLiteral("/kiosk/orders/") + _segment(orderId) + QStringLiteral("/shutter");
    if (after) path += QStringLiteral("?after=") + QString::number(*after);
    auto called = _call("GET", path, std::nullopt, after ? options_.heldShutterLimit : options_.callLimit);
    const Json answer = co_await called;
    co_return ShutterCount{.n = jsonread::integer(answer, "n", 0), .open = jsonread::boolean(answer, "open", false)};
}

QCoro::Task<bool> OnlineOrders::finishInBackground(QString orderId, int shots) {
    const auto logFailure = [&](const QString& failure) {
        qInfo().noquote() << QStringLiteral("[online] finish ") + orderId + QStringLiteral(": ") + failure;
    };
    QString path;
    try {
        path = QStringLiteral("/kiosk/orders/") + _segment(orderId) + QStringLiteral("/finish");
    } catch (const OnlineOrderException& refused) {
        // An id that cannot be sent stays so: no attempt would do better.
        logFailure(refused.message());
        co_return false;
    }
    for (std::size_t attempt = 0;; ++attempt) {
        QString failure;
        try {
            auto called = _call("POST", path, Json{{"shots", shots}});
            co_await called;
            co_return true;
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        logFailure(failure);
        if (attempt == options_.finishWaits.size()) co_return false;
        auto paused = options_.sleep(options_.finishWaits[attempt]);
        co_await paused;
    }
}

QCoro::Task<> OnlineOrders::reportUploads(QString orderId, UploadCounts counts) {
    auto called =
        _call("POST", QStringLiteral("/kiosk/orders/") + _segment(orderId) + QStringLiteral("/uploads"), counts.toJson());
    co_await called;
}

QCoro::Task<std::vector<SlotFrame>> OnlineOrders::frames() {
    auto called = _call("GET", QStringLiteral("/kiosk/frames"));
    const Json answer = co_await called;
    const Json* list = jsonread::present(answer, "frames");
    if (!list || !list->is_array()) throw JsonTypeError("\"frames\" is not a list");
    const QUrl base(kiosk_.apiBase());
    std::vector<SlotFrame> frames;
    for (const Json& element : *list) {
        Json copy = element;
        if (copy.is_object()) {
            const auto image = copy.find("imageUrl");
            if (image != copy.end() && image->is_string())
                *image = base.resolved(QUrl(QString::fromStdString(image->get<std::string>())))
                             .toString(QUrl::FullyEncoded)
                             .toStdString();
        }
        frames.push_back(SlotFrame::fromJson(nlohmann::json(copy)));
    }
    co_return frames;
}

QCoro::Task<QByteArray> OnlineOrders::download(QString address) {
    const QUrl url(address);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw OnlineOrderException(downloadMessage(0), false);
    http::Answer answer;
    try {
        auto exchanged = http::exchange(*client_, QNetworkRequest(url), "GET", std::nullopt,
                                        {options_.downloadLimit, std::nullopt, maxDownloadBytes});
        answer = co_await exchanged;
    } catch (const http::Failure& failure) {
        throw transportFailure(failure);
    }
    if (answer.cutOff || answer.status != 200) throw OnlineOrderException(downloadMessage(answer.status), false);
    co_return answer.body;
}

QCoro::Task<StudioEvent> OnlineOrders::startEvent(QString name) {
    auto called = _call("POST", QStringLiteral("/kiosk/events"), Json{{"name", name.toStdString()}});
    const Json answer = co_await called;
    co_return StudioEvent::fromJson(answer);
}

QCoro::Task<> OnlineOrders::eventStats(QString eventId, int shots, int prints) {
    auto called = _call("POST", QStringLiteral("/kiosk/events/") + _segment(eventId) + QStringLiteral("/stats"),
                        Json{{"shots", shots}, {"prints", prints}});
    co_await called;
}

QCoro::Task<QString> OnlineOrders::shareEvent(QString eventId) {
    auto called =
        _call("POST", QStringLiteral("/kiosk/events/") + _segment(eventId) + QStringLiteral("/share"), Json::object());
    const Json answer = co_await called;
    co_return QString::fromStdString(jsonread::requiredText(answer, "url"));
}

QCoro::Task<> OnlineOrders::useTheme(QString skinId, ThemeTarget target) {
    const char* targetName = target == ThemeTarget::kiosk ? "kiosk" : target == ThemeTarget::guest ? "guest" : "both";
    auto called = _call("POST", QStringLiteral("/kiosk/themes/use"), Json{{"id", skinId.toStdString()}, {"target", targetName}});
    co_await called;
}

QCoro::Task<BoothAccount> OnlineOrders::me() {
    auto called = _call("GET", QStringLiteral("/kiosk/me"));
    const Json answer = co_await called;
    co_return BoothAccount::fromJson(answer);
}

QCoro::Task<> OnlineOrders::signOut() {
    auto called = _call("POST", QStringLiteral("/kiosk/signout"), Json::object());
    co_await called;
}

QCoro::Task<DeviceLinkCode> OnlineOrders::startLink(QString deviceName) {
    auto asked = machine_.get();
    const std::optional<QString> machine = co_await asked;
    Json body{{"name", deviceName.toStdString()}, {"platform", kPlatform}};
    if (machine) body["machine"] = machine->toStdString();
    auto sent = _send("POST", QStringLiteral("/device/link"), std::move(body), false);
    const Json answer = co_await sent;
    co_return DeviceLinkCode::fromJson(answer, options_.clock->now().toUTC());
}

QCoro::Task<std::optional<LinkApproval>> OnlineOrders::pollLink(QString deviceCode) {
    auto sent = _send("POST", QStringLiteral("/device/link/poll"), Json{{"deviceCode", deviceCode.toStdString()}}, false);
    const Json answer = co_await sent;
    if (jsonread::text(answer, "status") != "approved") co_return std::nullopt;
    co_return LinkApproval::fromJson(answer);
}
