#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ptp/ptp_reader.h"

// The bytes of the Wi-Fi PTP protocols: PTP/IP as published (CIPA DC-005) and Fujifilm's
// variant, which follows its own init packet with the USB container layout. Plain
// functions and readers over bytes (no socket, no Qt), so the fuzz and sanitizer builds
// take them alone. Numbers on the wire are little-endian. Failures throw SocketError.
namespace ptpip {

using ptp::ByteView;
using Bytes = std::vector<std::uint8_t>;
using Guid = std::array<std::uint8_t, 16>;
// Receives a data phase piece by piece, in order.
using ByteSink = std::function<void(ByteView)>;

// No packet, and no data phase gathered in memory, is longer than this (64 MiB).
inline constexpr std::uint32_t kMaxPacketLength = 0x4000000;
// A container's header; a response container holds at most five parameters after it.
inline constexpr std::uint32_t kContainerHeaderLength = 12;
inline constexpr std::uint32_t kMaxResponseContainerLength = 32;
// A PTP/IP packet's length and type; an Operation Response adds its code, a Data or End
// Data packet its transaction id.
inline constexpr std::uint32_t kPacketHeaderLength = 8;
inline constexpr std::uint32_t kMinOperationResponseLength = 14;
inline constexpr std::uint32_t kMinDataPacketLength = 12;

// The first 48 bytes as lower-case hexadecimal pairs separated by spaces, then " …" when
// there are more.
std::string _hex(ByteView bytes);
// UTF-16LE code units and one zero unit.
Bytes _utf16z(std::u16string_view text);
// UTF-16LE units from `offset` up to a zero unit or until fewer than 2 bytes remain;
// nothing when no unit was read.
std::optional<std::u16string> _readUtf16z(ByteView bytes, std::size_t offset);

// The length field of a length-prefixed packet (the first 4 bytes), checked: below 4 or
// above kMaxPacketLength fails with "Bad packet length N".
std::uint32_t packetLength(ByteView lengthField);
// The 32-bit type at offset 4 of a packet; nothing when the packet is too short for it.
std::optional<std::uint32_t> packetType(ByteView packet);

// Fujifilm handshake: the 82-byte init packet, its reply, and the packet that ends the
// connection.
Bytes fujiInitPacket(const Guid& initiator, std::u16string_view friendlyName);
struct FujiInitReply {
    bool refused = false;
    std::uint32_t reason = 0;
    std::optional<std::u16string> cameraName;
};
FujiInitReply readFujiInitReply(ByteView reply);
Bytes fujiCommand(std::uint16_t code, std::uint32_t transactionId, const std::vector<std::uint32_t>& params);
Bytes fujiClosePacket();

// Standard PTP/IP handshake and operations.
Bytes initCommandRequest(const Guid& initiator, std::u16string_view friendlyName);
struct InitCommandReply {
    enum class Kind { Ack, Fail, Other } kind = Kind::Other;
    std::uint32_t type = 0;
    std::uint32_t connectionNumber = 0;  // of an Ack
    std::uint32_t reason = 0;            // of a Fail
    std::optional<std::u16string> cameraName;
};
InitCommandReply readInitCommandReply(ByteView reply);
Bytes initEventRequest(std::uint32_t connectionNumber);
// Whether the event connection's reply is an Init Event Ack.
bool isInitEventAck(ByteView reply);
inline constexpr std::uint32_t kProbeRequest = 13;
Bytes probeResponse();
Bytes operationRequest(std::uint16_t code, std::uint32_t transactionId, const std::vector<std::uint32_t>& params);

struct TransactionResult {
    std::uint16_t code = 0;
    Bytes data;  // empty when there was no data phase or it went to a sink
};

// Reads the camera's answer to one operation as its bytes arrive: ask `wanted()`, hand
// at most that many bytes to `feed`, until `done()`. Every length is checked before a
// byte of its body is taken; data goes to the sink as it arrives, or is gathered (at
// most kMaxPacketLength bytes) when there is none.
class TransactionReader {
public:
    virtual ~TransactionReader() = default;

    // How many bytes the reader takes next; 0 once done.
    std::size_t wanted() const { return done_ ? 0 : (collecting_ ? collectLength_ - collected_.size() : passing_); }
    void feed(ByteView bytes);
    bool done() const { return done_; }
    const TransactionResult& result() const { return result_; }
    TransactionResult take() { return std::move(result_); }

protected:
    TransactionReader(std::uint16_t operationCode, ByteSink sink) : operationCode_(operationCode), sink_(std::move(sink)) {}

    // Collects exactly `length` bytes and hands them to onCollected.
    void collect(std::size_t length);
    // Passes `length` bytes as data (to the sink or gathered) or skips them.
    void passData(std::uint64_t length);
    void skip(std::uint64_t length);
    void finish() { done_ = true; }
    // Whether gathering `length` more bytes of data stays within kMaxPacketLength.
    void checkGathering(std::uint64_t length, std::uint32_t packetLength) const;
    [[noreturn]] void unexpectedType(std::uint32_t type) const;

    virtual void onCollected(ByteView bytes) = 0;
    // A data or skipped stretch has been passed completely.
    virtual void onPassed() = 0;

    TransactionResult result_;
    bool hasSink() const { return static_cast<bool>(sink_); }

private:
    std::uint16_t operationCode_;
    ByteSink sink_;
    bool done_ = false;
    bool collecting_ = false;
    std::size_t collectLength_ = 0;
    Bytes collected_;
    std::uint64_t passing_ = 0;
    bool passingData_ = false;
};

// The USB container layout over TCP: an optional data container, then the response.
class FujiTransactionReader final : public TransactionReader {
public:
    FujiTransactionReader(std::uint16_t operationCode, ByteSink sink);

private:
    void onCollected(ByteView bytes) override;
    void onPassed() override;

    bool hadData_ = false;
    bool inResponse_ = false;
};

// Operation Response, Data and End Data packets; any other packet (Start Data, for one)
// is passed over.
class StandardTransactionReader final : public TransactionReader {
public:
    StandardTransactionReader(std::uint16_t operationCode, ByteSink sink);

private:
    enum class Step { Header, ResponseCode, DataTransactionId };
    void onCollected(ByteView bytes) override;
    void onPassed() override;

    Step step_ = Step::Header;
    std::uint32_t length_ = 0;
};

// The answers of the five operations the tether uses.
struct ObjectInfo {
    std::u16string fileName;  // its last path component
    std::uint32_t size = 0;
    bool isFolder = false;
};
// GetObjectHandles data: count, then up to count handles, as far as the data holds them.
std::vector<std::uint32_t> readObjectHandles(ByteView data);
// GetObjectInfo data of at least 53 bytes; a missing name becomes "FUJI_<handle>.JPG".
std::optional<ObjectInfo> readObjectInfo(ByteView data, std::uint32_t handle);

}  // namespace ptpip
