#include "app/services/booth/screen_server.h"

#include <QDebug>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <httplib.h>
#include <sys/socket.h>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "app/services/booth/screen_address.h"
#include "app/services/booth/screen_route.h"
#include "app/support/regular_file.h"

namespace {

using Body = std::shared_ptr<const std::string>;

constexpr const char* kPlainText = "text/plain; charset=utf-8";
constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src 'self'; "
    "connect-src 'self'; frame-ancestors 'none'";
constexpr const char* kRangeRefused = "Range not satisfiable";
constexpr int kBacklog = 128;
// The largest photo file served as it is when its render failed.
constexpr std::size_t kLargestPhoto = std::size_t(512) << 20;

void log(const std::string& line) { qDebug().noquote() << QString::fromStdString("[booth screen] " + line); }

Body text(std::string value) { return std::make_shared<const std::string>(std::move(value)); }

// The library parses a Range header before any handler and would build every asked range of
// the answer in memory; no answer here has ranges, so they are forgotten. The request is the
// library's own mutable object, handed to the handlers as const.
void forgetRanges(const httplib::Request& request) { const_cast<httplib::Request&>(request).ranges.clear(); }

// The whole answer, from memory that outlives the response. When `closeAfter`, the connection
// ends once the answer is written: a request body that was never read must not be taken for
// the next request.
void send(httplib::Response& response, int status, const std::string& type, Body body, bool closeAfter) {
    response.status = status;
    if (closeAfter) response.set_header("Connection", "close");
    if (body->empty()) {
        // No provider: the library would take one without a length for a stream.
        response.set_header("Content-Type", type);
        response.set_header("Content-Length", "0");
        return;
    }
    const std::size_t length = body->size();
    response.set_content_provider(length, type,
                                  [body = std::move(body), closeAfter](std::size_t offset, std::size_t size,
                                                                       httplib::DataSink& sink) {
                                      if (!sink.write(body->data() + offset, size)) return false;
                                      return !closeAfter;
                                  });
}

void sendText(httplib::Response& response, int status, std::string message, bool closeAfter = false) {
    send(response, status, kPlainText, text(std::move(message)), closeAfter);
}

std::string typeOfFile(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == ".png") return "image/png";
    if (extension == ".webp") return "image/webp";
    if (extension == ".bmp") return "image/bmp";
    if (extension == ".tif" || extension == ".tiff") return "image/tiff";
    return "image/jpeg";
}

bool hasBody(const httplib::Request& request) {
    return request.has_header("Transfer-Encoding") ||
           (request.has_header("Content-Length") && request.get_header_value("Content-Length") != "0");
}

}  // namespace

struct ScreenServer::Shared {
    struct RenderSlot {
        std::string id;
        std::shared_future<Render> render;
    };

    Shared(std::string key, Options options, RenderAsk askRender)
        : key(std::move(key)), options(std::move(options)), askRender(std::move(askRender)) {}

    void handle(const httplib::Request& request, httplib::Response& response);
    void answerLatest(httplib::Response& response, bool closeAfter);
    // A stream ends its connection in any case.
    void answerLive(httplib::Response& response);
    // Until the render is done (true), the wait is over or the server stops.
    bool awaitRender(const std::shared_future<Render>& render);

    const std::string key;
    const Options options;
    const RenderAsk askRender;

    std::mutex mutex;
    std::condition_variable frameCame;
    Snapshot snapshot;
    std::shared_ptr<RenderSlot> cached;
    Body frame;
    std::uint64_t frameNumber = 0;
    int streams = 0;
    bool stopping = false;
};

