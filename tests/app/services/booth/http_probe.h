#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

// A plain HTTP/1.1 client on a real socket to 127.0.0.1, for requests no ordinary client
// would send: raw targets, odd methods, bodies announced but never sent.
namespace http_probe {

struct Reply {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string header(const std::string& name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

class Connection {
public:
    // From `from` when given, another address of 127/8 (all of it is this computer's).
    explicit Connection(int port, std::chrono::seconds timeout = std::chrono::seconds(10), const std::string& from = {}) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) throw std::runtime_error("socket");
        timeval limit{static_cast<time_t>(timeout.count()), 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        if (!from.empty()) {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            ::inet_pton(AF_INET, from.c_str(), &source.sin_addr);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) throw std::runtime_error("bind");
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("connect");
    }
    ~Connection() {
        if (fd_ >= 0) ::close(fd_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd() const { return fd_; }

    bool send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += std::size_t(n);
        }
        return true;
    }

    // Up to `count` bytes more; empty at the end of the stream or on a time-out.
    std::string receive(std::size_t count = 65536) {
        std::string chunk(count, '\0');
        const ssize_t n = ::recv(fd_, chunk.data(), count, 0);
        chunk.resize(n > 0 ? std::size_t(n) : 0);
        return chunk;
    }

    // One whole answer: its head, then as many body bytes as its Content-Length says (none
    // for HEAD), or all until the server closes.
    std::optional<Reply> reply(bool head = false) {
        while (buffer_.find("\r\n\r\n") == std::string::npos) {
            const std::string more = receive();
            if (more.empty()) return std::nullopt;
            buffer_ += more;
        }
        const std::size_t headEnd = buffer_.find("\r\n\r\n");
        Reply answer;
        const std::string headText = buffer_.substr(0, headEnd);
        buffer_.erase(0, headEnd + 4);
        std::size_t lineEnd = headText.find("\r\n");
        answer.status = std::stoi(headText.substr(9, 3));
        while (lineEnd != std::string::npos) {
            const std::size_t next = headText.find("\r\n", lineEnd + 2);
            const std::string line = headText.substr(lineEnd + 2, next == std::string::npos ? std::string::npos
                                                                                          : next - lineEnd - 2);
            const std::size_t colon = line.find(':');
            std::string name = line.substr(0, colon);
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            answer.headers[name] = line.substr(colon + 2);
            lineEnd = next;
        }
        if (head) return answer;
        const std::string length = answer.header("content-length");
        if (!length.empty()) {
            const std::size_t wanted = std::stoul(length);
            while (buffer_.size() < wanted) {
                const std::string more = receive();
                if (more.empty()) return std::nullopt;
                buffer_ += more;
            }
            answer.body = buffer_.substr(0, wanted);
            buffer_.erase(0, wanted);
        } else {
            for (std::string more = receive(); !more.empty(); more = receive()) buffer_ += more;
            answer.body = std::move(buffer_);
            buffer_.clear();
        }
        return answer;
    }

    // Whether the server closes the connection within the time-out, whatever it still sends
    // before: an end of stream or a reset, never the time-out itself.
    bool closedByServer() {
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n == 0) return true;
            if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
        }
    }

private:
    int fd_ = -1;
    std::string buffer_;
};

// One request on a connection of its own.
inline std::optional<Reply> ask(int port, const std::string& method, const std::string& target,
                                const std::string& extraHeaders = "", const std::string& from = {}) {
    Connection connection(port, std::chrono::seconds(10), from);
    connection.send(method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extraHeaders +
                    "\r\n");
    return connection.reply(method == "HEAD");
}

}  // namespace http_probe
