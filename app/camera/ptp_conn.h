#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <qcoro/qcorotask.h>
#include <string>
#include <vector>

#include "app/camera/ptp_ip_framing.h"
#include "app/camera/wakeup.h"

class QSocketNotifier;

namespace ptpip {

// One TCP connection to a camera over a non-blocking POSIX socket, watched by the UI
// thread's event loop: what arrives is queued until a reader takes it. Errors of sending
// are not reported; a broken connection shows as the end of the receiving side. After
// `destroy` (or the camera's end) every read that finds nothing queued fails with "The
// camera disconnected". Callers keep the object alive (a shared_ptr in their frame) while
// they await it.
class Conn final : public QObject, public std::enable_shared_from_this<Conn> {
    Q_OBJECT

public:
    Conn();
    // Takes over a socket already connected (one a listener accepted).
    explicit Conn(int connectedSocket);
    ~Conn() override;

    // Connects with Nagle's algorithm off; the system's connect time-out applies. A
    // failure throws SocketError with the system's text; `destroy` meanwhile ends it.
    QCoro::Task<> connect(std::string host, std::uint16_t port);

    // Queues bytes for sending; they go as the socket takes them.
    void add(ByteView bytes);
    // Waits until everything queued was handed to the system, at most `timeout`.
    QCoro::Task<> flush(std::chrono::milliseconds timeout);

    // Between 1 and n bytes; fails with ReadTimeout after `timeout` without data.
    QCoro::Task<Bytes> readSome(std::size_t n, std::chrono::milliseconds timeout);
    // Exactly n bytes.
    QCoro::Task<Bytes> read(std::size_t n, std::chrono::milliseconds timeout);
    // One length-prefixed packet, its length field included.
    QCoro::Task<Bytes> packet(std::chrono::milliseconds timeout);
    // Waits `duration`, or less when the connection ends or stops reading meanwhile.
    QCoro::Task<> pause(std::chrono::milliseconds duration);
    // Feeds the reader until it is done.
    QCoro::Task<> readInto(TransactionReader& reader, std::chrono::milliseconds timeout);

    // Ends the receiving side at once (waiting reads fail now) while queued bytes still go.
    void stopReading();
    void destroy();
    bool closed() const { return closed_; }

private:
    // Starts watching the connected socket.
    void watch();
    void receive();
    void send();
    void markClosed();
    // Wakes the waiting reader or flusher; this object stays alive meanwhile.
    void wakeWaiting();
    // Waits until something is queued; fails as readSome does.
    QCoro::Task<> _arrival(std::chrono::steady_clock::time_point deadline);
    // The queued bytes not yet taken: the front chunk's from `frontTaken_` on.
    ByteView _front() const;
    void _take(std::size_t n);

    int fd_ = -1;
    bool closed_ = false;
    bool connecting_ = false;
    bool readingStopped_ = false;
    std::unique_ptr<QSocketNotifier> readable_;
    std::unique_ptr<QSocketNotifier> writable_;
    // Data arrived, the connection ended, or queued bytes went out.
    Wakeup woken_;
    // A received piece: `bytes` keeps its full capacity so that it can be received into
    // again once taken (fresh buffers cost a page fault per page).
    struct Chunk {
        Bytes bytes;
        std::size_t size = 0;
    };
    std::deque<Chunk> chunks_;
    std::size_t frontTaken_ = 0;
    std::vector<Chunk> spare_;
    std::size_t buffered_ = 0;
    Bytes outgoing_;
    std::size_t outgoingSent_ = 0;
};

}  // namespace ptpip
