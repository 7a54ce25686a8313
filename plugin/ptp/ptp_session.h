#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "log_function.h"
#include "ptp/ptp_reader.h"
#include "ptp/ptp_transport.h"

namespace tethra {

struct PtpResult {
    std::uint16_t code = 0;  // 0x2001 OK; 0 when no response was obtained
    std::vector<std::uint32_t> params;
    std::vector<std::uint8_t> data;  // ExecuteRead only; kept even when the response is not OK
    int writeError = 0;              // ExecuteReadToFile: the errno of the write that failed
};

// Every PTP operation of one camera connection. Serialises whole operations, counts
// failed ones in a row and decides when the camera is gone.
class PtpSession {
public:
    // The transport belongs to the opened device, which must outlive the session's use.
    PtpSession(PtpTransport* transport, LogFunction log);

    PtpResult Execute(std::uint16_t code, const std::vector<std::uint32_t>& params = {});
    PtpResult ExecuteRead(std::uint16_t code, const std::vector<std::uint32_t>& params = {});
    // Streams the data phase into an open, writable file descriptor; bytesWritten is
    // set to 0 first and counts what reached the file. A failed write is the caller's to
    // report (writeError): it is no failure of the camera's.
    PtpResult ExecuteReadToFile(std::uint16_t code, const std::vector<std::uint32_t>& params, int fileDescriptor,
                                std::uint64_t& bytesWritten);
    PtpResult ExecuteWrite(std::uint16_t code, const std::vector<std::uint32_t>& params, ptp::ByteView data);

    // False once the camera is judged gone; never true again. Readable from any thread.
    std::atomic<bool> alive{true};
    // Set when a transfer found the device gone, which can come before the bus says so.
    std::atomic<bool> deviceGone{false};

private:
    template <typename Run>
    PtpResult Transact(std::uint16_t code, Run run);
    void ReportFailure(std::uint16_t code, const PtpTransportFailure& failure);

    PtpTransport* transport_;
    LogFunction log_;
    std::mutex mutex_;
    int failures_ = 0;
};

}  // namespace tethra