void ScreenServer::Shared::handle(const httplib::Request& request, httplib::Response& response) {
    if (options.seen) options.seen(request.target);
    // The socket's address, never a header a client can write.
    if (!screen_address::isLocal(request.remote_addr)) return sendText(response, 403, "Forbidden", true);
    if (request.has_header("Range")) {
        forgetRanges(request);
        return sendText(response, 416, kRangeRefused, hasBody(request));
    }
    if (request.method != "GET" && request.method != "HEAD")
        return sendText(response, 405, "Method not allowed", true);
    const bool closeAfter = hasBody(request);
    switch (screenRouteOf(request.target, key)) {
    case ScreenRoute::page: {
        std::unique_lock lock(mutex);
        Body page = text(snapshot.page);
        lock.unlock();
        response.set_header("Content-Security-Policy", kPagePolicy);
        return send(response, 200, "text/html; charset=utf-8", std::move(page), closeAfter);
    }
    case ScreenRoute::state: {
        std::unique_lock lock(mutex);
        const bool live = snapshot.liveFrom && options.clock->now() > *snapshot.liveFrom;
        Body state = text(live ? snapshot.liveState : snapshot.state);
        lock.unlock();
        return send(response, 200, "application/json; charset=utf-8", std::move(state), closeAfter);
    }
    case ScreenRoute::latest: return answerLatest(response, closeAfter);
    case ScreenRoute::live: return answerLive(response);
    case ScreenRoute::qr: {
        std::unique_lock lock(mutex);
        const std::optional<std::string> svg = snapshot.qrSvg;
        lock.unlock();
        if (!svg) return sendText(response, 404, "No link yet", closeAfter);
        return send(response, 200, "image/svg+xml", text(*svg), closeAfter);
    }
    case ScreenRoute::none: return sendText(response, 404, "Not found", closeAfter);
    }
}

void ScreenServer::Shared::answerLatest(httplib::Response& response, bool closeAfter) {
    std::unique_lock lock(mutex);
    if (!snapshot.photo) {
        lock.unlock();
        return sendText(response, 404, "No photo yet", closeAfter);
    }
    const ShownPhoto photo = *snapshot.photo;
    RenderPromise promise;
    if (!cached || cached->id != photo.id) {
        promise = std::make_shared<std::promise<Render>>();
        cached = std::make_shared<RenderSlot>(RenderSlot{photo.id, promise->get_future().share()});
    }
    const std::shared_ptr<RenderSlot> slot = cached;
    lock.unlock();
    // Every request for the same id waits on the one render the first of them asked for.
    if (promise) askRender(photo, std::move(promise));
    if (!awaitRender(slot->render)) return sendText(response, 503, "Photo not ready", closeAfter);
    try {
        return send(response, 200, "image/jpeg", slot->render.get(), closeAfter);
    } catch (const std::exception& error) {
        log(std::string("render failed: ") + error.what());
    }
    lock.lock();
    // The next request renders again, unless a newer render has taken the place already.
    if (cached == slot) cached.reset();
    lock.unlock();
    send(response, 200, typeOfFile(photo.path), text(regular_file::read(photo.path, kLargestPhoto)), closeAfter);
}

bool ScreenServer::Shared::awaitRender(const std::shared_future<Render>& render) {
    // In short steps: a server that stops must not wait for a render that may never come.
    const auto end = std::chrono::steady_clock::now() + options.renderWait;
    while (render.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (std::chrono::steady_clock::now() >= end) return false;
        const std::lock_guard lock(mutex);
        if (stopping) return false;
    }
    return true;
}

void ScreenServer::Shared::answerLive(httplib::Response& response) {
    std::unique_lock lock(mutex);
    if (!snapshot.liveView) {
        lock.unlock();
        return sendText(response, 404, "No live view", true);
    }
    if (streams >= options.maxStreams) {
        lock.unlock();
        return sendText(response, 503, "Too many live views", true);
    }
    ++streams;
    lock.unlock();
    response.status = 200;
    response.set_content_provider(
        "multipart/x-mixed-replace; boundary=frame",
        [this, sent = std::uint64_t(0)](std::size_t, httplib::DataSink& sink) mutable {
            std::unique_lock lock(mutex);
            // Woken often enough to notice a client that went away while no frame came.
            frameCame.wait_for(lock, std::chrono::milliseconds(250),
                               [&] { return stopping || !snapshot.liveView || frameNumber != sent; });
            if (stopping || !snapshot.liveView) return false;
            if (frameNumber == sent || !frame) {
                lock.unlock();
                return sink.is_writable();
            }
            sent = frameNumber;
            const Body jpeg = frame;
            lock.unlock();
            const std::string head = "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                                     std::to_string(jpeg->size()) + "\r\n\r\n";
            return sink.write(head.data(), head.size()) && sink.write(jpeg->data(), jpeg->size()) &&
                   sink.write("\r\n", 2);
        },
        [this](bool) {
            const std::lock_guard lock(mutex);
            --streams;
        });
}

