#include "app/services/booth/screen_server.h"

#include <QDebug>
#include <QString>
#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <list>
#include <map>
#include <microhttpd.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <csignal>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/services/booth/screen_address.h"
#include "app/services/booth/screen_route.h"
#include "app/support/regular_file.h"

namespace {

using Body = std::shared_ptr<const std::string>;
using SteadyTime = std::chrono::steady_clock::time_point;

constexpr const char* kPlainText = "text/plain; charset=utf-8";
constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src 'self'; "
    "connect-src 'self'; frame-ancestors 'none'";
// Far more than the browsers of one booth open; the rest is what an attacker may hold.
constexpr unsigned kConnectionLimit = 512;
// A request head and the head of its answer must fit in it; a larger head gets 431.
constexpr std::size_t kConnectionMemory = 16 * 1024;
// Enough for hundreds of browsers connecting at once without a SYN dropped.
constexpr int kBacklog = 1024;
constexpr std::size_t kStreamBlock = 64 * 1024;

void log(const std::string& line) { qDebug().noquote() << QString::fromStdString("[booth screen] " + line); }

Body text(std::string value) { return std::make_shared<const std::string>(std::move(value)); }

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

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// A listening socket on `host`:`port`, or on any free port when that one cannot be had; made
// here rather than by the library so that a failure says the system's reason.
int listenOn(const std::string& host, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        throw std::runtime_error("Cannot listen on " + host + ": not an IPv4 address");
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(systemError("Cannot listen on " + host));
    // Without SO_REUSEPORT: a second server must not take 8080 beside another program's.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const auto bindTo = [&](int chosen) {
        address.sin_port = htons(static_cast<uint16_t>(chosen));
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    };
    if ((port != 0 && bindTo(port)) || bindTo(0)) {
        if (::listen(fd, kBacklog) == 0) return fd;
    }
    const std::string reason = systemError("Cannot listen on " + host);
    ::close(fd);
    throw std::runtime_error(reason);
}

int boundPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

std::string addressOf(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (!address) return {};
    if (address->sa_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

std::optional<std::string> header(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    if (!value) return std::nullopt;
    return std::string(value);
}

bool hasBody(MHD_Connection* connection) {
    const std::optional<std::string> length = header(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
    return header(connection, MHD_HTTP_HEADER_TRANSFER_ENCODING) || (length && *length != "0");
}

void addCommonHeaders(MHD_Response* response, const std::string& type, bool closeAfter) {
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type.c_str());
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
    // A request body that was never read must not be taken for the next request.
    if (closeAfter) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
}

MHD_Result queue(MHD_Connection* connection, unsigned status, MHD_Response* response) {
    if (!response) return MHD_NO;
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return queued;
}

// The whole answer from memory shared with the snapshot or the render: the response holds a
// reference, never a copy.
MHD_Result send(MHD_Connection* connection, unsigned status, const std::string& type, Body body, bool closeAfter,
                const char* policy = nullptr) {
    const std::size_t size = body->size();
    void* data = const_cast<char*>(body->data());
    auto* held = new Body(std::move(body));
    MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
        size, data, [](void* cls) { delete static_cast<Body*>(cls); }, held);
    if (!response) {
        delete held;
        return MHD_NO;
    }
    addCommonHeaders(response, type, closeAfter);
    if (policy) MHD_add_response_header(response, "Content-Security-Policy", policy);
    return queue(connection, status, response);
}

MHD_Result sendText(MHD_Connection* connection, unsigned status, std::string message, bool closeAfter) {
    return send(connection, status, kPlainText, text(std::move(message)), closeAfter);
}

// The photo file as it is, sent by the system from the file itself.
MHD_Result sendFile(MHD_Connection* connection, const std::filesystem::path& path, bool closeAfter) {
    regular_file::OpenFile file = regular_file::open(path);
    MHD_Response* response = MHD_create_response_from_fd64(file.size(), file.fd());
    if (!response) return MHD_NO;
    file.release();
    addCommonHeaders(response, typeOfFile(path), closeAfter);
    return queue(connection, MHD_HTTP_OK, response);
}

// Wakes the server's thread from any thread.
class Wakeup {
public:
    Wakeup() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        if (fd_ < 0) throw std::runtime_error(systemError("Cannot start the server's thread"));
    }
    ~Wakeup() { ::close(fd_); }
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    int fd() const { return fd_; }
    void wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
    }
    void drain() const {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = ::read(fd_, &count, sizeof count);
    }

private:
    int fd_;
};

}  // namespace

