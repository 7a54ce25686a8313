#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>

#include "app/camera/ptp_conn.h"
#include "app/camera/wakeup.h"

class QSocketNotifier;

// The discovery's own sockets over POSIX, watched by the UI thread's loop. Failures throw
// ptpip::SocketError with the system's text.
namespace wifi {

// The TCP listener that receives the camera's hello. Address reuse only: a shared port
// (SO_REUSEPORT) would let another program take the hello.
class HelloListener final : public QObject {
    Q_OBJECT

public:
    HelloListener(const std::string& bindAddress, std::uint16_t port);
    ~HelloListener() override;

    struct Accepted {
        std::shared_ptr<ptpip::Conn> connection;
        std::string remoteAddress;
    };
    // The next incoming connection; fails with "The camera disconnected" once closed.
    QCoro::Task<Accepted> accept();
    void close();

private:
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    ptpip::Wakeup woken_;
};

// A UDP socket on any port of the bind address with a time-to-live of 1, so that datagrams
// never leave the local network. It drains what it receives and remembers the last error
// the system reported on it.
class DatagramSocket final : public QObject {
    Q_OBJECT

public:
    DatagramSocket(const std::string& bindAddress, bool broadcast);
    ~DatagramSocket() override;

    // The bytes the system took; throws SocketError when the send fails.
    std::size_t sendTo(const std::string& datagram, const std::string& address, std::uint16_t port);
    const std::optional<std::string>& error() const { return error_; }

private:
    void drain();

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::optional<std::string> error_;
};

}  // namespace wifi
