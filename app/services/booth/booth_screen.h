#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>
#include <vector>

#include "app/models/adjustments.h"
#include "app/services/booth/screen_address.h"
#include "app/services/booth/screen_server.h"
#include "app/support/clock.h"
#include "app/support/local_ipv4.h"

class AppController;
class Photo;
class SettingsStore;

// What the customer screen shows between shots, stored by member name.
enum class BoothScreenShows { latest, selected, live };
QString labelOf(BoothScreenShows shows);

// The customer screen: a page on the studio's network for a tablet or a TV facing the
// customer, with the countdown, the live picture, the latest shot and at the end the QR of
// the session's shared folder. The page lives under a secret key; only clients with private
// or local addresses are served. UI thread only; the server's thread reads what this object
// publishes after every change it hears of.
class BoothScreen : public QObject {
    Q_OBJECT
public:
    using Renderer = std::function<QCoro::Task<std::vector<std::uint8_t>>(std::string path, Adjustments adjustments,
                                                                          int size)>;

    struct Options {
        int port = 8080;  // preferred; any free port when it is taken
        // The JPEG of a photo with its edit; the engine's background preview unless a test
        // counts or fails renders.
        Renderer render = nullptr;
        std::chrono::milliseconds renderWait = std::chrono::seconds(30);
        screen_address::AddressList addresses = [] { return network::localIPv4(); };
        const Clock* clock = nullptr;  // the system's clock unless given
        std::function<void(const std::string& target)> seen = nullptr;  // as the server's
    };

    static constexpr int kRenderSize = 1600;
    static constexpr std::chrono::milliseconds kFreshShot{2500};

    explicit BoothScreen(AppController& controller);
    BoothScreen(AppController& controller, Options options, QObject* parent = nullptr);
    ~BoothScreen() override;

    BoothScreenShows shows() const { return shows_; }
    // "http://<LAN address>:<port>/<key>/" while the server runs.
    const std::optional<QString>& url() const { return url_; }
    const std::optional<QString>& error() const { return error_; }
    bool running() const { return server_ != nullptr; }

    // Reads what to show and starts the server when it was left running; a failure to start
    // is kept in `error`, never thrown.
    QCoro::Task<> load(SettingsStore& store);
    QCoro::Task<> load();
    // Starts the server (nothing when it runs). Throws the text of `error` when it cannot.
    void start();
    // Stops the server at once, dropping its connections; the next start has a new key.
    void stop();
    void setShows(BoothScreenShows shows);

    // The page for "/", in the current interface language.
    std::string page() const;

    // The photo's id: it changes with the photo, its pixels and its edit.
    static QString photoId(const Photo& photo);

signals:
    void changed();

private:
    void _open();
    void _publish();
    ScreenServer::Snapshot _snapshot() const;
    std::shared_ptr<Photo> _shownPhoto() const;
    std::optional<QDateTime> _liveFrom() const;
    std::string _state(bool live) const;
    QCoro::Task<> _render(ScreenServer::ShownPhoto photo, ScreenServer::RenderPromise promise);
    const Clock& _clock() const;

    AppController& controller_;
    Options options_;
    SettingsStore* store_ = nullptr;
    BoothScreenShows shows_ = BoothScreenShows::latest;
    std::optional<QString> url_;
    std::optional<QString> error_;
    std::string key_;
    std::unique_ptr<ScreenServer> server_;
    // The QR of the last share link, kept while the link stays.
    mutable std::optional<std::pair<QString, std::string>> qr_;
};
