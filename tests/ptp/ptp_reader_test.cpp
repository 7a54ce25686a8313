#include "ptp/ptp_reader.h"

#include <gtest/gtest.h>

#include <limits>

#include "block_builder.h"

namespace ptp {
namespace {

using test::BlockBuilder;

TEST(PtpReaderTest, ValuesPastTheEndReadAsZeroAndStopAtTheEnd) {
    const std::vector<std::uint8_t> block{0x34, 0x12, 0xAA};
    PtpReader reader(block);
    EXPECT_EQ(reader.ReadU16(), 0x1234);
    EXPECT_EQ(reader.ReadU32(), 0u);
    EXPECT_EQ(reader.position(), block.size());
    EXPECT_EQ(reader.ReadU16(), 0);
    EXPECT_EQ(reader.position(), block.size());
}

struct StringCase {
    const char* name;
    std::vector<std::uint8_t> block;
    std::u16string text;
    std::size_t position;
};

class PtpStringTest : public testing::TestWithParam<StringCase> {};

TEST_P(PtpStringTest, ReadsWhatTheBlockHolds) {
    PtpReader reader(GetParam().block);
    EXPECT_EQ(reader.ReadString(), GetParam().text);
    EXPECT_EQ(reader.position(), GetParam().position);
}

std::vector<std::uint8_t> unitsWithCount(std::uint8_t count, std::vector<std::uint16_t> units) {
    BlockBuilder block;
    block.u8(count);
    for (auto unit : units) block.u16(unit);
    return block;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PtpStringTest,
    testing::Values(StringCase{"empty_block", {}, u"", 0},
                    StringCase{"count_zero", {0}, u"", 1},
                    StringCase{"terminated", BlockBuilder().str(u"X-T4"), u"X-T4", 11},
                    // Units after the first zero are read past but not kept.
                    StringCase{"early_zero", unitsWithCount(10, {'A', 'B', 0, 'C', 'D', 0, 0, 0, 0, 0}), u"AB", 21},
                    // Cut off inside the fourth unit: the characters so far, position at the end.
                    StringCase{"cut_mid_unit", [] {
                                   auto block = unitsWithCount(6, {'N', 'i', 'k'});
                                   block.push_back('o');
                                   return block;
                               }(),
                               u"Nik", 8},
                    StringCase{"count_without_units", {200}, u"", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PtpReaderTest, ArrayCountNeverOutgrowsTheBlock) {
    // 1,000,000 elements claimed in a remainder of 20 bytes, the count field included.
    const auto block = BlockBuilder().u32(1'000'000).u16(1).u16(2).u16(3).u16(4).u16(5).u16(6).u16(7).u16(8).bytes();
    ASSERT_EQ(block.size(), 20u);
    PtpReader reader(block);
    const auto values = reader.ReadU16Array();
    EXPECT_EQ(values, (std::vector<std::uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
    EXPECT_EQ(reader.position(), block.size());

    PtpReader wide(block);
    EXPECT_EQ(wide.ReadU32Array().size(), 5u);
}

TEST(PtpReaderTest, ArrayWithoutRoomForItsCountIsEmpty) {
    const std::vector<std::uint8_t> block{1, 0, 0};
    PtpReader reader(block);
    EXPECT_TRUE(reader.ReadU16Array().empty());
    EXPECT_EQ(reader.position(), block.size());
}

struct SkipCase {
    const char* name;
    std::uint16_t type;
    std::vector<std::uint8_t> block;
    bool skipped;
    std::size_t position;
};

class PtpSkipValueTest : public testing::TestWithParam<SkipCase> {};

TEST_P(PtpSkipValueTest, MovesByTheValueOfItsType) {
    PtpReader reader(GetParam().block);
    EXPECT_EQ(reader.SkipValue(GetParam().type), GetParam().skipped);
    EXPECT_EQ(reader.position(), GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PtpSkipValueTest,
    testing::Values(SkipCase{"uint16", 4, std::vector<std::uint8_t>(8), true, 2},
                    SkipCase{"uint128", 10, std::vector<std::uint8_t>(20), true, 16},
                    SkipCase{"int64_cut", 7, std::vector<std::uint8_t>(3), true, 3},
                    SkipCase{"uint16_array", 0x4004, BlockBuilder().u32(3).zeros(10), true, 10},
                    SkipCase{"huge_uint128_array", 0x400A, BlockBuilder().u32(0xFFFFFFFF).zeros(8), true, 12},
                    SkipCase{"string", 0xFFFF, BlockBuilder().str(u"ab").u8(9), true, 7},
                    SkipCase{"sizeless", 0x000B, std::vector<std::uint8_t>(8), false, 0},
                    SkipCase{"sizeless_array", 0x400B, std::vector<std::uint8_t>(8), false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PtpReaderTest, PositionFreeReadsStayInsideTheBlock) {
    const std::vector<std::uint8_t> block{0x01, 0x02, 0x03, 0x04, 0x05};
    EXPECT_EQ(U16At(block, 3), 0x0504);
    EXPECT_EQ(U16At(block, 4), 0);
    EXPECT_EQ(U32At(block, 1), 0x05040302u);
    EXPECT_EQ(U32At(block, 2), 0u);
    EXPECT_EQ(U32At(block, std::numeric_limits<std::size_t>::max()), 0u);
}

TEST(PtpReaderTest, WritersPutTheLowByteFirst) {
    std::vector<std::uint8_t> bytes;
    AppendU16(bytes, 0xD215);
    AppendU32(bytes, 0x80000003);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x15, 0xD2, 0x03, 0x00, 0x00, 0x80}));
}

}  // namespace
}  // namespace ptp
