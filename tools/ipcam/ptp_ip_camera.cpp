#include "ptp_ip_camera.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "ptp/ptp_codes.h"
#include "ptp/ptp_reader.h"

namespace ipcam {
namespace {

constexpr std::uint32_t kFujiInitLength = 82;
constexpr std::uint32_t kFujiInitMagic = 0x8F53E4F2;
constexpr int kGiveUpMs = 20000;

void appendName(Bytes& bytes, const std::string& name) {
    for (char c : name) ptp::AppendU16(bytes, static_cast<unsigned char>(c));
    ptp::AppendU16(bytes, 0);
}

Bytes packetOf(std::uint32_t type, const Bytes& body) {
    Bytes bytes;
    ptp::AppendU32(bytes, static_cast<std::uint32_t>(8 + body.size()));
    ptp::AppendU32(bytes, type);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

Bytes containerOf(std::uint16_t type, std::uint16_t code, std::uint32_t transactionId, const Bytes& body) {
    Bytes bytes;
    ptp::AppendU32(bytes, static_cast<std::uint32_t>(12 + body.size()));
    ptp::AppendU16(bytes, type);
    ptp::AppendU16(bytes, code);
    ptp::AppendU32(bytes, transactionId);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

std::uint16_t boundPort(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

std::string headerValue(const std::string& text, const std::string& name) {
    const std::size_t at = text.find(name + ": ");
    if (at == std::string::npos) return {};
    const std::size_t start = at + name.size() + 2;
    return text.substr(start, text.find('\r', start) - start);
}

}  // namespace

PtpIpCamera::PtpIpCamera(Config config) : config_(std::move(config)) {
    ::pipe(stopPipe_);
    discovery_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    ::bind(discovery_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    discoveryPort_ = boundPort(discovery_);
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::listen(listener_, 4);
    ptpPort_ = boundPort(listener_);
    if (!config_.hello) config_.hello = standardHello();
    for (const StoredObject& object : config_.objects) record_.remaining.push_back(object.name);
    thread_ = std::thread([this] { run(); });
}

PtpIpCamera::~PtpIpCamera() {
    stopping_ = true;
    const char stop = 1;
    ::write(stopPipe_[1], &stop, 1);
    thread_.join();
    for (int fd : {discovery_, listener_, stopPipe_[0], stopPipe_[1]}) ::close(fd);
}

std::string PtpIpCamera::standardHello() const {
    return "NOTIFY * HTTP/1.1\r\nDSC: 127.0.0.1\r\nDSCPORT: " + std::to_string(ptpPort_) +
           "\r\nCAMERANAME: " + config_.name + "\r\n\r\n";
}

void PtpIpCamera::setHello(std::optional<std::string> hello) {
    std::lock_guard lock(mutex_);
    config_.hello = std::move(hello);
}

void PtpIpCamera::setFaults(const Faults& faults) {
    std::lock_guard lock(mutex_);
    config_.faults = faults;
}

PtpIpCamera::Record PtpIpCamera::record() const {
    std::lock_guard lock(mutex_);
    return record_;
}

bool PtpIpCamera::waitFor(const std::function<bool(const Record&)>& done, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return done(record_); });
}

void PtpIpCamera::noteChange() { changed_.notify_all(); }

int PtpIpCamera::waitReadable(int fd, int other) {
    pollfd fds[3] = {{stopPipe_[0], POLLIN, 0}, {fd, POLLIN, 0}, {other, POLLIN, 0}};
    const int ready = ::poll(fds, other >= 0 ? 3 : 2, kGiveUpMs);
    if (ready <= 0 || (fds[0].revents != 0)) return -1;
    if (fds[1].revents != 0) return fd;
    return other;
}

bool PtpIpCamera::readExact(int fd, std::uint8_t* into, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        if (waitReadable(fd) != fd) return false;
        const ssize_t n = ::recv(fd, into + got, size - got, 0);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<Bytes> PtpIpCamera::readPacket(int fd, int extraFd, bool* fromExtra) {
    const int ready = waitReadable(fd, extraFd);
    if (ready < 0) return std::nullopt;
    if (fromExtra) *fromExtra = ready == extraFd && ready != fd;
    Bytes bytes(4);
    if (!readExact(ready, bytes.data(), 4)) return std::nullopt;
    const std::uint32_t length = ptp::U32At(bytes, 0);
    if (length < 4 || length > 1024 * 1024) return std::nullopt;
    bytes.resize(length);
    if (!readExact(ready, bytes.data() + 4, length - 4)) return std::nullopt;
    return bytes;
}

bool PtpIpCamera::sendPacket(int fd, ptp::ByteView bytes) {
    std::size_t trickle = 0;
    std::chrono::milliseconds delay{};
    {
        std::lock_guard lock(mutex_);
        trickle = config_.faults.trickleBytes;
        delay = config_.faults.delayPerPacket;
    }
    const std::size_t piece = trickle > 0 ? trickle : bytes.size();
    for (std::size_t at = 0; at < bytes.size();) {
        if (delay > 0ms) std::this_thread::sleep_for(delay);
        const ssize_t sent = ::send(fd, bytes.data() + at, std::min(piece, bytes.size() - at), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        at += static_cast<std::size_t>(sent);
    }
    return true;
}

void PtpIpCamera::run() {
    while (!stopping_ && serveOneRound()) {
    }
}

bool PtpIpCamera::serveOneRound() {
    if (config_.discoverable && !helloAccepted()) return !stopping_;
    return serveSession();
}

bool PtpIpCamera::helloAccepted() {
    // The announcement names the computer's address as HOST.
    std::string host;
    while (host.empty()) {
        if (waitReadable(discovery_) != discovery_) return false;
        char datagram[1500];
        const ssize_t n = ::recv(discovery_, datagram, sizeof datagram, 0);
        if (n <= 0) continue;
        const std::string text(datagram, static_cast<std::size_t>(n));
        {
            std::lock_guard lock(mutex_);
            record_.announcements.push_back(text);
        }
        noteChange();
        host = headerValue(text, "HOST");
    }

    std::optional<std::string> hello;
    std::size_t pieces = 0;
    std::chrono::milliseconds pause{};
    {
        std::lock_guard lock(mutex_);
        hello = config_.hello;
        pieces = config_.helloPieces;
        pause = config_.helloPause;
    }
    const int helloFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to = loopback(config_.helloPort);
    ::inet_pton(AF_INET, host.c_str(), &to.sin_addr);
    if (::connect(helloFd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(helloFd);
        return false;
    }
    if (hello) {
        const std::size_t size = pieces > 0 ? pieces : std::max<std::size_t>(hello->size(), 1);
        for (std::size_t at = 0; at < hello->size(); at += size) {
            ::send(helloFd, hello->data() + at, std::min(size, hello->size() - at), MSG_NOSIGNAL);
            if (pause > 0ms) std::this_thread::sleep_for(pause);
        }
    }
    std::string answer;
    while (waitReadable(helloFd) == helloFd) {
        char buffer[256];
        const ssize_t n = ::recv(helloFd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(helloFd);
    {
        std::lock_guard lock(mutex_);
        record_.helloAnswers.push_back(answer);
    }
    noteChange();
    // A hello the computer did not take (a listener closing as it came) is sent again.
    return answer == "HTTP/1.1 200 OK\r\n";
}

bool PtpIpCamera::serveSession() {
    // One command connection (and for PTP/IP, its event connection).
    if (waitReadable(listener_) != listener_) return !stopping_;
    const int command = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (command < 0) return true;
    while (true) {
        const std::optional<Bytes> init = readPacket(command);
        // Anything but an Init Command Request (the Fujifilm close packet, for one) ends the round.
        if (!init || ptp::U32At(*init, 4) != 1) break;
        {
            std::lock_guard lock(mutex_);
            ++record_.initAttempts;
        }
        noteChange();
        const bool fuji = init->size() == kFujiInitLength && ptp::U32At(*init, 8) == kFujiInitMagic;
        if (fuji && !config_.acceptsFuji) break;
        if (fuji && config_.takesFujiInitAsStandard) {
            if (sendPacket(command, packetOf(2, initAckBody()))) readPacket(command);
            break;
        }
        if (fuji) {
            bool refuse = false;
            std::uint32_t reason = 0;
            {
                std::lock_guard lock(mutex_);
                int& refusals = config_.faults.fujiRefusals;
                refuse = refusals != 0;
                if (refusals > 0) --refusals;
                reason = config_.faults.refusalReason;
            }
            if (refuse) {
                Bytes body;
                ptp::AppendU32(body, reason);
                if (!sendPacket(command, packetOf(5, body))) break;
                continue;
            }
            serveFuji(command, *init);
        } else {
            serveStandard(command, *init);
        }
        break;
    }
    ::close(command);
    return true;
}

void PtpIpCamera::serveFuji(int fd, const Bytes&) {
    Bytes body;
    ptp::AppendU32(body, 1);
    body.resize(body.size() + 16, 0);
    appendName(body, config_.name);
    if (!sendPacket(fd, packetOf(2, body))) return;
    {
        std::lock_guard lock(mutex_);
        record_.handshakes.push_back("fuji");
    }
    noteChange();
    serveOperations(fd, -1, true);
}

Bytes PtpIpCamera::initAckBody() const {
    Bytes body;
    ptp::AppendU32(body, 7);  // connection number
    body.resize(body.size() + 16, 0);
    appendName(body, config_.name);
    ptp::AppendU32(body, 0x00010000);
    return body;
}

void PtpIpCamera::serveStandard(int command, const Bytes&) {
    Faults faults;
    {
        std::lock_guard lock(mutex_);
        faults = config_.faults;
    }
    if (faults.refuseStandardInit) {
        Bytes body;
        ptp::AppendU32(body, faults.refusalReason);
        sendPacket(command, packetOf(5, body));
        return;
    }
    if (!sendPacket(command, packetOf(faults.standardInitReplyType, initAckBody()))) return;
    if (faults.standardInitReplyType != 2) return;
    if (waitReadable(listener_) != listener_) return;
    const int events = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (events < 0) return;
    const std::optional<Bytes> request = readPacket(events);
    if (request && ptp::U32At(*request, 4) == 3) {
        Bytes failReason;
        ptp::AppendU32(failReason, 0x2019);
        const bool sent = faults.refuseEventConnection ? sendPacket(events, packetOf(5, failReason))
                                                       : sendPacket(events, packetOf(4, {}));
        if (sent && !faults.refuseEventConnection) {
            {
                std::lock_guard lock(mutex_);
                record_.handshakes.push_back("standard");
            }
            noteChange();
            // A probe, as cameras send to see whether the computer is still there.
            sendPacket(events, packetOf(13, {}));
            serveOperations(command, events, false);
        }
    }
    ::close(events);
}

void PtpIpCamera::serveOperations(int command, int events, bool fuji) {
    while (true) {
        bool fromEvents = false;
        const std::optional<Bytes> packet = readPacket(command, events, &fromEvents);
        if (!packet) return;
        if (fromEvents) {
            if (ptp::U32At(*packet, 4) == 14) {
                std::lock_guard lock(mutex_);
                ++record_.probeResponses;
            }
            noteChange();
            continue;
        }
        if (fuji && packet->size() == 8 && ptp::U32At(*packet, 4) == 0xFFFFFFFF) {
            {
                std::lock_guard lock(mutex_);
                record_.fujiCloseReceived = true;
            }
            noteChange();
            return;
        }
        std::uint16_t code = 0;
        std::uint32_t transactionId = 0;
        std::vector<std::uint32_t> params;
        const std::size_t paramsAt = fuji ? 12 : 18;
        if (fuji) {
            code = ptp::U16At(*packet, 6);
            transactionId = ptp::U32At(*packet, 8);
        } else {
            if (ptp::U32At(*packet, 4) != 6) continue;
            code = ptp::U16At(*packet, 12);
            transactionId = ptp::U32At(*packet, 14);
        }
        for (std::size_t at = paramsAt; at + 4 <= packet->size(); at += 4) params.push_back(ptp::U32At(*packet, at));
        int number = 0;
        {
            std::lock_guard lock(mutex_);
            record_.operations.push_back({code, params});
            number = ++operationCount_;
        }
        noteChange();
        std::optional<int> silentFrom;
        {
            std::lock_guard lock(mutex_);
            silentFrom = config_.faults.silentFromOperation;
        }
        if (silentFrom && number >= *silentFrom) continue;
        if (!answer(command, fuji, code, params, transactionId)) return;
    }
}

Bytes PtpIpCamera::objectInfoOf(const StoredObject& object) const {
    Bytes info;
    ptp::AppendU32(info, 0x00010001);
    ptp::AppendU16(info, object.format);
    ptp::AppendU16(info, 0);
    ptp::AppendU32(info, object.reportedSize.value_or(static_cast<std::uint32_t>(object.data.size())));
    info.resize(52, 0);
    if (object.name.empty()) {
        info.push_back(0);
    } else {
        info.push_back(static_cast<std::uint8_t>(object.name.size() + 1));
        appendName(info, object.name);
    }
    info.insert(info.end(), {0, 0, 0});  // capture date, modification date, keywords
    return info;
}

bool PtpIpCamera::answer(int command, bool fuji, std::uint16_t code, const std::vector<std::uint32_t>& params,
                         std::uint32_t transactionId) {
    Faults faults;
    // The store's objects never change after construction; only `remaining` does.
    const StoredObject* object = nullptr;
    std::vector<std::uint32_t> handles;
    {
        std::lock_guard lock(mutex_);
        faults = config_.faults;
        for (std::size_t i = 0; i < config_.objects.size(); ++i) {
            if (record_.remaining.end() ==
                std::find(record_.remaining.begin(), record_.remaining.end(), config_.objects[i].name))
                continue;
            handles.push_back(static_cast<std::uint32_t>(i + 1));
            if (!params.empty() && params[0] == i + 1) object = &config_.objects[i];
        }
        if (faults.badLengthFor == code) config_.faults.badLengthFor.reset();
        if (faults.wrongTypeFor == code) config_.faults.wrongTypeFor.reset();
    }
    auto sendData = [&](const Bytes& data, std::optional<std::size_t> dropAt) {
        if (fuji) {
            Bytes header = containerOf(2, code, transactionId, {});
            const std::uint32_t length = static_cast<std::uint32_t>(12 + data.size());
            std::memcpy(header.data(), &length, 4);
            if (!sendPacket(command, header)) return false;
        } else {
            Bytes start;
            ptp::AppendU32(start, transactionId);
            ptp::AppendU32(start, static_cast<std::uint32_t>(data.size()));
            ptp::AppendU32(start, 0);
            if (!sendPacket(command, packetOf(9, start))) return false;
        }
        const std::size_t end = dropAt ? std::min(*dropAt, data.size()) : data.size();
        constexpr std::size_t kPiece = 1024 * 1024;
        for (std::size_t at = 0; at < end;) {
            const std::size_t size = std::min(kPiece, end - at);
            if (!fuji) {
                // A Data packet per piece, the last one End Data; a drop cuts its payload.
                Bytes header;
                ptp::AppendU32(header, static_cast<std::uint32_t>(12 + std::min(kPiece, data.size() - at)));
                ptp::AppendU32(header, at + kPiece >= data.size() ? 12 : 10);
                ptp::AppendU32(header, transactionId);
                if (!sendPacket(command, header)) return false;
            }
            if (!sendPacket(command, ptp::ByteView(data).subspan(at, size))) return false;
            at += size;
        }
        if (!fuji && data.empty()) {
            Bytes body;
            ptp::AppendU32(body, transactionId);
            if (!sendPacket(command, packetOf(12, body))) return false;
        }
        return !dropAt;
    };
    auto respond = [&](std::uint16_t response) {
        if (faults.wrongTypeFor == code) return sendPacket(command, containerOf(4, response, transactionId, {}));
        if (fuji) return sendPacket(command, containerOf(3, response, transactionId, {}));
        Bytes body;
        ptp::AppendU16(body, response);
        ptp::AppendU32(body, transactionId);
        return sendPacket(command, packetOf(7, body));
    };
    if (faults.badLengthFor == code) {
        Bytes bad;
        ptp::AppendU32(bad, faults.badLength);
        fuji ? ptp::AppendU16(bad, 3) : ptp::AppendU32(bad, 7);
        bad.resize(16, 0);
        return sendPacket(command, bad);
    }
    switch (code) {
        case ptp::kOpenSession: return respond(faults.openSessionCode);
        case ptp::kGetObjectHandles: {
            Bytes data;
            ptp::AppendU32(data, static_cast<std::uint32_t>(handles.size()));
            for (std::uint32_t handle : handles) ptp::AppendU32(data, handle);
            return sendData(data, std::nullopt) && respond(ptp::kResponseOk);
        }
        case ptp::kGetObjectInfo:
            if (object == nullptr) return respond(ptp::kResponseInvalidObjectHandle);
            return sendData(objectInfoOf(*object), std::nullopt) && respond(ptp::kResponseOk);
        case ptp::kGetObject: {
            if (object == nullptr) return respond(ptp::kResponseInvalidObjectHandle);
            if (faults.shortObjectAnswers != 0) {
                {
                    std::lock_guard lock(mutex_);
                    if (config_.faults.shortObjectAnswers > 0) --config_.faults.shortObjectAnswers;
                }
                const Bytes part(object->data.begin(),
                                 object->data.begin() + static_cast<std::ptrdiff_t>(
                                                            std::min(faults.shortObjectBytes, object->data.size())));
                return sendData(part, std::nullopt) && respond(ptp::kResponseOk);
            }
            if (faults.dropAtDataByte) {
                {
                    std::lock_guard lock(mutex_);
                    config_.faults.dropAtDataByte.reset();
                }
                sendData(object->data, faults.dropAtDataByte);
                return false;
            }
            if (!sendData(object->data, std::nullopt)) return false;
            if (faults.dropBeforeGetObjectResponse) {
                std::lock_guard lock(mutex_);
                config_.faults.dropBeforeGetObjectResponse = false;
                return false;
            }
            return respond(ptp::kResponseOk);
        }
        case ptp::kDeleteObject: {
            if (faults.dropOnDelete) {
                std::lock_guard lock(mutex_);
                config_.faults.dropOnDelete = false;
                return false;
            }
            if (object) {
                {
                    std::lock_guard lock(mutex_);
                    std::erase(record_.remaining, object->name);
                }
                noteChange();
            }
            return respond(object ? ptp::kResponseOk : ptp::kResponseInvalidObjectHandle);
        }
        default: return respond(0x2005);  // Operation Not Supported
    }
}

}  // namespace ipcam
