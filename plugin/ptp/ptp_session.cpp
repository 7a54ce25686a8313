#include "ptp/ptp_session.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/text.h"
#include "ptp/ptp_codes.h"

namespace tethra {
namespace {

constexpr int kFailuresUntilGone = 3;
// Memory set aside up front for a data phase; a camera's announced length alone never
// makes the plug-in take more.
constexpr std::uint64_t kMaxReservation = 64 * 1024 * 1024;

class MemorySink final : public PtpDataSink {
public:
    explicit MemorySink(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    void expect(std::uint64_t size) override {
        bytes_.reserve(static_cast<std::size_t>(std::min(size, kMaxReservation)));
    }
    bool accept(ptp::ByteView bytes) override {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return true;
    }

private:
    std::vector<std::uint8_t>& bytes_;
};

class FileSink final : public PtpDataSink {
public:
    FileSink(int fileDescriptor, std::uint64_t& bytesWritten) : fd_(fileDescriptor), written_(bytesWritten) {}
    void expect(std::uint64_t) override {}

    bool accept(ptp::ByteView bytes) override {
        while (!bytes.empty()) {
            const ssize_t count = ::write(fd_, bytes.data(), bytes.size());
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) {
                error_ = count < 0 ? errno : EIO;
                return false;
            }
            written_ += static_cast<std::uint64_t>(count);
            bytes = bytes.subspan(static_cast<std::size_t>(count));
        }
        return true;
    }
    int error() const { return error_; }

private:
    int fd_;
    std::uint64_t& written_;
    int error_ = 0;
};

}  // namespace

PtpSession::PtpSession(PtpTransport* transport, LogFunction log) : transport_(transport), log_(std::move(log)) {}

template <typename Run>
PtpResult PtpSession::Transact(std::uint16_t code, Run run) {
    std::lock_guard lock(mutex_);
    PtpResult result;
    if (!alive || transport_ == nullptr) return result;

    const PtpTransportResult outcome = run(*transport_);
    if (outcome.failure) ReportFailure(code, *outcome.failure);
    if (outcome.code != 0) {
        result.code = outcome.code;
        result.params = outcome.params;
        // A failed data phase never reports OK, whatever the camera answered.
        const bool dataFailed = outcome.failure || outcome.sinkRefused;
        if (!dataFailed) failures_ = 0;
        else if (result.code == ptp::kResponseOk) result.code = 0;
    }
    return result;
}

PtpResult PtpSession::Execute(std::uint16_t code, const std::vector<std::uint32_t>& params) {
    return Transact(code, [&](PtpTransport& transport) { return transport.execute(code, params); });
}

PtpResult PtpSession::ExecuteRead(std::uint16_t code, const std::vector<std::uint32_t>& params) {
    std::vector<std::uint8_t> data;
    MemorySink sink(data);
    PtpResult result =
        Transact(code, [&](PtpTransport& transport) { return transport.executeRead(code, params, sink); });
    result.data = std::move(data);
    return result;
}

PtpResult PtpSession::ExecuteReadToFile(std::uint16_t code, const std::vector<std::uint32_t>& params,
                                        int fileDescriptor, std::uint64_t& bytesWritten) {
    bytesWritten = 0;
    FileSink sink(fileDescriptor, bytesWritten);
    PtpResult result =
        Transact(code, [&](PtpTransport& transport) { return transport.executeRead(code, params, sink); });
    result.writeError = sink.error();
    return result;
}

PtpResult PtpSession::ExecuteWrite(std::uint16_t code, const std::vector<std::uint32_t>& params, ptp::ByteView data) {
    return Transact(code, [&](PtpTransport& transport) { return transport.executeWrite(code, params, data); });
}

void PtpSession::ReportFailure(std::uint16_t code, const PtpTransportFailure& failure) {
    ++failures_;
    log_("PTP " + platform::HexText(code, 4) + " " + std::string(PtpPhaseName(failure.phase)) + " failed (" +
         failure.reason + ")");
    if (failure.deviceGone()) deviceGone = true;
    if (failure.deviceGone() || failures_ >= kFailuresUntilGone) alive = false;
}

}  // namespace tethra