// One render of one photo id, shared by every request for it. Guarded by the server's mutex.
struct ScreenServer::RenderSlot {
    std::string id;
    std::filesystem::path path;
    bool settled = false;
    Render jpeg = nullptr;  // none when the render failed: the photo file is served instead
};

struct ScreenServer::Shared : std::enable_shared_from_this<Shared> {
    struct Stream;
    // One client connection, from its opening to its closing.
    struct Peer {
        std::list<Peer>::iterator self;
        MHD_Connection* connection = nullptr;
        int fd = -1;
        std::string address;  // the client's, empty when it is not known
        std::string target;  // of the request under way, as it came
        bool headCame = false;  // the request's head has come whole
        // While its head is awaited: its place among the heads, from when it is awaited.
        std::optional<std::list<Peer*>::iterator> head;
        SteadyTime headFrom;
        std::shared_ptr<RenderSlot> awaited;  // the render it waits for, once it waited
    };
    struct RenderWait {
        Peer* peer;
        SteadyTime until;
    };

    Shared(std::string key, Options options, RenderAsk askRender)
        : key(std::move(key)), options(std::move(options)), askRender(std::move(askRender)) {}

    // On the server's thread.
    void run();
    MHD_Result answer(Peer& peer, const char* method);
    MHD_Result answerLatest(Peer& peer, bool closeAfter);
    MHD_Result answerLive(Peer& peer);
    void startHead(Peer& peer);
    void endHead(Peer& peer);
    void shutDownLateHeads(SteadyTime now);
    void resumeWhatCanGoOn(SteadyTime now);
    int pollTimeout(SteadyTime now) const;

    const std::string key;
    const Options options;
    const RenderAsk askRender;
    const Wakeup wakeup;
    MHD_Daemon* daemon = nullptr;

    std::mutex mutex;  // guards what follows up to the server's own state
    Body page, state, liveState, qrSvg;
    std::optional<QDateTime> liveFrom;
    std::optional<ShownPhoto> photo;
    bool liveView = false;
    std::shared_ptr<RenderSlot> cached;
    Body framePart;  // the newest frame with its part head and end
    std::uint64_t frameNumber = 0;
    bool stopping = false;

    // The server's thread alone.
    std::list<Peer> peers;
    std::map<std::string, int> peersPerAddress;
    std::list<Peer*> heads;  // in the order they began, so the first is the next to be late
    std::list<RenderWait> renderWaits;  // in the order they end
    std::vector<Stream*> waitingStreams;
    int streams = 0;
};

// One live stream: the frame it is writing and how much of it is written.
struct ScreenServer::Shared::Stream {
    Shared* server;
    MHD_Connection* connection;
    Body part;
    std::size_t written = 0;
    std::uint64_t sent = 0;  // the number of the frame it writes or wrote last

    ssize_t read(char* buffer, std::size_t room);
};

ssize_t ScreenServer::Shared::Stream::read(char* buffer, std::size_t room) {
    if (!part || written == part->size()) {
        std::unique_lock lock(server->mutex);
        if (server->stopping || !server->liveView) return MHD_CONTENT_READER_END_OF_STREAM;
        if (!server->framePart || server->frameNumber == sent) {
            lock.unlock();
            // Taken up again by the next frame; a connection that waits costs no time.
            MHD_suspend_connection(connection);
            server->waitingStreams.push_back(this);
            return 0;
        }
        part = server->framePart;
        sent = server->frameNumber;
        written = 0;
    }
    const std::size_t size = std::min(room, part->size() - written);
    std::memcpy(buffer, part->data() + written, size);
    written += size;
    return ssize_t(size);
}

ScreenServer::PendingRender::PendingRender(std::shared_ptr<RenderSlot> slot, std::weak_ptr<Shared> server)
    : slot_(std::move(slot)), server_(std::move(server)) {}

ScreenServer::PendingRender::~PendingRender() {
    if (!settled_) settle(nullptr, "no render came");
}

void ScreenServer::PendingRender::set_value(Render jpeg) { settle(std::move(jpeg), {}); }

void ScreenServer::PendingRender::set_exception(std::exception_ptr error) {
    std::string reason = "unknown error";
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& thrown) {
        reason = thrown.what();
    } catch (...) {
    }
    settle(nullptr, reason);
}

void ScreenServer::PendingRender::settle(Render jpeg, const std::string& failure) {
    if (settled_) return;
    settled_ = true;
    if (!jpeg) log("render failed: " + failure);
    const std::shared_ptr<Shared> server = server_.lock();
    if (!server) return;
    {
        const std::lock_guard lock(server->mutex);
        // Kept either way: a photo that cannot render is served as its file until its id changes.
        slot_->jpeg = std::move(jpeg);
        slot_->settled = true;
    }
    server->wakeup.wake();
}

