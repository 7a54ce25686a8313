/*
 * Builds the packets of both handshakes and of operation requests, and parses what the camera
 * answers. A TransactionReader switches between collecting a small header whole and passing or
 * skipping a body of known length. When a stretch ends, feed calls onCollected or onPassed of the
 * derived reader, which picks the next stretch with collect, passData or skip, or ends with
 * finish. Because a body of length 0 calls onPassed at once, derived readers set their own state
 * before they start one.
 */
#include "app/camera/ptp_ip_framing.h"

#include <algorithm>
#include <cstdio>

#include "app/camera/ptp_ip_errors.h"
#include "ptp/ptp_container.h"

namespace ptpip {
namespace {

constexpr std::size_t kHexDumpBytes = 48;
constexpr std::uint32_t kFujiInitLength = 82;
constexpr std::uint32_t kFujiInitMagic = 0x8F53E4F2;
// The name starts at byte 28, so 26 units end at 80 and the last 2 of the 82 bytes stay zero as
// its end.
constexpr std::size_t kFujiNameUnits = 26;
constexpr std::size_t kInitNameOffset = 28;
constexpr std::uint32_t kProtocolVersion = 0x00010000;

enum PacketType : std::uint32_t {
    kInitCommandRequest = 1,
    kInitCommandAck = 2,
    kInitEventRequest = 3,
    kInitEventAck = 4,
    kInitFail = 5,
    kOperationRequest = 6,
    kOperationResponse = 7,
    kData = 10,
    kEndData = 12,
    kProbeResponse = 14,
};
constexpr std::uint32_t kNoDataOut = 1;
constexpr std::uint16_t kAssociationFormat = 0x3001;
constexpr std::size_t kMinObjectInfoLength = 53;
// The name follows 52 bytes of fixed fields and the string's count byte. The count is not read; a
// zero unit or the end of the data ends the name.
constexpr std::size_t kObjectInfoNameOffset = 53;

[[noreturn]] void badLength(std::uint64_t length) {
    throw SocketError("Bad packet length {length}", {{"length", std::to_string(length)}});
}

void appendGuidAndName(Bytes& bytes, const Guid& initiator, const Bytes& name) {
    bytes.insert(bytes.end(), initiator.begin(), initiator.end());
    bytes.insert(bytes.end(), name.begin(), name.end());
}

Bytes withParams(Bytes bytes, const std::vector<std::uint32_t>& params) {
    for (std::uint32_t param : params) ptp::AppendU32(bytes, param);
    return bytes;
}

// Keeps directory parts sent by the camera out of the file name: "DCIM/A.JPG" gives "A.JPG". A
// name that ends in a separator gives an empty one, which readObjectInfo replaces.
std::u16string lastPathComponent(std::u16string name) {
    const std::size_t cut = name.find_last_of(u"/\\");
    return cut == std::u16string::npos ? name : name.substr(cut + 1);
}

}  // namespace

std::string _hex(ByteView bytes) {
    std::string text;
    const std::size_t shown = std::min(bytes.size(), kHexDumpBytes);
    for (std::size_t i = 0; i < shown; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        if (i > 0) text += ' ';
        text += pair;
    }
    if (bytes.size() > kHexDumpBytes) text += " …";
    return text;
}

Bytes _utf16z(std::u16string_view text) {
    Bytes bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (char16_t unit : text) ptp::AppendU16(bytes, unit);
    ptp::AppendU16(bytes, 0);
    return bytes;
}

std::optional<std::u16string> _readUtf16z(ByteView bytes, std::size_t offset) {
    std::u16string text;
    bool readAny = false;
    // The test against the size comes first, since the subtraction would wrap for an offset past
    // the end. An odd last byte is ignored.
    for (std::size_t at = offset; at < bytes.size() && bytes.size() - at >= 2; at += 2) {
        readAny = true;
        const char16_t unit = ptp::U16At(bytes, at);
        if (unit == 0) break;
        text += unit;
    }
    // A zero unit right at the offset gives an empty string, unlike no unit at all.
    if (!readAny) return std::nullopt;
    return text;
}

// The bounds matter to Conn::packet, which subtracts 4 from the result and reserves memory for the
// rest.
std::uint32_t packetLength(ByteView lengthField) {
    const std::uint32_t length = ptp::U32At(lengthField, 0);
    if (length < 4 || length > kMaxPacketLength) badLength(length);
    return length;
}

std::optional<std::uint32_t> packetType(ByteView packet) {
    if (packet.size() < 8) return std::nullopt;
    return ptp::U32At(packet, 4);
}

Bytes fujiInitPacket(const Guid& initiator, std::u16string_view friendlyName) {
    Bytes bytes;
    ptp::AppendU32(bytes, kFujiInitLength);
    ptp::AppendU32(bytes, kInitCommandRequest);
    ptp::AppendU32(bytes, kFujiInitMagic);
    appendGuidAndName(bytes, initiator, {});
    for (char16_t unit : friendlyName.substr(0, kFujiNameUnits)) ptp::AppendU16(bytes, unit);
    bytes.resize(kFujiInitLength, 0);
    return bytes;
}

// Only an Init Fail counts as a refusal. A reply too short to hold a type compares unequal to it
// and gives no name either.
FujiInitReply readFujiInitReply(ByteView reply) {
    FujiInitReply read;
    if (packetType(reply) == kInitFail) {
        read.refused = true;
        read.reason = ptp::U32At(reply, 8);
        return read;
    }
    if (reply.size() > kInitNameOffset) read.cameraName = _readUtf16z(reply, kInitNameOffset);
    return read;
}

Bytes fujiCommand(std::uint16_t code, std::uint32_t transactionId, const std::vector<std::uint32_t>& params) {
    return ptp::EncodeContainer(ptp::ContainerType::Command, code, transactionId, params);
}

Bytes fujiClosePacket() { return {0x08, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}; }

Bytes initCommandRequest(const Guid& initiator, std::u16string_view friendlyName) {
    const Bytes name = _utf16z(friendlyName);
    Bytes bytes;
    // 28 = length 4 + type 4 + GUID 16 + version 4; the name "Ab" adds 6 bytes with its zero unit,
    // 34 in all.
    ptp::AppendU32(bytes, static_cast<std::uint32_t>(28 + name.size()));
    ptp::AppendU32(bytes, kInitCommandRequest);
    appendGuidAndName(bytes, initiator, name);
    ptp::AppendU32(bytes, kProtocolVersion);
    return bytes;
}

InitCommandReply readInitCommandReply(ByteView reply) {
    InitCommandReply read;
    read.type = packetType(reply).value_or(0);
    if (read.type == kInitFail) {
        read.kind = InitCommandReply::Kind::Fail;
        read.reason = ptp::U32At(reply, 8);
    } else if (read.type == kInitCommandAck) {
        read.kind = InitCommandReply::Kind::Ack;
        read.connectionNumber = ptp::U32At(reply, 8);
        read.cameraName = _readUtf16z(reply, kInitNameOffset);
    }
    return read;
}

Bytes initEventRequest(std::uint32_t connectionNumber) {
    Bytes bytes;
    ptp::AppendU32(bytes, 12);
    ptp::AppendU32(bytes, kInitEventRequest);
    ptp::AppendU32(bytes, connectionNumber);
    return bytes;
}

bool isInitEventAck(ByteView reply) { return packetType(reply) == kInitEventAck; }

Bytes probeResponse() {
    Bytes bytes;
    ptp::AppendU32(bytes, kPacketHeaderLength);
    ptp::AppendU32(bytes, kProbeResponse);
    return bytes;
}

Bytes operationRequest(std::uint16_t code, std::uint32_t transactionId, const std::vector<std::uint32_t>& params) {
    Bytes bytes;
    // 18 = length 4 + type 4 + data phase 4 + code 2 + transaction id 4; two parameters make 26.
    ptp::AppendU32(bytes, static_cast<std::uint32_t>(18 + 4 * params.size()));
    ptp::AppendU32(bytes, kOperationRequest);
    ptp::AppendU32(bytes, kNoDataOut);
    ptp::AppendU16(bytes, code);
    ptp::AppendU32(bytes, transactionId);
    return withParams(std::move(bytes), params);
}

// Pieces may be cut anywhere: a 12-byte header that arrives as 5 and 7 bytes is put together over
// two calls. Bytes left once done are ignored.
void TransactionReader::feed(ByteView bytes) {
    while (!bytes.empty() && !done_) {
        if (collecting_) {
            const std::size_t take = std::min(bytes.size(), collectLength_ - collected_.size());
            collected_.insert(collected_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
            bytes = bytes.subspan(take);
            if (collected_.size() < collectLength_) continue;
            // This state is settled before the call, because onCollected may start collecting
            // again, and clearing afterwards would wipe that out.
            collecting_ = false;
            const Bytes whole = std::move(collected_);
            collected_.clear();
            onCollected(whole);
        } else {
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), passing_));
            if (passingData_) {
                const ByteView piece = bytes.first(take);
                if (sink_) sink_(piece);
                else result_.data.insert(result_.data.end(), piece.begin(), piece.end());
            }
            bytes = bytes.subspan(take);
            passing_ -= take;
            if (passing_ == 0) onPassed();
        }
    }
}

