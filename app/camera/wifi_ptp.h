#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>
#include <vector>

#include "app/camera/ptp_conn.h"
#include "app/camera/ptp_ip_framing.h"

// PTP over a camera's Wi-Fi: the two handshakes (Fujifilm's own and standard PTP/IP) and
// the five operations the Wi-Fi tether uses, written once over both.
namespace ptpip {

using namespace std::chrono_literals;

struct PtpTimeouts {
    std::chrono::milliseconds initReply = 30s;
    std::chrono::milliseconds eventReply = 10s;
    std::chrono::milliseconds transaction = 10s;
    std::chrono::milliseconds getObject = 60s;
    std::chrono::milliseconds fujiInitRetry = 500ms;
    std::chrono::milliseconds closeFlush = 1s;
    // The event watcher reads with this time-out; it ends when it passes.
    std::chrono::milliseconds eventWatch = 24h;
};

// The initiator name both handshakes send.
inline constexpr std::u16string_view kFriendlyName = u"Orvela";

using LogFunction = std::function<void(const QString&)>;

class Ptp {
public:
    explicit Ptp(PtpTimeouts timeouts) : timeouts_(timeouts) {}
    virtual ~Ptp() = default;
    Ptp(const Ptp&) = delete;
    Ptp& operator=(const Ptp&) = delete;

    virtual QCoro::Task<> connect(std::string host, std::uint16_t port) = 0;
    // The camera's name, or nothing; throws InitRefused when the camera refuses.
    virtual QCoro::Task<std::optional<QString>> init(LogFunction log) = 0;
    // `timeout` is each read's; nothing means the default transaction time-out.
    virtual QCoro::Task<TransactionResult> transaction(std::uint16_t code, std::vector<std::uint32_t> params,
                                                       ByteSink sink = {},
                                                       std::optional<std::chrono::milliseconds> timeout = {}) = 0;
    // Ends the connections: a waiting operation fails at once with "The camera
    // disconnected" (the Fujifilm close packet is still flushed for a moment).
    virtual void close() = 0;

    // Succeeds on OK or Session Already Open.
    QCoro::Task<> openSession();
    QCoro::Task<std::vector<std::uint32_t>> objectHandles();
    QCoro::Task<std::optional<ObjectInfo>> objectInfo(std::uint32_t handle);
    // The response code; the data went to the sink.
    QCoro::Task<std::uint16_t> getObject(std::uint32_t handle, ByteSink sink);
    QCoro::Task<std::uint16_t> deleteObject(std::uint32_t handle);

protected:
    std::uint32_t nextTransactionId() { return ++counter_; }
    std::chrono::milliseconds readTimeout(std::optional<std::chrono::milliseconds> timeout) const {
        return timeout.value_or(timeouts_.transaction);
    }

    PtpTimeouts timeouts_;

private:
    std::uint32_t counter_ = 0;
};

// Fujifilm's variant: one connection, an 82-byte init, then USB-layout containers.
class FujiPtp final : public Ptp {
public:
    using Ptp::Ptp;
    QCoro::Task<> connect(std::string host, std::uint16_t port) override;
    QCoro::Task<std::optional<QString>> init(LogFunction log) override;
    QCoro::Task<TransactionResult> transaction(std::uint16_t code, std::vector<std::uint32_t> params, ByteSink sink,
                                               std::optional<std::chrono::milliseconds> timeout) override;
    void close() override;

private:
    static QCoro::Task<> flushAndDestroy(std::shared_ptr<Conn> conn, std::chrono::milliseconds limit);

    std::shared_ptr<Conn> conn_ = std::make_shared<Conn>();
};

// PTP/IP as published: a command connection and an event connection whose probes are answered.
class StandardPtp final : public Ptp {
public:
    using Ptp::Ptp;
    QCoro::Task<> connect(std::string host, std::uint16_t port) override;
    QCoro::Task<std::optional<QString>> init(LogFunction log) override;
    QCoro::Task<TransactionResult> transaction(std::uint16_t code, std::vector<std::uint32_t> params, ByteSink sink,
                                               std::optional<std::chrono::milliseconds> timeout) override;
    void close() override;

private:
    static QCoro::Task<> _watchEvents(std::shared_ptr<Conn> events, std::chrono::milliseconds timeout);

    std::string host_;
    std::uint16_t port_ = 0;
    std::shared_ptr<Conn> command_ = std::make_shared<Conn>();
    std::shared_ptr<Conn> events_;
};

// The two initiators, fixed so that a camera told once to allow this computer knows it again.
extern const Guid kFujiInitiator;
extern const Guid kStandardInitiator;

}  // namespace ptpip
