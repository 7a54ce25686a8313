#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <QDateTime>

#include "app/models/adjustments.h"
#include "app/support/clock.h"

namespace httplib {
class Server;
}

// The customer screen's HTTP server. The UI thread publishes what the screen shows as a
// snapshot; the server's threads answer from the latest snapshot alone and never touch a
// QObject. Every address lies under the access key ("/K/..."); everything else, and every
// target that is not one of the six paths byte for byte, is a plain 404.
class ScreenServer {
public:
    // The photo /latest.jpg shows, with what it takes to render it.
    struct ShownPhoto {
        std::string id;
        std::filesystem::path path;
        Adjustments adjustments;
    };

    struct Snapshot {
        std::string page;  // the HTML of "/"
        // The JSON text of "/state.json" with "live" false and true: live from `liveFrom`
        // on, never without it.
        std::string state;
        std::string liveState;
        std::optional<QDateTime> liveFrom;
        std::optional<ShownPhoto> photo;
        std::optional<std::string> qrSvg;  // of the finished session's share link
        bool liveView = false;             // the camera's live view runs
    };

    using Render = std::shared_ptr<const std::string>;
    using RenderPromise = std::shared_ptr<std::promise<Render>>;
    // Asked on a server thread when /latest.jpg finds no render of the shown photo: render
    // it (on the UI thread) and fulfil the promise with the JPEG, or fail it. A promise
    // dropped unfulfilled counts as a failed render.
    using RenderAsk = std::function<void(ShownPhoto photo, RenderPromise promise)>;

    struct Options {
        int port = 8080;  // 0: any free port
        std::string host = "0.0.0.0";
        std::chrono::milliseconds renderWait = std::chrono::seconds(30);
        int threads = 32;    // more than the streams can hold
        int maxStreams = 8;  // live views at once
        std::chrono::seconds timeout = std::chrono::seconds(5);  // read, write, keep-alive
        const Clock* clock = nullptr;  // for `liveFrom`; must be safe on any thread
        // Told the target of every request on the thread that answers it, when given.
        std::function<void(const std::string& target)> seen = nullptr;
    };

    // Binds `options.port` on `options.host`, or any free port when that fails, and serves
    // from then on. Throws std::runtime_error when it cannot listen at all.
    ScreenServer(std::string key, Options options, RenderAsk askRender);
    // Stops listening, drops open connections and waits for the server's threads.
    ~ScreenServer();
    ScreenServer(const ScreenServer&) = delete;
    ScreenServer& operator=(const ScreenServer&) = delete;

    int port() const { return port_; }

    // Replaces what the screen shows; a stream ends when live view is no longer on.
    void publish(Snapshot snapshot);
    // The newest live-view frame. A stream writes the newest frame when it is free, so a
    // frame that comes while the previous one is being written is never sent to it.
    void publishFrame(std::string jpeg);
    // Ends the live streams and stops listening at once; the threads end in the destructor.
    void stop();

private:
    struct Shared;

    std::shared_ptr<Shared> shared_;
    std::unique_ptr<httplib::Server> server_;
    std::thread listener_;
    int port_ = 0;
};
