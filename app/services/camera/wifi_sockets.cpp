#include "app/services/camera/wifi_sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <cstring>

#include "app/camera/ptp_ip_errors.h"
#include "app/camera/socket_retire.h"

namespace wifi {
namespace {

constexpr int kSendBufferBytes = 524288;

[[noreturn]] void systemFailure(int error) { throw ptpip::SocketError(std::strerror(error)); }

sockaddr_in addressOf(const std::string& text, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, text.c_str(), &address.sin_addr) != 1)
        throw ptpip::SocketError(ptpip::kNotAnAddress, {{"address", text}});
    return address;
}

int boundSocket(int type, const std::string& bindAddress, std::uint16_t port) {
    const sockaddr_in address = addressOf(bindAddress, port);
    const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) systemFailure(errno);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        systemFailure(error);
    }
    return fd;
}

}  // namespace

HelloListener::HelloListener(const std::string& bindAddress, std::uint16_t port)
    : fd_(boundSocket(SOCK_STREAM, bindAddress, port)) {
    if (::listen(fd_, 4) != 0) {
        const int error = errno;
        close();
        systemFailure(error);
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { woken_.wake(); });
}

HelloListener::~HelloListener() { close(); }

QCoro::Task<HelloListener::Accepted> HelloListener::accept() {
    while (true) {
        if (fd_ < 0) throw ptpip::SocketError(ptpip::kDisconnected);
        sockaddr_in remote{};
        socklen_t size = sizeof remote;
        const int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&remote), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            std::array<char, INET_ADDRSTRLEN> text{};
            inet_ntop(AF_INET, &remote.sin_addr, text.data(), text.size());
            co_return Accepted{std::make_shared<ptpip::Conn>(fd), text.data()};
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) systemFailure(errno);
        auto incoming = woken_.wait(std::chrono::milliseconds(-1));
        co_await incoming;
    }
}

void HelloListener::close() {
    if (fd_ < 0) return;
    ptpip::retireSocket(fd_, {&notifier_});
    fd_ = -1;
    woken_.wake();
}

DatagramSocket::DatagramSocket(const std::string& bindAddress, bool broadcast)
    : fd_(boundSocket(SOCK_DGRAM, bindAddress, 0)) {
    const int ttl = 1;
    ::setsockopt(fd_, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
    const int on = 1;
    if (broadcast) ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // A larger send buffer lets a whole burst of the sweep go out; refused is fine.
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &kSendBufferBytes, sizeof kSendBufferBytes);
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drain(); });
}

DatagramSocket::~DatagramSocket() { ptpip::retireSocket(fd_, {&notifier_}); }

void DatagramSocket::drain() {
    std::array<char, 2048> ignored{};
    while (true) {
        const ssize_t got = ::recv(fd_, ignored.data(), ignored.size(), 0);
        if (got >= 0) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) error_ = std::strerror(errno);
        if (errno != EINTR) break;
    }
}

std::size_t DatagramSocket::sendTo(const std::string& datagram, const std::string& address, std::uint16_t port) {
    const sockaddr_in to = addressOf(address, port);
    const ssize_t sent =
        ::sendto(fd_, datagram.data(), datagram.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent < 0) systemFailure(errno);
    return static_cast<std::size_t>(sent);
}

}  // namespace wifi