// length must not be 0: wanted() would be 0 with done() false, and Conn::readInto would go round
// without progress.
void TransactionReader::collect(std::size_t length) {
    collecting_ = true;
    collectLength_ = length;
    collected_.clear();
}

void TransactionReader::passData(std::uint64_t length) {
    passingData_ = true;
    passing_ = length;
    // A length of 0 is finished here, as feed gets to onPassed only when it is given bytes.
    if (length == 0) onPassed();
}

void TransactionReader::skip(std::uint64_t length) {
    passingData_ = false;
    passing_ = length;
    if (length == 0) onPassed();
}

// Counts the data of all packets so far: with 60 MiB gathered, a packet with 5 MiB more fails. The
// sum is 64-bit, so it does not wrap. Data for a sink has no such total limit.
void TransactionReader::checkGathering(std::uint64_t length, std::uint32_t packetLength) const {
    if (!sink_ && result_.data.size() + length > kMaxPacketLength) badLength(packetLength);
}

void TransactionReader::unexpectedType(std::uint32_t type) const {
    throw SocketError("Unexpected PTP packet type {type} for 0x{code}",
                      {{"type", std::to_string(type)}, {"code", hexNumber(operationCode_)}});
}

FujiTransactionReader::FujiTransactionReader(std::uint16_t operationCode, ByteSink sink)
    : TransactionReader(operationCode, std::move(sink)) {
    collect(kContainerHeaderLength);
}

