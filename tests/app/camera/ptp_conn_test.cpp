#include "app/camera/ptp_conn.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>

#include "block_builder.h"
#include "qt_task.h"

namespace ptpip {
namespace {

using namespace std::chrono_literals;
using ptp::test::BlockBuilder;

constexpr std::uint16_t kGetObject = 0x1009;
constexpr std::uint16_t kGetObjectHandles = 0x1007;

void append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

Bytes response(std::uint32_t transactionId) {
    return BlockBuilder().u32(14).u32(7).u16(0x2001).u32(transactionId).bytes();
}

// A PTP/IP data phase: Start Data, then Data packets of the given payload sizes in turn, the
// last one End Data, then the response.
Bytes dataPhase(std::uint32_t transactionId, const Bytes& payload, const std::vector<std::size_t>& packetSizes) {
    Bytes stream = BlockBuilder().u32(20).u32(9).u32(transactionId).u32(static_cast<std::uint32_t>(payload.size())).u32(0).bytes();
    for (std::size_t at = 0, i = 0; at < payload.size(); ++i) {
        const std::size_t size = std::min(packetSizes[i % packetSizes.size()], payload.size() - at);
        const bool last = at + size == payload.size();
        append(stream, BlockBuilder().u32(static_cast<std::uint32_t>(12 + size)).u32(last ? 12 : 10).u32(transactionId).bytes());
        stream.insert(stream.end(), payload.begin() + static_cast<std::ptrdiff_t>(at),
                      payload.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    append(stream, response(transactionId));
    return stream;
}

// The camera's end of a connection, writing the stream in pieces of the given sizes in turn.
class Peer {
public:
    Peer(Bytes stream, std::vector<std::size_t> writeSizes) {
        int ends[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        mine_ = ends[0];
        theirs_ = ends[1];
        writer_ = std::thread([this, stream = std::move(stream), writeSizes = std::move(writeSizes)] {
            for (std::size_t at = 0, i = 0; at < stream.size(); ++i) {
                const std::size_t size = std::min(writeSizes[i % writeSizes.size()], stream.size() - at);
                const ssize_t sent = ::send(theirs_, stream.data() + at, size, MSG_NOSIGNAL);
                if (sent <= 0) return;
                at += static_cast<std::size_t>(sent);
            }
        });
    }
    ~Peer() {
        writer_.join();
        ::close(theirs_);
    }
    int connection() const { return mine_; }

private:
    int mine_ = -1;
    int theirs_ = -1;
    std::thread writer_;
};

Bytes patterned(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
    return bytes;
}

QCoro::Task<TransactionResult> readTransaction(std::shared_ptr<Conn> conn, TransactionReader& reader) {
    auto reading = conn->readInto(reader, 10s);
    co_await reading;
    co_return reader.take();
}

struct SplitCase {
    const char* name;
    std::vector<std::size_t> packetSizes;
    std::vector<std::size_t> writeSizes;
};

class PtpConnSplitTest : public ::testing::TestWithParam<SplitCase> {};

// A data phase larger than the receive queue's limit, its packets and the writes cut at
// other places than the reads, then a second answer that arrives in the same reads: every
// byte reaches the sink once, in order, and the second answer is read whole after it.
TEST_P(PtpConnSplitTest, EveryByteOfADataPhaseReachesTheSinkInOrder) {
    const Bytes payload = patterned(20 * 1000 * 1000 + 7);
    Bytes stream = dataPhase(1, payload, GetParam().packetSizes);
    const Bytes handles = BlockBuilder().u32(2).u32(5).u32(6).bytes();
    append(stream, dataPhase(2, handles, {handles.size()}));
    Peer peer(stream, GetParam().writeSizes);
    const auto conn = std::make_shared<Conn>(peer.connection());

    Bytes received;
    StandardTransactionReader object(kGetObject, [&](ByteView bytes) { received.insert(received.end(), bytes.begin(), bytes.end()); });
    const TransactionResult first = testsupport::waitForTask(readTransaction(conn, object));
    EXPECT_EQ(first.code, 0x2001);
    EXPECT_TRUE(received == payload) << "received " << received.size() << " of " << payload.size() << " bytes";

    StandardTransactionReader listing(kGetObjectHandles, {});
    const TransactionResult second = testsupport::waitForTask(readTransaction(conn, listing));
    EXPECT_EQ(second.code, 0x2001);
    EXPECT_EQ(second.data, handles);
    conn->destroy();
}

INSTANTIATE_TEST_SUITE_P(
    Splits, PtpConnSplitTest,
    ::testing::Values(SplitCase{"MegabytePackets", {1 << 20}, {1 << 20}},
                      SplitCase{"OddPacketsInOddWrites", {1, 12, 700001, 3}, {5, 262145, 11, 99991}},
                      SplitCase{"HeadersCutByTinyWrites", {65536}, {1, 2, 3, 5, 8, 13, 100003}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ptpip
