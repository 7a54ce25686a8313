#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/support/clock.h"

// The usage counts sent to the maker: screens shown and for how long, controls tapped, and
// how long tracked states (the kiosk's and the event booth's steps) last. Events wait in a
// queue in memory and go out in batches; a batch that fails is dropped, never kept or sent
// again. No id of the computer or of its users goes with them. UI thread only.
class Usage : public QObject {
    Q_OBJECT
public:
    struct Limits {
        // More queued than this sends at once.
        int flushAbove = 59;
        int perRequest = 80;
        std::chrono::milliseconds period{30'000};
        std::chrono::milliseconds requestLimit{10'000};
    };
    static constexpr const char* endpointPath = "/api/track/events";
    static constexpr const char* hostKey = "usage.host";

    // The program's reporter: the host of "usage.host", by default the studio server's
    // default host; off for the whole run when the process is a test run (ORVELA_TEST_RUN).
    static Usage& instance();
    // The default host: that of the studio server's build-time address.
    static QString defaultHost();

    // Reports to `host` (none: off, every event dropped) through `client` (by default one
    // made by Overrides).
    Usage(std::optional<QUrl> host, Limits limits, const SteadyClock& clock,
          QNetworkAccessManager* client = nullptr, QObject* parent = nullptr);

    bool reporting() const { return endpoint_.has_value(); }
    const std::deque<nlohmann::ordered_json>& queue() const { return queue_; }

    // Queues `event`; starts the periodic and life-cycle flushes with the first one.
    void add(nlohmann::ordered_json event);
    // Sends the oldest events, at most perRequest of them; nothing while another runs.
    QCoro::Task<> flush();

    void screen(const std::optional<QString>& previous, const QString& name);
    void state(const QString& key, const std::optional<QString>& value);
    // A view of `name`, leaving the current screen; nothing when it is already current.
    void screenView(const QString& name);
    void tap(const QString& label);

    // The name of the root route; set by the start gate for the screen it shows.
    QString homeScreen = QStringLiteral("start");
    QString currentScreen = QStringLiteral("none");

    // The JSON body of one request.
    static QByteArray batchBody(const std::vector<nlohmann::ordered_json>& events);

signals:
    // A flush ended (sent or dropped).
    void flushed();

private:
    qint64 msSince(std::chrono::steady_clock::time_point start) const;

    std::optional<QUrl> endpoint_;
    Limits limits_;
    const SteadyClock& clock_;
    QNetworkAccessManager* client_;
    std::deque<nlohmann::ordered_json> queue_;
    std::map<QString, std::pair<QString, std::chrono::steady_clock::time_point>> states_;
    std::optional<std::chrono::steady_clock::time_point> screenStart_;
    bool firstView_ = true;
    QTimer* timer_ = nullptr;
    bool flushing_ = false;
};
