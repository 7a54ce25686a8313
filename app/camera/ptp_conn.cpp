/*
 * Moves bytes between a non-blocking TCP socket and coroutines on the event loop. Socket notifiers
 * drive receive(), which queues chunks, and send(), which drains outgoing_; both wake the
 * coroutines waiting on woken_. Reads, flush and pause wait there in a loop and check their own
 * condition again, since a wake may stand for arrived data, sent bytes or the end. Closing leaves
 * the queued chunks in place, so data that came before it can still be read.
 */
#include "app/camera/ptp_conn.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/camera/ptp_ip_errors.h"
#include "app/camera/socket_retire.h"

namespace ptpip {
namespace {

constexpr std::size_t kReceiveChunk = 256 * 1024;
// Receiving pauses while this much waits unread, so a slow reader never makes the queue
// grow without bound.
constexpr std::size_t kMaxBuffered = 8 * 1024 * 1024;

}  // namespace

Conn::Conn() = default;

// An accepted socket may be in blocking mode; receive() and send() loop until EAGAIN and would
// stall the thread on it.
Conn::Conn(int connectedSocket) : fd_(connectedSocket) {
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    watch();
}

// Not destroy(): no shared_ptr owns the object any more, and shared_from_this in wakeWaiting would
// throw.
Conn::~Conn() { markClosed(); }

QCoro::Task<> Conn::connect(std::string host, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        throw SocketError(kNotAnAddress, {{"address", host}});
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw SocketError(std::strerror(errno));
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS) {
            // Saved first, because the calls inside destroy() may overwrite errno.
            const std::string reason = std::strerror(errno);
            destroy();
            throw SocketError(reason);
        }
        // Set before watch(), which then leaves reading off; the first writable event reports that
        // the attempt ended.
        connecting_ = true;
        watch();
        writable_->setEnabled(true);
        auto connected = woken_.wait(std::chrono::milliseconds(-1));
        co_await connected;
        // After a destroy() during the wait fd_ is -1, so getsockopt must not be reached.
        if (closed_) throw SocketError(kDisconnected);
        // Writable means only that the attempt ended; SO_ERROR holds its error, or 0 on success.
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0) {
            destroy();
            throw SocketError(std::strerror(error));
        }
        readable_->setEnabled(true);
        co_return;
    }
    watch();
}

void Conn::watch() {
    readable_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(readable_.get(), &QSocketNotifier::activated, this, [this] { receive(); });
    readable_->setEnabled(!connecting_);
    writable_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
    // Off until needed: a socket with room to send is writable all the time and would fire on
    // every turn of the loop.
    writable_->setEnabled(false);
    QObject::connect(writable_.get(), &QSocketNotifier::activated, this, [this] {
        if (!connecting_) {
            send();
            return;
        }
        // The connection attempt ended, one way or the other.
        connecting_ = false;
        writable_->setEnabled(false);
        wakeWaiting();
    });
}

void Conn::add(ByteView bytes) {
    if (closed_) return;
    outgoing_.insert(outgoing_.end(), bytes.begin(), bytes.end());
    send();
}

// Sends from outgoingSent_ on and empties the queue only when all is out: with 10 bytes queued and
// 4 accepted, the next try offers 6 from offset 4. MSG_NOSIGNAL turns a write to a broken
// connection into an error instead of a SIGPIPE, which by default ends the process.
void Conn::send() {
    while (!closed_ && outgoingSent_ < outgoing_.size()) {
        const ssize_t sent =
            ::send(fd_, outgoing_.data() + outgoingSent_, outgoing_.size() - outgoingSent_, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The socket buffer is full, so the notifier calls send() again once there is room.
            // flush() is not woken, as it waits for an empty queue.
            if (writable_) writable_->setEnabled(true);
            return;
        }
        if (sent < 0) {
            // The receiving side reports the broken connection.
            outgoing_.clear();
            outgoingSent_ = 0;
            break;
        }
        outgoingSent_ += static_cast<std::size_t>(sent);
    }
    if (outgoingSent_ >= outgoing_.size()) {
        outgoing_.clear();
        outgoingSent_ = 0;
        if (writable_) writable_->setEnabled(false);
    }
    wakeWaiting();
}

// The deadline is fixed once, so wakes for other reasons don't extend it. Running out of time
// returns normally, as does a failed send, which empties the queue.
QCoro::Task<> Conn::flush(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!closed_ && !outgoing_.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) co_return;
        auto progress = woken_.wait(left);
        co_await progress;
    }
}

void Conn::receive() {
    // Checked before each recv, so the queue can pass the limit by less than one chunk.
    while (!closed_ && buffered_ < kMaxBuffered) {
        Chunk chunk;
        if (!spare_.empty()) {
            chunk = std::move(spare_.back());
            spare_.pop_back();
        } else {
            chunk.bytes.resize(kReceiveChunk);
        }
        const ssize_t got = ::recv(fd_, chunk.bytes.data(), chunk.bytes.size(), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            spare_.push_back(std::move(chunk));
            break;
        }
        if (got <= 0) {
            markClosed();
            break;
        }
        chunk.size = static_cast<std::size_t>(got);
        buffered_ += chunk.size;
        chunks_.push_back(std::move(chunk));
    }
    if (readable_) readable_->setEnabled(!closed_ && buffered_ < kMaxBuffered);
    wakeWaiting();
}