void ScreenServer::Shared::startHead(Peer& peer) {
    endHead(peer);
    peer.headFrom = std::chrono::steady_clock::now();
    peer.head = heads.insert(heads.end(), &peer);
}

void ScreenServer::Shared::endHead(Peer& peer) {
    if (peer.head) heads.erase(*peer.head);
    peer.head.reset();
}

void ScreenServer::Shared::shutDownLateHeads(SteadyTime now) {
    while (!heads.empty() && heads.front()->headFrom + options.headDeadline <= now) {
        Peer& late = *heads.front();
        endHead(late);
        // The library's own time-out starts again with every byte, so a head that drips in
        // would hold its connection for ever; it closes the connection once it reads the end.
        ::shutdown(late.fd, SHUT_RDWR);
    }
}

void ScreenServer::Shared::resumeWhatCanGoOn(SteadyTime now) {
    std::unique_lock lock(mutex);
    std::vector<Stream*> stillWaiting;
    for (Stream* stream : waitingStreams) {
        if (stopping || !liveView || (framePart && stream->sent != frameNumber))
            MHD_resume_connection(stream->connection);
        else
            stillWaiting.push_back(stream);
    }
    waitingStreams = std::move(stillWaiting);
    for (auto wait = renderWaits.begin(); wait != renderWaits.end();) {
        if (stopping || wait->peer->awaited->settled || wait->until <= now) {
            MHD_resume_connection(wait->peer->connection);
            wait = renderWaits.erase(wait);
        } else {
            ++wait;
        }
    }
}

