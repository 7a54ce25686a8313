#include "ptp/ptp_transport.h"

#include <algorithm>

#include "clock.h"
#include "ptp/ptp_codes.h"
#include "ptp/ptp_container.h"
#include "ptp/ptp_timeouts.h"

namespace tethra {
namespace {

// Still-image class requests (USB Still Image Capture Device Definition).
constexpr std::uint8_t kCancelRequest = 0x64;
constexpr std::uint8_t kGetDeviceStatus = 0x67;
constexpr std::uint16_t kCancellationCode = 0x4001;
constexpr std::size_t kDeviceStatusSize = 64;
constexpr std::uint32_t kSessionId = 1;
constexpr int kMaxStrayZeroLengthPackets = 2;

PtpTransportFailure usbFailure(PtpPhase phase, UsbError error) {
    return {phase, error, std::string(UsbErrorName(error)), false};
}

PtpTransportFailure protocolFailure(PtpPhase phase, std::string reason) {
    return {phase, UsbError::None, std::move(reason), false};
}

std::size_t packetMultiple(std::size_t packetSize) { return packetSize == 0 ? 512 : packetSize; }

}  // namespace

std::string_view PtpPhaseName(PtpPhase phase) {
    switch (phase) {
        case PtpPhase::CommandOut: return "command out";
        case PtpPhase::Data: return "data";
        case PtpPhase::ResponseIn: break;
    }
    return "response in";
}

PtpTransport::PtpTransport(PtpEndpoints& endpoints, Clock& clock) : endpoints_(endpoints), clock_(clock) {}

std::uint32_t PtpTransport::takeTransactionId() {
    const std::uint32_t id = nextTransactionId_++;
    // 0 belongs to OpenSession and 0xFFFFFFFF is reserved.
    if (nextTransactionId_ == 0xFFFFFFFF) nextTransactionId_ = 1;
    return id;
}

PtpTransportResult PtpTransport::execute(std::uint16_t code, const std::vector<std::uint32_t>& params) {
    return transact(code, params, DataDirection::None, nullptr, {});
}

PtpTransportResult PtpTransport::executeRead(std::uint16_t code, const std::vector<std::uint32_t>& params,
                                             PtpDataSink& sink) {
    return transact(code, params, DataDirection::In, &sink, {});
}

PtpTransportResult PtpTransport::executeWrite(std::uint16_t code, const std::vector<std::uint32_t>& params,
                                              ptp::ByteView data) {
    return transact(code, params, DataDirection::Out, nullptr, data);
}

PtpTransportResult PtpTransport::openSession(CameraVendor maker) {
    maker_ = maker;
    nextTransactionId_ = 0;
    PtpTransportResult result = transact(ptp::kOpenSession, {kSessionId}, DataDirection::None, nullptr, {});
    nextTransactionId_ = std::max<std::uint32_t>(nextTransactionId_, 1);
    return result;
}

PtpTransportResult PtpTransport::closeSession() {
    return transact(ptp::kCloseSession, {}, DataDirection::None, nullptr, {});
}

PtpTransportResult PtpTransport::transact(std::uint16_t code, const std::vector<std::uint32_t>& params,
                                          DataDirection direction, PtpDataSink* sink, ptp::ByteView outData) {
    PtpTransportResult result;
    pending_.clear();
    const std::uint32_t transactionId = takeTransactionId();
    const auto command = ptp::EncodeContainer(ptp::ContainerType::Command, code, transactionId, params);
    result.failure = sendContainer(command, {}, PtpPhase::CommandOut, ptp_timeouts::kCommandTimeout);

    if (!result.failure && direction == DataDirection::In)
        result.failure = readData(code, transactionId, *sink, result.sinkRefused);
    if (!result.failure && direction == DataDirection::Out)
        result.failure = sendContainer(ptp::EncodeDataHeader(code, transactionId, outData.size()), outData, PtpPhase::Data,
                                       ptp_timeouts::kDataProgressTimeout);

    // A data phase that ended early still leaves the camera's response to be read.
    const bool endedEarly = result.failure && result.failure->endedEarly;
    std::optional<PtpTransportFailure> responseFailure;
    if (!result.failure || endedEarly)
        responseFailure = readResponse(transactionId, ptp_timeouts::ResponseTimeoutFor(maker_, code), result);
    // Whatever left the transaction unfinished; the camera is brought back to idle.
    const auto& unfinished = (responseFailure || endedEarly) ? responseFailure : result.failure;
    if (unfinished && !unfinished->deviceGone()) recover(*unfinished, transactionId);
    if (!result.failure) result.failure = std::move(responseFailure);
    return result;
}

std::optional<PtpTransportFailure> PtpTransport::sendContainer(ptp::ByteView header, ptp::ByteView payload, PtpPhase phase,
                                                               std::chrono::milliseconds timeout) {
    // The header travels with the start of the payload, so that a small container
    // is one transfer; the rest goes straight from the caller's bytes.
    const std::size_t leading = std::min(payload.size(), kChunkSize - header.size());
    buffer_.assign(header.begin(), header.end());
    buffer_.insert(buffer_.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(leading));

    auto send = [&](ptp::ByteView bytes) -> std::optional<PtpTransportFailure> {
        while (!bytes.empty()) {
            const TransferResult sent = endpoints_.bulkOut(bytes, timeout);
            if (sent.error != UsbError::None) return usbFailure(phase, sent.error);
            if (sent.transferred == 0) return protocolFailure(phase, "no bytes accepted");
            bytes = bytes.subspan(std::min(sent.transferred, bytes.size()));
        }
        return std::nullopt;
    };
    if (auto failure = send(buffer_)) return failure;
    for (std::size_t offset = leading; offset < payload.size(); offset += kChunkSize)
        if (auto failure = send(payload.subspan(offset, std::min(kChunkSize, payload.size() - offset)))) return failure;

    // A transfer that fills its last packet exactly is ended by a zero-length packet.
    const std::size_t total = header.size() + payload.size();
    if (total % packetMultiple(endpoints_.packetSize(Endpoint::BulkOut)) == 0) {
        const TransferResult sent = endpoints_.bulkOut({}, timeout);
        if (sent.error != UsbError::None) return usbFailure(phase, sent.error);
    }
    return std::nullopt;
}

std::optional<PtpTransportFailure> PtpTransport::readData(std::uint16_t code, std::uint32_t transactionId,
                                                          PtpDataSink& sink, bool& sinkRefused) {
    buffer_.resize(kChunkSize);
    auto receive = [&](std::size_t size, TransferResult& got) -> std::optional<PtpTransportFailure> {
        got = endpoints_.bulkIn(std::span(buffer_).first(size), ptp_timeouts::kDataProgressTimeout);
        if (got.error != UsbError::None) return usbFailure(PtpPhase::Data, got.error);
        return std::nullopt;
    };
    auto keep = [&](ptp::ByteView bytes) {
        if (!sinkRefused && !bytes.empty() && !sink.accept(bytes)) sinkRefused = true;
    };

    TransferResult got = bulkInFirstPacket(buffer_, ptp_timeouts::kDataProgressTimeout);
    if (got.error != UsbError::None) return usbFailure(PtpPhase::Data, got.error);
    const ptp::ByteView first = std::span(buffer_).first(got.transferred);
    const auto header = ptp::DecodeHeader(first);
    if (!header || header->transactionId != transactionId)
        return protocolFailure(PtpPhase::Data, "unexpected container");
    if (header->type == ptp::ContainerType::Response) {
        // The camera refused without a data phase; its response is read as usual.
        pending_.assign(first.begin(), first.end());
        return std::nullopt;
    }
    if (header->type != ptp::ContainerType::Data || header->code != code)
        return protocolFailure(PtpPhase::Data, "unexpected container");

    if (header->length == ptp::kUnknownContainerLength) {
        // Over 4 GiB: the camera ends the phase with a short packet.
        keep(first.subspan(ptp::kContainerHeaderSize));
        while (got.transferred == kChunkSize) {
            if (auto failure = receive(kChunkSize, got)) return failure;
            keep(std::span(buffer_).first(got.transferred));
        }
        return std::nullopt;
    }

    const std::uint64_t expected = header->length - ptp::kContainerHeaderSize;
    sink.expect(expected);
    const std::size_t firstData = std::min<std::uint64_t>(got.transferred - ptp::kContainerHeaderSize, expected);
    keep(first.subspan(ptp::kContainerHeaderSize, firstData));
    // A camera that leaves out the zero-length packet lets the response follow at once.
    pending_.assign(first.begin() + static_cast<std::ptrdiff_t>(ptp::kContainerHeaderSize + firstData), first.end());
    std::uint64_t received = firstData;
    bool shortTransfer = got.transferred < kChunkSize;
    while (received < expected && !shortTransfer) {
        const std::size_t ask = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, expected - received));
        if (auto failure = receive(ask, got)) return failure;
        keep(std::span(buffer_).first(got.transferred));
        received += got.transferred;
        shortTransfer = got.transferred < ask;
    }
    if (received < expected) {
        auto failure = protocolFailure(
            PtpPhase::Data, "ended after " + std::to_string(received) + " of " + std::to_string(expected) + " bytes");
        failure.endedEarly = true;
        return failure;
    }
    return std::nullopt;
}

