#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "camera_maker.h"
#include "ptp/ptp_endpoints.h"
#include "ptp/ptp_reader.h"

namespace tethra {

class Clock;

// The three phases of a transaction, as log lines name them.
enum class PtpPhase { CommandOut, Data, ResponseIn };
std::string_view PtpPhaseName(PtpPhase phase);

// Where the bytes of a camera-to-host data phase go.
class PtpDataSink {
public:
    virtual ~PtpDataSink() = default;
    // The size the camera announced, before the first bytes (not for phases over 4 GiB).
    virtual void expect(std::uint64_t size) = 0;
    // False when the bytes could not be kept; the rest of the phase is then read and dropped.
    virtual bool accept(ptp::ByteView bytes) = 0;
};

struct PtpTransportFailure {
    PtpPhase phase = PtpPhase::CommandOut;
    UsbError usbError = UsbError::None;  // None when USB worked but the camera's answer was wrong
    std::string reason;                  // the libusb error's name, or what was wrong
    bool endedEarly = false;             // the data phase ended before its announced length

    bool deviceGone() const { return usbError == UsbError::NoDevice; }
};

struct PtpTransportResult {
    std::uint16_t code = 0;  // the camera's response; 0 when none was received
    std::vector<std::uint32_t> params;
    std::optional<PtpTransportFailure> failure;
    bool sinkRefused = false;
};

// PTP over the USB still-image bulk pipes: containers, transaction ids, data phases in
// chunks of at most 256 KiB with zero-length packets, time-outs, and recovery from stalls
// and abandoned transactions. One transaction at a time; the caller serialises.
class PtpTransport {
public:
    static constexpr std::size_t kChunkSize = 256 * 1024;

    PtpTransport(PtpEndpoints& endpoints, Clock& clock);

    PtpTransportResult execute(std::uint16_t code, const std::vector<std::uint32_t>& params);
    PtpTransportResult executeRead(std::uint16_t code, const std::vector<std::uint32_t>& params, PtpDataSink& sink);
    PtpTransportResult executeWrite(std::uint16_t code, const std::vector<std::uint32_t>& params, ptp::ByteView data);

    // OpenSession with session id 1 and transaction id 0; SessionAlreadyOpen counts as open.
    // The camera's maker decides how long its vendor operations may take from then on.
    PtpTransportResult openSession(CameraVendor maker);
    PtpTransportResult closeSession();

private:
    enum class DataDirection { None, In, Out };
    PtpTransportResult transact(std::uint16_t code, const std::vector<std::uint32_t>& params, DataDirection direction,
                                PtpDataSink* sink, ptp::ByteView outData);
    std::optional<PtpTransportFailure> sendContainer(ptp::ByteView header, ptp::ByteView payload, PtpPhase phase,
                                                     std::chrono::milliseconds timeout);
    // Reads the data phase; a response container in its place is left for readResponse.
    std::optional<PtpTransportFailure> readData(std::uint16_t code, std::uint32_t transactionId, PtpDataSink& sink,
                                                bool& sinkRefused);
    // The first transfer of a phase that brings bytes: zero-length packets a camera left
    // over from the phase before are passed over, a few at most.
    TransferResult bulkInFirstPacket(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout);
    std::optional<PtpTransportFailure> readResponse(std::uint32_t transactionId, std::chrono::milliseconds timeout,
                                                    PtpTransportResult& result);
    // Brings the interface back to idle after a transaction was abandoned.
    void recover(const PtpTransportFailure& failure, std::uint32_t transactionId);
    void cancelTransaction(std::uint32_t transactionId);
    std::uint32_t takeTransactionId();

    PtpEndpoints& endpoints_;
    Clock& clock_;
    CameraVendor maker_ = CameraVendor::Other;
    std::uint32_t nextTransactionId_ = 1;
    std::vector<std::uint8_t> buffer_;
    // Bytes a bulk-in transfer brought beyond the container it was reading.
    std::vector<std::uint8_t> pending_;
};

}  // namespace tethra