int ScreenServer::Shared::pollTimeout(SteadyTime now) const {
    std::optional<SteadyTime> next;
    const auto sooner = [&](SteadyTime time) {
        if (!next || time < *next) next = time;
    };
    MHD_UNSIGNED_LONG_LONG libraryMs = 0;
    // Within a minute in any case, so that the figure never overflows the clock.
    if (MHD_get_timeout(daemon, &libraryMs) == MHD_YES)
        sooner(now + std::chrono::milliseconds(std::min<MHD_UNSIGNED_LONG_LONG>(libraryMs, 60'000)));
    if (!heads.empty()) sooner(heads.front()->headFrom + options.headDeadline);
    if (!renderWaits.empty()) sooner(renderWaits.front().until);
    if (!next) return -1;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now).count();
    return int(std::max<decltype(wait)>(wait, 0));
}

void ScreenServer::Shared::run() {
    const int events = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_EPOLL_FD)->epoll_fd;
    for (;;) {
        pollfd ready[] = {{events, POLLIN, 0}, {wakeup.fd(), POLLIN, 0}};
        ::poll(ready, 2, pollTimeout(std::chrono::steady_clock::now()));
        if (ready[1].revents) wakeup.drain();
        const SteadyTime now = std::chrono::steady_clock::now();
        resumeWhatCanGoOn(now);
        MHD_run(daemon);
        shutDownLateHeads(now);
        std::unique_lock lock(mutex);
        if (stopping) break;
    }
    // The library must find no connection suspended when it stops: every stream and every
    // wait for a render is taken up, and ends, first.
    resumeWhatCanGoOn(std::chrono::steady_clock::now());
    MHD_run(daemon);
    MHD_stop_daemon(daemon);
    daemon = nullptr;
}

MHD_Result ScreenServer::Shared::answer(Peer& peer, const char* method) {
    MHD_Connection* connection = peer.connection;
    if (options.seen) options.seen(peer.target);
    // The socket's address, never a header a client can write.
    if (!screen_address::isLocal(peer.address)) return sendText(connection, MHD_HTTP_FORBIDDEN, "Forbidden", true);
    const bool closeAfter = hasBody(connection);
    // No answer here has ranges.
    if (header(connection, MHD_HTTP_HEADER_RANGE))
        return sendText(connection, MHD_HTTP_RANGE_NOT_SATISFIABLE, "Range not satisfiable", closeAfter);
    if (std::strcmp(method, MHD_HTTP_METHOD_GET) != 0 && std::strcmp(method, MHD_HTTP_METHOD_HEAD) != 0)
        return sendText(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "Method not allowed", true);
    switch (screenRouteOf(peer.target, key)) {
    case ScreenRoute::page: {
        std::unique_lock lock(mutex);
        Body body = page;
        lock.unlock();
        return send(connection, MHD_HTTP_OK, "text/html; charset=utf-8", std::move(body), closeAfter, kPagePolicy);
    }
    case ScreenRoute::state: {
        std::unique_lock lock(mutex);
        const bool live = liveFrom && options.clock->now() > *liveFrom;
        Body body = live ? liveState : state;
        lock.unlock();
        return send(connection, MHD_HTTP_OK, "application/json; charset=utf-8", std::move(body), closeAfter);
    }
    case ScreenRoute::latest: return answerLatest(peer, closeAfter);
    case ScreenRoute::live: return answerLive(peer);
    case ScreenRoute::qr: {
        std::unique_lock lock(mutex);
        Body svg = qrSvg;
        lock.unlock();
        if (!svg) return sendText(connection, MHD_HTTP_NOT_FOUND, "No link yet", closeAfter);
        return send(connection, MHD_HTTP_OK, "image/svg+xml", std::move(svg), closeAfter);
    }
    case ScreenRoute::none: break;
    }
    return sendText(connection, MHD_HTTP_NOT_FOUND, "Not found", closeAfter);
}

MHD_Result ScreenServer::Shared::answerLatest(Peer& peer, bool closeAfter) {
    MHD_Connection* connection = peer.connection;
    const bool resumed = peer.awaited != nullptr;
    std::unique_lock lock(mutex);
    if (!resumed) {
        if (!photo) {
            lock.unlock();
            return sendText(connection, MHD_HTTP_NOT_FOUND, "No photo yet", closeAfter);
        }
        RenderPromise promise;
        if (!cached || cached->id != photo->id) {
            cached = std::make_shared<RenderSlot>(RenderSlot{photo->id, photo->path});
            promise = std::make_shared<PendingRender>(cached, weak_from_this());
        }
        peer.awaited = cached;
        const ShownPhoto shown = *photo;
        lock.unlock();
        // Every request for the same id waits on the one render the first of them asked for.
        if (promise) askRender(shown, std::move(promise));
        lock.lock();
    }
    const RenderSlot& slot = *peer.awaited;
    const bool settled = slot.settled;
    const Render jpeg = slot.jpeg;
    lock.unlock();
    if (settled && jpeg) return send(connection, MHD_HTTP_OK, "image/jpeg", jpeg, closeAfter);
    if (settled) return sendFile(connection, slot.path, closeAfter);
    if (resumed) return sendText(connection, MHD_HTTP_SERVICE_UNAVAILABLE, "Photo not ready", closeAfter);
    MHD_suspend_connection(connection);
    renderWaits.push_back({&peer, std::chrono::steady_clock::now() + options.renderWait});
    return MHD_YES;
}

MHD_Result ScreenServer::Shared::answerLive(Peer& peer) {
    MHD_Connection* connection = peer.connection;
    std::unique_lock lock(mutex);
    const bool on = liveView;
    lock.unlock();
    if (!on) return sendText(connection, MHD_HTTP_NOT_FOUND, "No live view", true);
    if (streams >= options.maxStreams)
        return sendText(connection, MHD_HTTP_SERVICE_UNAVAILABLE, "Too many live views", true);
    auto stream = std::make_unique<Stream>(Stream{this, connection, nullptr, 0, 0});
    MHD_Response* response = MHD_create_response_from_callback(
        MHD_SIZE_UNKNOWN, kStreamBlock,
        [](void* cls, std::uint64_t, char* buffer, std::size_t room) {
            return static_cast<Stream*>(cls)->read(buffer, room);
        },
        stream.get(),
        [](void* cls) {
            const std::unique_ptr<Stream> ended(static_cast<Stream*>(cls));
            --ended->server->streams;
        });
    if (!response) return MHD_NO;
    stream.release();
    ++streams;
    // Written as it comes and ended by closing: no chunks around the parts.
    MHD_set_response_options(response, MHD_RF_HTTP_1_0_COMPATIBLE_STRICT, MHD_RO_END);
    addCommonHeaders(response, "multipart/x-mixed-replace; boundary=frame", true);
    return queue(connection, MHD_HTTP_OK, response);
}

namespace {

using Peer = ScreenServer::Shared::Peer;

MHD_Result onRequest(void* cls, MHD_Connection*, const char*, const char* method, const char*, const char*,
                     std::size_t*, void** request) {
    auto* server = static_cast<ScreenServer::Shared*>(cls);
    auto* peer = static_cast<Peer*>(*request);
    if (!peer) return MHD_NO;
    try {
        // Called again after a wait for a render.
        if (peer->awaited) return server->answerLatest(*peer, hasBody(peer->connection));
        if (!peer->headCame) {
            peer->headCame = true;
            server->endHead(*peer);
            // Answered on the next call, once the library knows the request has been read
            // whole: an answer given before that ends the connection. A request with a body
            // is answered at once, so that the body is never read.
            if (!hasBody(peer->connection)) return MHD_YES;
        }
        return server->answer(*peer, method);
    } catch (const std::exception& error) {
        // Every answer is queued last, so nothing of it is queued yet.
        log(peer->target + ": " + error.what());
        return sendText(peer->connection, MHD_HTTP_INTERNAL_SERVER_ERROR, "Internal error", true);
    }
}

// The target as the client sent it, before the library decodes it: routes match it byte for
// byte. Its peer is the request's context from then on.
void* onTarget(void*, const char* target, MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    auto* peer = info ? static_cast<Peer*>(info->socket_context) : nullptr;
    if (peer) peer->target = target;
    return peer;
}

void onCompleted(void* cls, MHD_Connection*, void** request, MHD_RequestTerminationCode) {
    auto* peer = static_cast<Peer*>(*request);
    if (!peer) return;
    *request = nullptr;
    peer->headCame = false;
    peer->awaited.reset();
    peer->target.clear();
    // The next request's head is due from now.
    static_cast<ScreenServer::Shared*>(cls)->startHead(*peer);
}

void onConnection(void* cls, MHD_Connection* connection, void** context, MHD_ConnectionNotificationCode code) {
    auto* server = static_cast<ScreenServer::Shared*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        Peer& peer = server->peers.emplace_back();
        peer.self = std::prev(server->peers.end());
        peer.connection = connection;
        peer.fd = info ? info->connect_fd : -1;
        const MHD_ConnectionInfo* client = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        peer.address = client ? addressOf(client->client_addr) : std::string();
        *context = &peer;
        // Counted here: the library's own count per address forgets a connection once it has
        // been answered, so a client could hold any number of kept-alive ones.
        if (++server->peersPerAddress[peer.address] > server->options.perAddress)
            ::shutdown(peer.fd, SHUT_RDWR);
        else
            server->startHead(peer);
    } else if (auto* peer = static_cast<Peer*>(*context)) {
        server->endHead(*peer);
        if (--server->peersPerAddress[peer->address] == 0) server->peersPerAddress.erase(peer->address);
        server->peers.erase(peer->self);
        *context = nullptr;
    }
}

}  // namespace