TransferResult PtpTransport::bulkInFirstPacket(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
    TransferResult got;
    for (int stray = 0; stray <= kMaxStrayZeroLengthPackets; ++stray) {
        got = endpoints_.bulkIn(buffer, timeout);
        if (got.error != UsbError::None || got.transferred > 0) break;
    }
    return got;
}

std::optional<PtpTransportFailure> PtpTransport::readResponse(std::uint32_t transactionId,
                                                              std::chrono::milliseconds timeout,
                                                              PtpTransportResult& result) {
    std::vector<std::uint8_t> container = std::move(pending_);
    pending_.clear();
    if (container.empty()) {
        // A response fits in one packet; asking for whole packets never overflows.
        container.resize(std::max<std::size_t>(packetMultiple(endpoints_.packetSize(Endpoint::BulkIn)), 64));
        const TransferResult got = bulkInFirstPacket(container, timeout);
        if (got.error != UsbError::None) return usbFailure(PtpPhase::ResponseIn, got.error);
        container.resize(got.transferred);
    }
    const auto header = ptp::DecodeHeader(container);
    if (!header || header->type != ptp::ContainerType::Response || header->transactionId != transactionId)
        return protocolFailure(PtpPhase::ResponseIn, "unexpected container");
    result.code = header->code;
    result.params = ptp::ContainerParams(container);
    return std::nullopt;
}

