#include "app/services/settings/usage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <exception>

#include "app/services/booth/kiosk_settings.h"
#include "app/services/settings/maker_host.h"
#include "app/services/settings/trusted_roots.h"
#include "app/support/http_exchange.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kAnswerBytes = 64 * 1024;

std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace

Usage& Usage::instance() {
    static const SystemSteadyClock clock;
    static Usage* usage = [] {
        const bool testRun = std::getenv("ORVELA_TEST_RUN") != nullptr;
        std::optional<QUrl> host =
            testRun ? std::nullopt : maker::host(QString::fromLatin1(hostKey), defaultHost(), QStringLiteral("usage"));
        return new Usage(std::move(host), Limits{}, clock, nullptr, QCoreApplication::instance());
    }();
    return *usage;
}

QString Usage::defaultHost() { return maker::originOf(KioskSettings::defaultApiBase()); }

Usage::Usage(std::optional<QUrl> host, Limits limits, const SteadyClock& clock, QNetworkAccessManager* client,
             QObject* parent)
    : QObject(parent), limits_(limits), clock_(clock),
      client_(client ? client : Overrides::createHttpClient(this)) {
    if (host) {
        endpoint_ = *host;
        endpoint_->setPath(QString::fromLatin1(endpointPath));
    }
}

qint64 Usage::msSince(std::chrono::steady_clock::time_point start) const {
    return std::chrono::duration_cast<std::chrono::microseconds>(clock_.now() - start).count() / 1000;
}

void Usage::add(Json event) {
    if (!endpoint_) return;
    queue_.push_back(std::move(event));
    if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setInterval(limits_.period);
        connect(timer_, &QTimer::timeout, this, [this] { flush(); });
        timer_->start();
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) flush();
        });
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { flush(); });
    }
    if (static_cast<int>(queue_.size()) > limits_.flushAbove) flush();
}

QByteArray Usage::batchBody(const std::vector<Json>& events) {
    Json body;
    body["s"] = "app";
    body["pf"] = "linux";
    body["e"] = events;
    return QByteArray::fromStdString(body.dump());
}

QCoro::Task<> Usage::flush() {
    if (queue_.empty() || flushing_ || !endpoint_) co_return;
    flushing_ = true;
    const auto taken = std::min<std::size_t>(queue_.size(), static_cast<std::size_t>(limits_.perRequest));
    std::vector<Json> batch(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(taken));
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(taken));
    try {
        QNetworkRequest request = maker::request(*endpoint_);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        auto sent = http::exchange(*client_, request, QByteArrayLiteral("POST"), batchBody(batch),
                                   {limits_.requestLimit, std::nullopt, kAnswerBytes});
        co_await sent;
    } catch (const std::exception&) {
        // The batch is lost: counts are not worth a retry or a file.
    }
    flushing_ = false;
    emit flushed();
}

void Usage::screen(const std::optional<QString>& previous, const QString& name) {
    if (previous) {
        if (!screenStart_) screenStart_ = clock_.now();
        Json leave;
        leave["t"] = "leave";
        leave["p"] = utf8(*previous);
        leave["ms"] = msSince(*screenStart_);
        add(std::move(leave));
    }
    Json view;
    view["t"] = "view";
    view["p"] = utf8(name);
    add(std::move(view));
    screenStart_ = clock_.now();
}

void Usage::state(const QString& key, const std::optional<QString>& value) {
    const auto now = clock_.now();
    const auto tracked = states_.find(key);
    if (tracked != states_.end()) {
        if (value && tracked->second.first == *value) return;
        Json event;
        event["t"] = "state";
        event["p"] = utf8(key);
        event["k"] = utf8(tracked->second.first);
        event["ms"] = msSince(tracked->second.second);
        add(std::move(event));
    }
    if (value)
        states_[key] = {*value, now};
    else
        states_.erase(key);
}

void Usage::screenView(const QString& name) {
    if (!firstView_ && name == currentScreen) return;
    screen(firstView_ ? std::nullopt : std::optional(currentScreen), name);
    firstView_ = false;
    currentScreen = name;
}

void Usage::tap(const QString& label) {
    Json action;
    action["t"] = "action";
    action["p"] = utf8(currentScreen);
    action["k"] = utf8(label);
    add(std::move(action));
}