ScreenServer::ScreenServer(std::string key, Options options, RenderAsk askRender)
    : shared_(std::make_shared<Shared>(std::move(key), std::move(options), std::move(askRender))) {
    Shared* shared = shared_.get();
    const Options& chosen = shared->options;
    const int listener = listenOn(chosen.host, chosen.port);
    port_ = boundPort(listener);
    // External epoll mode: the library's sockets wait in one epoll set that the server's own
    // thread watches with its wake-up and deadlines.
    shared->daemon = MHD_start_daemon(
        MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, &onRequest, shared,
        MHD_OPTION_LISTEN_SOCKET, listener,
        MHD_OPTION_CONNECTION_LIMIT, kConnectionLimit,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
        MHD_OPTION_CONNECTION_TIMEOUT, unsigned(chosen.timeout.count()),
        MHD_OPTION_URI_LOG_CALLBACK, &onTarget, shared,
        MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, shared,
        MHD_OPTION_NOTIFY_CONNECTION, &onConnection, shared,
        // Blocked on the server's thread, the only one that writes: the photo file can then go
        // out by sendfile(), which has no way to suppress the signal itself.
        MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1,
        MHD_OPTION_END);
    // The listener is the library's once given, also when it fails to start.
    if (!shared->daemon) throw std::runtime_error("Cannot start the server on port " + std::to_string(port_));
    loop_ = std::thread([shared] {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        shared->run();
    });
}

ScreenServer::~ScreenServer() { stop(); }

void ScreenServer::publish(Snapshot snapshot) {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->page = text(std::move(snapshot.page));
        shared_->state = text(std::move(snapshot.state));
        shared_->liveState = text(std::move(snapshot.liveState));
        shared_->qrSvg = snapshot.qrSvg ? text(std::move(*snapshot.qrSvg)) : nullptr;
        shared_->liveFrom = snapshot.liveFrom;
        shared_->photo = std::move(snapshot.photo);
        shared_->liveView = snapshot.liveView;
    }
    shared_->wakeup.wake();
}

void ScreenServer::publishFrame(const std::string& jpeg) {
    // Made once for every stream.
    Body part = text("--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(jpeg.size()) +
                     "\r\n\r\n" + jpeg + "\r\n");
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->framePart = std::move(part);
        ++shared_->frameNumber;
    }
    shared_->wakeup.wake();
}

void ScreenServer::stop() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wakeup.wake();
    if (loop_.joinable()) loop_.join();
}