void Conn::wakeWaiting() {
    // A resumed reader may drop the last reference to this connection.
    const std::shared_ptr<Conn> self = shared_from_this();
    woken_.wake();
}

// After stopReading() this fails even with bytes queued, while after a close it fails only once
// the queue is empty.
QCoro::Task<> Conn::_arrival(std::chrono::steady_clock::time_point deadline) {
    if (readingStopped_) throw SocketError(kDisconnected);
    while (buffered_ == 0) {
        if (closed_ || readingStopped_) throw SocketError(kDisconnected);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw ReadTimeout();
        auto arrival = woken_.wait(left);
        if (!co_await arrival) throw ReadTimeout();
    }
}

// Needs a non-empty queue, which _arrival ensures. The view points into the chunk, so it must be
// used before _take retires it.
ByteView Conn::_front() const {
    const Chunk& front = chunks_.front();
    return ByteView(front.bytes.data() + frontTaken_, front.size - frontTaken_);
}

// n must not go past the front chunk, because only an exact match retires it: of 1000 bytes, takes
// of 600 and 400 free the buffer.
void Conn::_take(std::size_t n) {
    frontTaken_ += n;
    buffered_ -= n;
    if (frontTaken_ == chunks_.front().size) {
        // Enough spares for a full queue; more would only hold memory.
        if (spare_.size() < kMaxBuffered / kReceiveChunk) spare_.push_back(std::move(chunks_.front()));
        chunks_.pop_front();
        frontTaken_ = 0;
    }
    // Resumes receiving that stopped at the limit; without this a full queue would stay paused for
    // good. A stopReading() must not be undone here.
    if (readable_ && !closed_ && !readingStopped_ && !readable_->isEnabled() && buffered_ < kMaxBuffered)
        readable_->setEnabled(true);
}

QCoro::Task<Bytes> Conn::readSome(std::size_t n, std::chrono::milliseconds timeout) {
    auto arrival = _arrival(std::chrono::steady_clock::now() + timeout);
    co_await arrival;
    const ByteView front = _front().first(std::min(n, _front().size()));
    Bytes piece(front.begin(), front.end());
    _take(piece.size());
    co_return piece;
}

// The time-out starts anew for each piece, so it bounds the silence between arrivals, not the
// whole read.
QCoro::Task<Bytes> Conn::read(std::size_t n, std::chrono::milliseconds timeout) {
    Bytes bytes;
    bytes.reserve(n);
    while (bytes.size() < n) {
        auto some = readSome(n - bytes.size(), timeout);
        const Bytes piece = co_await some;
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
    co_return bytes;
}

QCoro::Task<Bytes> Conn::packet(std::chrono::milliseconds timeout) {
    auto lengthRead = read(4, timeout);
    Bytes bytes = co_await lengthRead;
    const std::uint32_t length = packetLength(bytes);
    // packetLength refused anything below 4, so this cannot wrap; a length of exactly 4 reads
    // nothing more and returns at once.
    auto restRead = read(length - 4, timeout);
    const Bytes rest = co_await restRead;
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    co_return bytes;
}

QCoro::Task<> Conn::pause(std::chrono::milliseconds duration) {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (!closed_ && !readingStopped_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) co_return;
        auto waiting = woken_.wait(left);
        co_await waiting;
    }
}

QCoro::Task<> Conn::readInto(TransactionReader& reader, std::chrono::milliseconds timeout) {
    while (!reader.done()) {
        auto arrival = _arrival(std::chrono::steady_clock::now() + timeout);
        co_await arrival;
        // Fed straight from the received chunks: a data phase is never copied on the way.
        while (buffered_ > 0 && !reader.done() && !readingStopped_) {
            // Never more than wanted(): feed ignores bytes past the end of the transaction, and
            // _take would then drop the start of the next answer.
            const ByteView piece = _front().first(std::min(reader.wanted(), _front().size()));
            reader.feed(piece);
            _take(piece.size());
        }
    }
}

// Wakes nobody: receive() and destroy() do that afterwards, and the destructor must not.
void Conn::markClosed() {
    if (closed_) return;
    closed_ = true;
    retireSocket(fd_, {&readable_, &writable_});
    fd_ = -1;
}

void Conn::stopReading() {
    if (readingStopped_) return;
    readingStopped_ = true;
    if (readable_) readable_->setEnabled(false);
    wakeWaiting();
}

void Conn::destroy() {
    const bool wasOpen = !closed_;
    markClosed();
    // Comes after closed_ is set, so that the waiters find it and stop.
    if (wasOpen) wakeWaiting();
}

}  // namespace ptpip
