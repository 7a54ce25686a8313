#pragma once

#include <chrono>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <QDateTime>

#include "app/models/adjustments.h"
#include "app/support/clock.h"

// The customer screen's HTTP server. The UI thread publishes what the screen shows as a
// snapshot; the server's one thread answers every connection from the latest snapshot alone
// and never touches a QObject. Every address lies under the access key ("/K/..."); everything
// else, and every target that is not one of the six paths byte for byte, is a plain 404.
//
// Any phone on the guest network can reach it, so no client can hold more than its share:
// connections are limited in all and per address, a request head has a memory limit and a
// deadline of its own, and a connection that neither sends nor takes a byte is dropped.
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
    struct RenderSlot;
    struct Shared;

    // The answer to one render ask, given once on any thread, with the calls of std::promise.
    // Dropped unanswered, it counts as a failed render.
    class PendingRender {
    public:
        PendingRender(std::shared_ptr<RenderSlot> slot, std::weak_ptr<Shared> server);
        ~PendingRender();
        PendingRender(const PendingRender&) = delete;
        PendingRender& operator=(const PendingRender&) = delete;

        void set_value(Render jpeg);
        void set_exception(std::exception_ptr error);

    private:
        void settle(Render jpeg, const std::string& failure);

        std::shared_ptr<RenderSlot> slot_;
        std::weak_ptr<Shared> server_;
        bool settled_ = false;
    };
    using RenderPromise = std::shared_ptr<PendingRender>;
    // Asked on the server's thread when /latest.jpg finds no render of the shown photo:
    // render it (on the UI thread) and answer the promise with the JPEG, or fail it. Until
    // then the requests for that photo wait without holding the thread.
    using RenderAsk = std::function<void(ShownPhoto photo, RenderPromise promise)>;

    struct Options {
        int port = 8080;  // 0: any free port
        std::string host = "0.0.0.0";
        std::chrono::milliseconds renderWait = std::chrono::seconds(30);
        int maxStreams = 8;  // live views at once
        int perAddress = 32;  // connections from one client address
        // A connection that neither sends nor takes a byte for so long is dropped.
        std::chrono::seconds timeout = std::chrono::seconds(5);
        // A request head must have come whole so long after the connection opened or its last
        // answer was sent, however slowly its bytes drip in.
        std::chrono::milliseconds headDeadline = std::chrono::seconds(10);
        const Clock* clock = nullptr;  // for `liveFrom`; must be safe on any thread
        // Told the target of every request on the thread that answers it, when given.
        std::function<void(const std::string& target)> seen = nullptr;
    };

    // Binds `options.port` on `options.host`, or any free port when that fails, and serves
    // from then on. Throws std::runtime_error with the system's reason when it cannot listen.
    ScreenServer(std::string key, Options options, RenderAsk askRender);
    // Stops at once: see stop().
    ~ScreenServer();
    ScreenServer(const ScreenServer&) = delete;
    ScreenServer& operator=(const ScreenServer&) = delete;

    int port() const { return port_; }

    // Replaces what the screen shows; a stream ends when live view is no longer on.
    void publish(Snapshot snapshot);
    // The newest live-view frame. A stream writes the newest frame when it is free, so a
    // frame that comes while the previous one is being written is never sent to it.
    void publishFrame(const std::string& jpeg);
    // Ends the live streams and the requests waiting for a render, closes every connection
    // and the listener, and returns once the server's thread has ended.
    void stop();

private:
    std::shared_ptr<Shared> shared_;
    std::thread loop_;
    int port_ = 0;
};