void FujiTransactionReader::onCollected(ByteView header) {
    const std::uint32_t length = ptp::U32At(header, 0);
    const std::uint16_t type = ptp::U16At(header, 4);
    // Checked before the subtraction, which would wrap for a length below 12.
    if (length < kContainerHeaderLength) badLength(length);
    const std::uint32_t body = length - kContainerHeaderLength;
    // A second data container falls through to unexpectedType.
    if (type == static_cast<std::uint16_t>(ptp::ContainerType::Data) && !hadData_) {
        checkGathering(body, length);
        hadData_ = true;
        passData(body);
        return;
    }
    if (type != static_cast<std::uint16_t>(ptp::ContainerType::Response)) unexpectedType(type);
    if (length > kMaxResponseContainerLength) badLength(length);
    result_.code = ptp::U16At(header, 6);
    // Set before skip: a response without parameters has an empty body, so onPassed runs inside
    // skip and would otherwise start on another header.
    inResponse_ = true;
    skip(body);
}

void FujiTransactionReader::onPassed() {
    if (inResponse_) finish();
    else collect(kContainerHeaderLength);
}

StandardTransactionReader::StandardTransactionReader(std::uint16_t operationCode, ByteSink sink)
    : TransactionReader(operationCode, std::move(sink)) {
    collect(kPacketHeaderLength);
}

// step_ tells what the collected bytes are. A data packet of length 20 goes through an 8-byte
// header, the 4-byte transaction id and 8 bytes of data; a response of 14 through the header, the
// 2-byte code and 4 skipped bytes.
void StandardTransactionReader::onCollected(ByteView bytes) {
    switch (step_) {
        case Step::Header: {
            length_ = packetLength(bytes);
            const std::uint32_t type = ptp::U32At(bytes, 4);
            // packetLength lets 4 to 7 through, and the subtractions below need at least 8.
            if (length_ < kPacketHeaderLength) badLength(length_);
            if (type == kOperationResponse) {
                if (length_ < kMinOperationResponseLength) badLength(length_);
                step_ = Step::ResponseCode;
                collect(2);
            } else if (type == kData || type == kEndData) {
                if (length_ < kMinDataPacketLength) badLength(length_);
                checkGathering(length_ - kMinDataPacketLength, length_);
                step_ = Step::DataTransactionId;
                collect(4);
            } else {
                skip(length_ - kPacketHeaderLength);
            }
            return;
        }
        case Step::ResponseCode:
            result_.code = ptp::U16At(bytes, 0);
            skip(length_ - kPacketHeaderLength - 2);
            return;
        case Step::DataTransactionId: passData(length_ - kMinDataPacketLength); return;
    }
}

// End Data is treated like Data; only the response ends the transaction.
void StandardTransactionReader::onPassed() {
    if (step_ == Step::ResponseCode) {
        finish();
        return;
    }
    step_ = Step::Header;
    collect(kPacketHeaderLength);
}

std::vector<std::uint32_t> readObjectHandles(ByteView data) {
    std::vector<std::uint32_t> handles;
    if (data.size() < 4) return handles;
    const std::uint32_t count = ptp::U32At(data, 0);
    // count comes from the camera and may exceed the data, so both limit the loop: count 3 in 12
    // bytes gives 2 handles.
    for (std::size_t at = 4; handles.size() < count && at + 4 <= data.size(); at += 4)
        handles.push_back(ptp::U32At(data, at));
    return handles;
}

std::optional<ObjectInfo> readObjectInfo(ByteView data, std::uint32_t handle) {
    if (data.size() < kMinObjectInfoLength) return std::nullopt;
    ObjectInfo info;
    info.isFolder = ptp::U16At(data, 4) == kAssociationFormat;
    info.size = ptp::U32At(data, 8);
    // Exactly 53 bytes hold no name, which leads to the fallback like an empty one.
    std::u16string name = lastPathComponent(_readUtf16z(data, kObjectInfoNameOffset).value_or(u""));
    if (name.empty()) {
        char fallback[32];
        // Handle 0x1f gives FUJI_0000001f.JPG, 17 characters, well within the buffer.
        std::snprintf(fallback, sizeof fallback, "FUJI_%08x.JPG", static_cast<unsigned>(handle));
        name.assign(fallback, fallback + std::char_traits<char>::length(fallback));
    }
    info.fileName = std::move(name);
    return info;
}

}  // namespace ptpip
