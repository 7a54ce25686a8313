#include "app/camera/wifi_ptp.h"

#include "app/camera/ptp_ip_errors.h"
#include "ptp/ptp_codes.h"

namespace ptpip {
namespace {

constexpr int kFujiInitTries = 6;
constexpr std::uint32_t kSessionId = 1;
constexpr std::uint32_t kAllStorages = 0xFFFFFFFF;

QString hexLine(const char* prefix, ByteView packet) {
    return QString::fromUtf8(prefix) + QString::fromStdString(_hex(packet));
}

std::optional<QString> nameOf(const std::optional<std::u16string>& name) {
    if (!name) return std::nullopt;
    return QString::fromStdU16String(*name);
}

}  // namespace

const Guid kFujiInitiator{0x4f, 0x72, 0x76, 0x65, 0x6c, 0x61, 0x2d, 0x46, 0x75, 0x6a, 0x69, 0x2d, 0x57, 0x69, 0x46, 0x69};
const Guid kStandardInitiator{0x4f, 0x72, 0x76, 0x65, 0x6c, 0x61, 0x2d, 0x50, 0x54, 0x50, 0x2f, 0x49, 0x50, 0x2d, 0x31, 0x30};

QCoro::Task<> Ptp::openSession() {
    counter_ = 0;
    auto opening = transaction(ptp::kOpenSession, {kSessionId});
    const TransactionResult result = co_await opening;
    if (result.code != ptp::kResponseOk && result.code != ptp::kResponseSessionAlreadyOpen)
        throw SocketError("OpenSession failed (0x{code})", {{"code", hexNumber(result.code)}});
}

QCoro::Task<std::vector<std::uint32_t>> Ptp::objectHandles() {
    auto asking = transaction(ptp::kGetObjectHandles, {kAllStorages, 0, 0});
    const TransactionResult result = co_await asking;
    if (result.code != ptp::kResponseOk) co_return std::vector<std::uint32_t>{};
    co_return readObjectHandles(result.data);
}

QCoro::Task<std::optional<ObjectInfo>> Ptp::objectInfo(std::uint32_t handle) {
    auto asking = transaction(ptp::kGetObjectInfo, {handle});
    const TransactionResult result = co_await asking;
    if (result.code != ptp::kResponseOk) co_return std::nullopt;
    co_return readObjectInfo(result.data, handle);
}

QCoro::Task<std::uint16_t> Ptp::getObject(std::uint32_t handle, ByteSink sink) {
    auto fetching = transaction(ptp::kGetObject, {handle}, std::move(sink), timeouts_.getObject);
    const TransactionResult result = co_await fetching;
    co_return result.code;
}

QCoro::Task<std::uint16_t> Ptp::deleteObject(std::uint32_t handle) {
    auto deleting = transaction(ptp::kDeleteObject, {handle, 0});
    const TransactionResult result = co_await deleting;
    co_return result.code;
}

QCoro::Task<> FujiPtp::connect(std::string host, std::uint16_t port) {
    const std::shared_ptr<Conn> conn = conn_;
    auto connecting = conn->connect(std::move(host), port);
    co_await connecting;
}

QCoro::Task<std::optional<QString>> FujiPtp::init(LogFunction log) {
    const std::shared_ptr<Conn> conn = conn_;
    const Bytes request = fujiInitPacket(kFujiInitiator, kFriendlyName);
    for (int attempt = 1;; ++attempt) {
        conn->add(request);
        auto replying = conn->packet(timeouts_.initReply);
        const Bytes reply = co_await replying;
        log(hexLine("Fuji init reply: ", reply));
        const FujiInitReply read = readFujiInitReply(reply);
        if (!read.refused) co_return nameOf(read.cameraName);
        if (attempt == kFujiInitTries || conn->closed()) throw InitRefused(read.reason);
        // On the connection, so that closing it ends the pause at once.
        auto pausing = conn->pause(timeouts_.fujiInitRetry);
        co_await pausing;
    }
}

QCoro::Task<TransactionResult> FujiPtp::transaction(std::uint16_t code, std::vector<std::uint32_t> params,
                                                    ByteSink sink, std::optional<std::chrono::milliseconds> timeout) {
    const std::shared_ptr<Conn> conn = conn_;
    conn->add(fujiCommand(code, nextTransactionId(), params));
    FujiTransactionReader reader(code, std::move(sink));
    auto reading = conn->readInto(reader, readTimeout(timeout));
    co_await reading;
    co_return reader.take();
}

void FujiPtp::close() {
    if (conn_->closed()) return;
    // The operation waiting for an answer ends now; only the close packet is still sent.
    conn_->add(fujiClosePacket());
    conn_->stopReading();
    flushAndDestroy(conn_, timeouts_.closeFlush);
}

QCoro::Task<> FujiPtp::flushAndDestroy(std::shared_ptr<Conn> conn, std::chrono::milliseconds limit) {
    auto flushing = conn->flush(limit);
    co_await flushing;
    conn->destroy();
}

QCoro::Task<> StandardPtp::connect(std::string host, std::uint16_t port) {
    host_ = host;
    port_ = port;
    const std::shared_ptr<Conn> conn = command_;
    auto connecting = conn->connect(std::move(host), port);
    co_await connecting;
}

QCoro::Task<std::optional<QString>> StandardPtp::init(LogFunction log) {
    const std::shared_ptr<Conn> command = command_;
    command->add(initCommandRequest(kStandardInitiator, kFriendlyName));
    auto replying = command->packet(timeouts_.initReply);
    const Bytes reply = co_await replying;
    log(hexLine("PTP/IP init reply: ", reply));
    const InitCommandReply read = readInitCommandReply(reply);
    if (read.kind == InitCommandReply::Kind::Fail) throw InitRefused(read.reason);
    if (read.kind == InitCommandReply::Kind::Other)
        throw SocketError("Unexpected init reply type {type}", {{"type", std::to_string(read.type)}});

    const auto events = std::make_shared<Conn>();
    events_ = events;
    auto connecting = events->connect(host_, port_);
    co_await connecting;
    events->add(initEventRequest(read.connectionNumber));
    auto eventReplying = events->packet(timeouts_.eventReply);
    const Bytes eventReply = co_await eventReplying;
    log(hexLine("PTP/IP event reply: ", eventReply));
    if (!isInitEventAck(eventReply)) throw SocketError("The camera refused the event connection");
    _watchEvents(events, timeouts_.eventWatch);
    co_return nameOf(read.cameraName);
}

QCoro::Task<> StandardPtp::_watchEvents(std::shared_ptr<Conn> events, std::chrono::milliseconds timeout) {
    try {
        while (!events->closed()) {
            auto reading = events->packet(timeout);
            const Bytes packet = co_await reading;
            const std::optional<std::uint32_t> type = packetType(packet);
            if (!type) co_return;
            if (*type == kProbeRequest) events->add(probeResponse());
        }
    } catch (const std::exception&) {
        // A time-out, a closed connection or a damaged packet ends the watcher silently.
    }
}

QCoro::Task<TransactionResult> StandardPtp::transaction(std::uint16_t code, std::vector<std::uint32_t> params,
                                                        ByteSink sink, std::optional<std::chrono::milliseconds> timeout) {
    const std::shared_ptr<Conn> conn = command_;
    conn->add(operationRequest(code, nextTransactionId(), params));
    StandardTransactionReader reader(code, std::move(sink));
    auto reading = conn->readInto(reader, readTimeout(timeout));
    co_await reading;
    co_return reader.take();
}

void StandardPtp::close() {
    if (events_) events_->destroy();
    command_->destroy();
}

}  // namespace ptpip
