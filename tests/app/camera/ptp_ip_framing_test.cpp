#include "app/camera/ptp_ip_framing.h"

#include <gtest/gtest.h>

#include "app/camera/ptp_ip_errors.h"
#include "block_builder.h"

namespace ptpip {
namespace {

using ptp::test::BlockBuilder;

std::string failureOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const SocketError& error) {
        return error.what();
    }
    return "";
}

// Feeds the bytes one at a time, as a connection that trickles them would.
TransactionResult readTrickled(TransactionReader& reader, const Bytes& bytes) {
    for (std::uint8_t byte : bytes) {
        if (reader.done()) break;
        EXPECT_GE(reader.wanted(), 1u);
        reader.feed(ByteView(&byte, 1));
    }
    EXPECT_TRUE(reader.done());
    return reader.take();
}

Bytes fujiContainer(std::uint16_t type, std::uint16_t code, const Bytes& body, std::uint32_t length = 0) {
    BlockBuilder block;
    block.u32(length ? length : static_cast<std::uint32_t>(12 + body.size())).u16(type).u16(code).u32(1);
    Bytes bytes = block.bytes();
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

Bytes packet(std::uint32_t type, const Bytes& body, std::uint32_t length = 0) {
    Bytes bytes = BlockBuilder().u32(length ? length : static_cast<std::uint32_t>(8 + body.size())).u32(type).bytes();
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(PtpIpTextTest, HexDumpShowsAtMost48Bytes) {
    EXPECT_EQ(_hex(Bytes{0x0c, 0x00, 0xff}), "0c 00 ff");
    const std::string long_ = _hex(Bytes(49, 0xab));
    EXPECT_EQ(long_.size(), 48 * 3 - 1 + 4);
    EXPECT_TRUE(long_.ends_with("ab …"));
}

TEST(PtpIpTextTest, Utf16zEndsWithOneZeroUnit) {
    EXPECT_EQ(_utf16z(u"Or"), (Bytes{'O', 0, 'r', 0, 0, 0}));
    EXPECT_EQ(_utf16z(u""), (Bytes{0, 0}));
}

struct Utf16Case {
    const char* name;
    Bytes bytes;
    std::size_t offset;
    std::optional<std::u16string> text;
};
class ReadUtf16zTest : public testing::TestWithParam<Utf16Case> {};
TEST_P(ReadUtf16zTest, ReadsUpToAZeroUnitOrTheEnd) {
    EXPECT_EQ(_readUtf16z(GetParam().bytes, GetParam().offset), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadUtf16zTest,
    testing::Values(Utf16Case{"Terminated", {'X', 0, '5', 0, 0, 0, 'z', 0}, 0, u"X5"},
                    Utf16Case{"Unterminated", {'X', 0, '5', 0}, 0, u"X5"},
                    Utf16Case{"OddTrailingByte", {'X', 0, '5'}, 0, u"X"},
                    Utf16Case{"EmptyAtTheZero", {0, 0}, 0, u""},
                    Utf16Case{"OneByteLeft", {'X', 0, 1}, 2, std::nullopt},
                    Utf16Case{"OffsetPastTheEnd", {'X', 0}, 8, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PtpIpFramingTest, PacketLengthsOutsideFourTo64MiBFail) {
    EXPECT_EQ(failureOf([] { packetLength(BlockBuilder().u32(3).bytes()); }), "Bad packet length 3");
    EXPECT_EQ(packetLength(BlockBuilder().u32(4).bytes()), 4u);
    EXPECT_EQ(packetLength(BlockBuilder().u32(kMaxPacketLength).bytes()), kMaxPacketLength);
    EXPECT_EQ(failureOf([] { packetLength(BlockBuilder().u32(kMaxPacketLength + 1).bytes()); }),
              "Bad packet length 67108865");
}

TEST(PtpIpFramingTest, TheFujifilmInitIs82BytesWithTheNameAt28) {
    const Bytes init = fujiInitPacket(Guid{1, 2, 3}, u"Orvela");
    ASSERT_EQ(init.size(), 82u);
    EXPECT_EQ(ptp::U32At(init, 0), 82u);
    EXPECT_EQ(ptp::U32At(init, 4), 1u);
    EXPECT_EQ(ptp::U32At(init, 8), 0x8F53E4F2u);
    EXPECT_EQ(init[12], 1);
    EXPECT_EQ(_readUtf16z(init, 28), u"Orvela");
    // 26 units at most, so a zero unit always ends the name.
    const Bytes longName = fujiInitPacket(Guid{}, std::u16string(40, u'n'));
    EXPECT_EQ(_readUtf16z(longName, 28)->size(), 26u);
}

TEST(PtpIpFramingTest, FujifilmInitReplies) {
    EXPECT_FALSE(readFujiInitReply(packet(2, BlockBuilder().u32(1).bytes())).refused);
    EXPECT_EQ(readFujiInitReply(packet(2, BlockBuilder().u32(1).bytes())).cameraName, std::nullopt);
    const FujiInitReply refused = readFujiInitReply(packet(5, BlockBuilder().u32(0x2019).bytes()));
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(refused.reason, 0x2019u);
    EXPECT_EQ(readFujiInitReply(packet(5, {})).reason, 0u);
    EXPECT_FALSE(readFujiInitReply(Bytes{6, 0, 0, 0, 5, 0}).refused);
    const Bytes named = packet(2, Bytes(20, 0) + _utf16z(u"X-H2"));
    EXPECT_EQ(readFujiInitReply(named).cameraName, u"X-H2");
}

TEST(PtpIpFramingTest, StandardRequestsAndReplies) {
    const Bytes request = initCommandRequest(Guid{}, u"Orvela");
    EXPECT_EQ(ptp::U32At(request, 0), request.size());
    EXPECT_EQ(request.size(), 28u + 14u);
    EXPECT_EQ(ptp::U32At(request, request.size() - 4), 0x00010000u);
    const Bytes ack = packet(2, BlockBuilder().u32(9).zeros(16).bytes() + _utf16z(u"GFX"));
    const InitCommandReply read = readInitCommandReply(ack);
    EXPECT_EQ(read.kind, InitCommandReply::Kind::Ack);
    EXPECT_EQ(read.connectionNumber, 9u);
    EXPECT_EQ(read.cameraName, u"GFX");
    EXPECT_EQ(readInitCommandReply(packet(5, BlockBuilder().u32(7).bytes())).reason, 7u);
    EXPECT_EQ(readInitCommandReply(packet(8, {})).kind, InitCommandReply::Kind::Other);
    EXPECT_EQ(operationRequest(0x1009, 3, {42}),
              BlockBuilder().u32(22).u32(6).u32(1).u16(0x1009).u32(3).u32(42).bytes());
    EXPECT_TRUE(isInitEventAck(packet(4, {})));
    EXPECT_EQ(probeResponse(), packet(14, {}));
}

TEST(FujiTransactionTest, DataThenResponseArriveWhateverTheirPieces) {
    FujiTransactionReader gathered(0x1007, {});
    const TransactionResult result =
        readTrickled(gathered, fujiContainer(2, 0x1007, {1, 2, 3, 4, 5}) + fujiContainer(3, 0x2001, {0, 0, 0, 0}));
    EXPECT_EQ(result.code, 0x2001);
    EXPECT_EQ(result.data, (Bytes{1, 2, 3, 4, 5}));

    Bytes sunk;
    FujiTransactionReader streamed(0x1009, [&sunk](ByteView piece) { sunk.insert(sunk.end(), piece.begin(), piece.end()); });
    const Bytes answer = fujiContainer(2, 0x1009, {9, 8, 7}) + fujiContainer(3, 0x2001, {});
    streamed.feed(answer);
    EXPECT_TRUE(streamed.done());
    EXPECT_EQ(sunk, (Bytes{9, 8, 7}));
    EXPECT_TRUE(streamed.take().data.empty());
}

struct BadAnswer {
    const char* name;
    bool standard;
    Bytes bytes;
    bool sink;
    std::string failure;
};
class BadAnswerTest : public testing::TestWithParam<BadAnswer> {};
TEST_P(BadAnswerTest, FailsBeforeTakingTheBody) {
    const BadAnswer& bad = GetParam();
    ByteSink sink;
    if (bad.sink) sink = [](ByteView) {};
    std::unique_ptr<TransactionReader> reader;
    if (bad.standard) reader = std::make_unique<StandardTransactionReader>(0x1007, sink);
    else reader = std::make_unique<FujiTransactionReader>(0x1007, sink);
    EXPECT_EQ(failureOf([&] { reader->feed(bad.bytes); }), bad.failure);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, BadAnswerTest,
    testing::Values(
        BadAnswer{"FujiLengthThree", false, fujiContainer(3, 0x2001, {}, 3), false, "Bad packet length 3"},
        BadAnswer{"FujiBelowTheHeader", false, fujiContainer(3, 0x2001, {}, 11), false, "Bad packet length 11"},
        BadAnswer{"FujiResponseAbove32", false, fujiContainer(3, 0x2001, {}, 33), false, "Bad packet length 33"},
        BadAnswer{"FujiGatheredAbove64MiB", false, fujiContainer(2, 0x1007, {}, kMaxPacketLength + 13), false,
                  "Bad packet length 67108877"},
        BadAnswer{"FujiEventInsteadOfResponse", false, fujiContainer(4, 0x4002, {}), false,
                  "Unexpected PTP packet type 4 for 0x1007"},
        BadAnswer{"FujiSecondDataContainer", false, fujiContainer(2, 0x1007, {}) + fujiContainer(2, 0x1007, {}), false,
                  "Unexpected PTP packet type 2 for 0x1007"},
        BadAnswer{"StandardLengthThree", true, packet(7, {}, 3), false, "Bad packet length 3"},
        BadAnswer{"StandardBelowTheHeader", true, packet(7, {}, 7), false, "Bad packet length 7"},
        BadAnswer{"StandardAbove64MiB", true, packet(10, {}, kMaxPacketLength + 1), true, "Bad packet length 67108865"},
        BadAnswer{"ResponseWithoutItsCode", true, packet(7, {}, 13), false, "Bad packet length 13"},
        BadAnswer{"DataWithoutItsTransaction", true, packet(10, {}, 11), true, "Bad packet length 11"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FujiTransactionTest, ADataPhaseIntoASinkIsNotCapped) {
    FujiTransactionReader reader(0x1009, [](ByteView) {});
    EXPECT_NO_THROW(reader.feed(fujiContainer(2, 0x1009, {}, 0xF0000000)));
    EXPECT_EQ(reader.wanted(), 0xF0000000u - 12);
}

TEST(StandardTransactionTest, StartDataDataAndEndDataReachTheSinkInOrder) {
    Bytes sunk;
    StandardTransactionReader reader(0x1009, [&sunk](ByteView piece) { sunk.insert(sunk.end(), piece.begin(), piece.end()); });
    const Bytes answer = packet(9, BlockBuilder().u32(1).u32(5).u32(0).bytes()) +
                         packet(10, BlockBuilder().u32(1).u8(1).u8(2).bytes()) +
                         packet(12, BlockBuilder().u32(1).u8(3).u8(4).u8(5).bytes()) +
                         packet(7, BlockBuilder().u16(0x2001).u32(1).bytes());
    const TransactionResult result = readTrickled(reader, answer);
    EXPECT_EQ(result.code, 0x2001);
    EXPECT_EQ(sunk, (Bytes{1, 2, 3, 4, 5}));
}

TEST(PtpIpDatasetTest, HandlesStopWhereTheDataEnds) {
    EXPECT_EQ(readObjectHandles(BlockBuilder().u32(10).u32(4).u32(5).u32(6).bytes()),
              (std::vector<std::uint32_t>{4, 5, 6}));
    EXPECT_TRUE(readObjectHandles(Bytes{1, 0, 0}).empty());
}

Bytes objectInfo(std::uint16_t format, std::uint32_t size, const std::u16string& name) {
    BlockBuilder block;
    block.u32(0x10001).u16(format).u16(0).u32(size).zeros(52 - 12);
    if (name.empty()) block.u8(0);
    else block.str(name);
    return block.bytes();
}

TEST(PtpIpDatasetTest, ObjectInfoNeeds53BytesAndKeepsTheLastPathComponent) {
    EXPECT_EQ(readObjectInfo(Bytes(52, 0), 1), std::nullopt);
    const auto info = readObjectInfo(objectInfo(0x3801, 123456, u"DCIM\\100_FUJI/DSCF0001.JPG"), 1);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->fileName, u"DSCF0001.JPG");
    EXPECT_EQ(info->size, 123456u);
    EXPECT_FALSE(info->isFolder);
    EXPECT_TRUE(readObjectInfo(objectInfo(0x3001, 0, u"100_FUJI"), 1)->isFolder);
    const Bytes nameless = objectInfo(0x3801, 1, u"") + Bytes{0, 0};
    EXPECT_EQ(readObjectInfo(nameless, 0x2a)->fileName, u"FUJI_0000002a.JPG");
}

}  // namespace
}  // namespace ptpip