void PtpTransport::recover(const PtpTransportFailure& failure, std::uint32_t transactionId) {
    pending_.clear();
    if (failure.usbError == UsbError::Pipe) {
        // The camera halted the pipe of the phase that failed.
        endpoints_.clearHalt(failure.phase == PtpPhase::CommandOut ? Endpoint::BulkOut : Endpoint::BulkIn);
        if (failure.phase == PtpPhase::Data) endpoints_.clearHalt(Endpoint::BulkOut);
        return;
    }
    cancelTransaction(transactionId);
}

void PtpTransport::cancelTransaction(std::uint32_t transactionId) {
    std::vector<std::uint8_t> cancel;
    ptp::AppendU16(cancel, kCancellationCode);
    ptp::AppendU32(cancel, transactionId);
    if (endpoints_.controlOut(kCancelRequest, cancel, ptp_timeouts::kControlTimeout).error == UsbError::NoDevice) return;

    std::vector<std::uint8_t> status(kDeviceStatusSize);
    for (int attempt = 0; attempt < ptp_timeouts::kBusyPollAttempts; ++attempt) {
        const TransferResult got = endpoints_.controlIn(kGetDeviceStatus, status, ptp_timeouts::kControlTimeout);
        if (got.error != UsbError::None || got.transferred < 4) break;
        const ptp::ByteView answer = std::span(status).first(got.transferred);
        if (ptp::U16At(answer, 2) != ptp::kResponseDeviceBusy) {
            // Endpoint addresses after the length and code: the camera halted a pipe
            // to abandon the transaction.
            if (std::min<std::size_t>(ptp::U16At(answer, 0), answer.size()) > 4) {
                endpoints_.clearHalt(Endpoint::BulkIn);
                endpoints_.clearHalt(Endpoint::BulkOut);
            }
            break;
        }
        clock_.sleepFor(ptp_timeouts::kBusyPollInterval);
    }
    // Whatever the camera still had queued for the abandoned transaction.
    buffer_.resize(kChunkSize);
    for (int chunk = 0; chunk < 64; ++chunk)
        if (endpoints_.bulkIn(buffer_, ptp_timeouts::kBusyPollInterval).error != UsbError::None) break;
}

}  // namespace tethra
