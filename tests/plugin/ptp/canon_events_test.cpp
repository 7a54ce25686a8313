#include "ptp/canon_events.h"

#include <gtest/gtest.h>

#include "block_builder.h"

namespace tethra {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ptp::test::BlockBuilder;

// One record: size, type, then the payload as given.
BlockBuilder& record(BlockBuilder& block, std::uint32_t size, std::uint32_t type) { return block.u32(size).u32(type); }
Bytes closing() { return BlockBuilder().u32(8).u32(0); }

TEST(CanonEvents, AnEmptyBlockHoldsNothing) {
    const Bytes block = closing();
    EXPECT_TRUE(CanonNewObjects(block).empty());
    EXPECT_TRUE(CanonPropertyValues(block).empty());
    EXPECT_TRUE(CanonAllowedValues(block).empty());
    EXPECT_EQ(CanonStatusRecord(block), std::nullopt);
    EXPECT_FALSE(CanonEventsPresent(block));
    EXPECT_FALSE(CanonEventsPresent(Bytes{}));
}

struct ObjectCase {
    const char* name;
    Bytes block;
    std::vector<std::uint32_t> handles;
};

class CanonNewObjectsTest : public testing::TestWithParam<ObjectCase> {};

TEST_P(CanonNewObjectsTest, TakesTheHandleOfEveryWholeObjectRecord) {
    EXPECT_EQ(CanonNewObjects(GetParam().block), GetParam().handles);
}

BlockBuilder objects() {
    BlockBuilder block;
    record(block, 16, 0xC181).u32(5).u32(0);
    record(block, 12, 0xC1A7).u32(6);
    record(block, 12, 0xC189).u32(7);
    return block;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CanonNewObjectsTest,
    testing::Values(
        ObjectCase{"both_kinds_in_order", BlockBuilder(objects()).u32(8).u32(0), {5, 6}},
        ObjectCase{"size_10_adds_nothing", BlockBuilder().u32(10).u32(0xC181).u16(9).u32(8).u32(0), {}},
        ObjectCase{"size_12_adds_its_handle", BlockBuilder().u32(12).u32(0xC181).u32(9), {9}},
        ObjectCase{"nothing_after_the_closing_record", BlockBuilder().u32(8).u32(0).u32(12).u32(0xC181).u32(9), {}},
        // A record reaching past the block still counts when its handle is inside.
        ObjectCase{"overrunning_record_read_to_its_handle", BlockBuilder().u32(400).u32(0xC181).u32(9), {9}},
        ObjectCase{"cut_before_the_handle", BlockBuilder().u32(12).u32(0xC181).u16(9), {}},
        ObjectCase{"size_below_the_header_ends_the_walk", BlockBuilder().u32(4).u32(0xC181).u32(9), {}},
        ObjectCase{"size_zero_ends_the_walk", BlockBuilder().u32(0).u32(0xC181).u32(9), {}},
        ObjectCase{"huge_size_does_not_wrap", BlockBuilder().u32(0xFFFFFFF8).u32(0xC181).u32(3).u32(12).u32(0xC181).u32(4), {3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanonEvents, PropertyValuesAreU16InShortRecordsAndTheLaterWins) {
    BlockBuilder block;
    record(block, 14, 0xC189).u32(0xD108).u16(3);
    record(block, 16, 0xC189).u32(0xD11C).u32(0x12345678);
    record(block, 16, 0xC189).u32(0xD108).u32(1);
    record(block, 13, 0xC189).u32(0xD199).u8(1);  // too short: no value
    block.u32(8).u32(0);
    EXPECT_EQ(CanonPropertyValues(block.bytes()), (std::map<std::uint32_t, std::uint32_t>{{0xD108, 1}, {0xD11C, 0x12345678}}));
    BlockBuilder shortOne;
    record(shortOne, 14, 0xC189).u32(0xD108).u16(3);
    EXPECT_EQ(CanonPropertyValues(shortOne.bytes()), (std::map<std::uint32_t, std::uint32_t>{{0xD108, 3}}));
}

TEST(CanonEvents, ARecordPastTheBlockEndsTheValueWalks) {
    BlockBuilder block;
    record(block, 16, 0xC189).u32(0xD108).u32(3);
    record(block, 40, 0xC189).u32(0xD11C).u32(4);  // claims more than the block holds
    EXPECT_EQ(CanonPropertyValues(block.bytes()), (std::map<std::uint32_t, std::uint32_t>{{0xD108, 3}}));
}

TEST(CanonEvents, AllowedValuesAreBoundByTheRecordNotTheCount) {
    BlockBuilder block;
    record(block, 28, 0xC18A).u32(0xD11C).u32(3).u32(100).u32(4).u32(2);
    record(block, 24, 0xC18A).u32(0xD108).u32(1).u32(1).u32(7);  // not a list: passed over
    block.u32(8).u32(0);
    EXPECT_EQ(CanonAllowedValues(block.bytes()),
              (std::map<std::uint32_t, std::vector<std::uint32_t>>{{0xD11C, {4, 2}}}));
    BlockBuilder later;
    record(later, 24, 0xC18A).u32(0xD11C).u32(3).u32(1).u32(4);
    record(later, 24, 0xC18A).u32(0xD11C).u32(3).u32(1).u32(1);
    EXPECT_EQ(CanonAllowedValues(later.bytes()), (std::map<std::uint32_t, std::vector<std::uint32_t>>{{0xD11C, {1}}}));
}

TEST(CanonEvents, TheLastStatusRecordCounts) {
    BlockBuilder block;
    record(block, 12, 0xC18B).u32(1);
    record(block, 12, 0xC18B).u32(0);
    EXPECT_EQ(CanonStatusRecord(block.bytes()), 0u);
    BlockBuilder cut;
    record(cut, 12, 0xC18B).u32(1);
    record(cut, 12, 0xC18B).u16(0);
    EXPECT_EQ(CanonStatusRecord(cut.bytes()), 1u);
}

struct FieldCase {
    const char* name;
    std::uint32_t row;
    std::uint16_t mask;
    Bytes fields;
    std::vector<std::uint16_t> firstValues;
    std::vector<std::string> hexTexts;
};

class CanonFieldRecordTest : public testing::TestWithParam<FieldCase> {};

TEST_P(CanonFieldRecordTest, ReadsTheButtonStateAndTheFocusReportByTheLayoutRow) {
    const FieldCase& c = GetParam();
    BlockBuilder block;
    record(block, static_cast<std::uint32_t>(16 + c.fields.size()), 0xC1A5).u32(0).u16(c.mask).u16(0);
    for (const std::uint8_t byte : c.fields) block.u8(byte);
    block.u32(8).u32(0);
    const CanonFields fields = CanonFieldRecord(block.bytes(), c.row);
    EXPECT_EQ(fields.firstValues, c.firstValues);
    EXPECT_EQ(fields.hexTexts, c.hexTexts);
}

const Bytes kButtonAndFocus{4, 0, 0, 0, 0, 0, 1, 1};

INSTANTIATE_TEST_SUITE_P(
    Cases, CanonFieldRecordTest,
    testing::Values(
        FieldCase{"row_7_mask_0101", 7, 0x0101, kButtonAndFocus, {4}, {"000000000101"}},
        FieldCase{"row_7_mask_0100_focus_first", 7, 0x0100, Bytes{0, 0, 0, 0, 2, 0}, {}, {"000000000200"}},
        FieldCase{"row_0_reads_nothing", 0, 0x0101, kButtonAndFocus, {}, {}},
        FieldCase{"row_6_has_no_sizes", 6, 0x0101, kButtonAndFocus, {}, {""}},
        // Field 8 is 7 bytes from row 18 on; row 25 reads as row 20.
        FieldCase{"row_25_as_row_20", 25, 0x0100, Bytes{0, 0, 0, 0, 0, 1, 1}, {}, {"00000000000101"}},
        // Fields 1 to 7 (row 7: 6+5+4+4+6+7+4 bytes) come before the focus report.
        FieldCase{"row_7_mask_01ff", 7, 0x01FF, [] {
                      Bytes bytes{7, 0};
                      bytes.resize(2 + 36, 0xEE);
                      bytes.insert(bytes.end(), {0xAB, 0, 0, 0, 1, 1});
                      return bytes;
                  }(), {7}, {"ab0000000101"}},
        FieldCase{"focus_cut_by_the_record", 7, 0x0101, Bytes{4, 0, 1, 2, 3}, {4}, {"010203"}},
        FieldCase{"button_cut_to_one_byte", 7, 0x0001, Bytes{4}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanonEvents, AFieldRecordReachingPastTheBlockIsNotRead) {
    BlockBuilder block;
    record(block, 30, 0xC1A5).u32(0).u16(0x0101).u16(0).u16(4);
    EXPECT_TRUE(CanonFieldRecord(block.bytes(), 7).firstValues.empty());
}

TEST(CanonEvents, EventsArePresentWhenTheFirstRecordIsARealOne) {
    EXPECT_TRUE(CanonEventsPresent(BlockBuilder().u32(12).u32(0xC18B).u32(0).bytes()));
    EXPECT_TRUE(CanonEventsPresent(BlockBuilder().u32(12).u32(0xC18B).bytes()));
    EXPECT_FALSE(CanonEventsPresent(BlockBuilder().u32(4).u32(0xC18B).bytes()));
    EXPECT_FALSE(CanonEventsPresent(Bytes{12, 0, 0, 0, 0x8B, 0xC1}));
}

struct ViewFinderCase {
    const char* name;
    Bytes block;
    std::optional<Bytes> jpeg;
};

class CanonViewFinderJpegTest : public testing::TestWithParam<ViewFinderCase> {};

TEST_P(CanonViewFinderJpegTest, FindsThePictureOfTheImageRecord) {
    EXPECT_EQ(CanonViewFinderJpeg(GetParam().block), GetParam().jpeg);
}

const Bytes kPicture{0xFF, 0xD8, 1, 0xFF, 0xD9};

INSTANTIATE_TEST_SUITE_P(
    Cases, CanonViewFinderJpegTest,
    testing::Values(
        // A picture in an earlier record of another type is not the view finder's.
        ViewFinderCase{"image_record_first", BlockBuilder().u32(13).u32(4).u8(0xFF).u8(0xD8).u8(2).u8(0xFF).u8(0xD9)
                                                 .u32(13).u32(1).u8(0xFF).u8(0xD8).u8(1).u8(0xFF).u8(0xD9),
                       kPicture},
        ViewFinderCase{"types_9_and_11", BlockBuilder().u32(8).u32(0).u32(13).u32(11).u8(0xFF).u8(0xD8).u8(1).u8(0xFF).u8(0xD9),
                       kPicture},
        ViewFinderCase{"anywhere_when_no_record_holds_one", BlockBuilder().u32(200).u32(1).u8(0xFF).u8(0xD8).u8(1).u8(0xFF).u8(0xD9),
                       kPicture},
        ViewFinderCase{"no_jpeg", BlockBuilder().u32(12).u32(1).u32(0), std::nullopt},
        ViewFinderCase{"size_below_8", BlockBuilder().u32(3).u32(1).u8(0xFF).u8(0xD8).u8(1).u8(0xFF).u8(0xD9), kPicture}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tethra