ScreenServer::ScreenServer(std::string key, Options options, RenderAsk askRender)
    : shared_(std::make_shared<Shared>(std::move(key), std::move(options), std::move(askRender))),
      server_(std::make_unique<httplib::Server>()) {
    const Options& chosen = shared_->options;
    httplib::Server& server = *server_;
    // The library's own pool has as many threads as cores, which the streams would hold.
    server.new_task_queue = [threads = chosen.threads] { return new httplib::ThreadPool(std::size_t(threads)); };
    server.set_read_timeout(chosen.timeout.count());
    server.set_write_timeout(chosen.timeout.count());
    server.set_keep_alive_timeout(chosen.timeout.count());
    // The head and the body go out in two writes; Nagle's wait on the second costs far more
    // than the photo itself.
    server.set_tcp_nodelay(true);
    // In place of the library's options: no SO_REUSEPORT, which would let a second server
    // take 8080 beside another program's, and the socket kept for its backlog below.
    auto listening = std::make_shared<std::atomic<int>>(-1);
    server.set_socket_options([listening](socket_t socket) {
        const int on = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        *listening = socket;
    });
    server.set_default_headers({{"Cache-Control", "no-store"},
                                {"X-Content-Type-Options", "nosniff"},
                                {"Referrer-Policy", "no-referrer"}});
    Shared* shared = shared_.get();
    server.set_pre_routing_handler([shared](const httplib::Request& request, httplib::Response& response) {
        try {
            shared->handle(request, response);
        } catch (const std::exception& error) {
            // Every answer sets its headers and body last, so nothing of it is set yet.
            log(request.target + ": " + error.what());
            sendText(response, 500, "Internal error");
        }
        return httplib::Server::HandlerResponse::Handled;
    });
    // The answers the library makes itself: a request line or header too long, a request
    // that cannot be read.
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& request,
                                                                     httplib::Response& response) {
        if (response.has_header("Content-Type")) return httplib::Server::HandlerResponse::Unhandled;
        forgetRanges(request);
        const char* message = response.status == 414   ? "URI too long"
                              : response.status == 416 ? kRangeRefused
                              : response.status >= 500 ? "Internal error"
                                                       : "Bad request";
        response.set_content(message, kPlainText);
        return httplib::Server::HandlerResponse::Handled;
    }));

    const bool bound = chosen.port != 0 && server.bind_to_port(chosen.host, chosen.port);
    port_ = bound ? chosen.port : server.bind_to_any_port(chosen.host);
    if (port_ <= 0) throw std::runtime_error("Cannot listen on " + chosen.host);
    // The library listens with a backlog of 5: a few browsers connecting at once overflow it,
    // and each one dropped waits a second for its next try.
    ::listen(*listening, kBacklog);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    listener_ = std::thread([&server, ended] {
        server.listen_after_bind();
        *ended = true;
    });
    // A stop that came before the server runs would be missed and leave it listening.
    while (!server.is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ScreenServer::~ScreenServer() {
    stop();
    if (listener_.joinable()) listener_.join();
}

void ScreenServer::publish(Snapshot snapshot) {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->snapshot = std::move(snapshot);
    }
    shared_->frameCame.notify_all();
}

void ScreenServer::publishFrame(std::string jpeg) {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->frame = text(std::move(jpeg));
        ++shared_->frameNumber;
    }
    shared_->frameCame.notify_all();
}

void ScreenServer::stop() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->frameCame.notify_all();
    server_->stop();
}
