/*
 * Checks the search for one property in a Sony property block and the pending-shot count read from
 * it. Helpers write blocks descriptor by descriptor, and since descriptors vary in length, finding
 * one means stepping correctly over those before it. The tests cover that walk, the places where
 * it must stop, and the raw scan that finds the pending-shot descriptor when the walk cannot get
 * there.
 */
#include "ptp/sony_properties.h"

#include <gtest/gtest.h>

#include "block_builder.h"

namespace tethra {
namespace {

using ptp::test::BlockBuilder;

constexpr std::uint16_t kUint8 = 2, kInt16 = 3, kUint16 = 4, kUint32 = 6, kInt64 = 7, kString = 0xFFFF;
constexpr std::uint16_t kPendingShots = 0xD215;

// Writes one value of a data type the way descriptors carry it.
void value(BlockBuilder& block, std::uint16_t type, std::uint32_t v) {
    switch (type) {
        case 1: case 2: block.u8(static_cast<std::uint8_t>(v)); break;
        case 3: case 4: block.u16(static_cast<std::uint16_t>(v)); break;
        case 5: case 6: block.u32(v); break;
        // A 64-bit value goes low half first, with the high half zero.
        case 7: case 8: block.u32(v).u32(0); break;
        case 0xFFFF: block.str(u"1/250"); break;
        default: break;
    }
}

// Flag 0 has no values, 1 is a range of minimum, maximum and step, and 2 is an enumeration.
struct Form {
    std::uint8_t flag = 0;
    std::vector<std::uint32_t> values;
};

void descriptor(BlockBuilder& block, std::uint16_t code, std::uint16_t type, std::uint32_t current, Form form = {}) {
    // After the code and type come two single bytes, then the default and the current value. The
    // default is written as 0, so reading the wrong one of the two gives a visibly different
    // result. A plain 16-bit descriptor takes 11 bytes.
    block.u16(code).u16(type).u8(1).u8(1);
    value(block, type, 0);
    value(block, type, current);
    block.u8(form.flag);
    // Only an enumeration stores how many values follow; a range has three by definition.
    if (form.flag == 2) block.u16(static_cast<std::uint16_t>(form.values.size()));
    for (auto v : form.values) value(block, type, v);
}

BlockBuilder sonyBlock(std::uint32_t count) {
    BlockBuilder block;
    block.u32(count).u32(0);
    return block;
}

TEST(SonyPropertiesTest, FindsTheCurrentValueBehindOtherDescriptors) {
    BlockBuilder block = sonyBlock(5);
    descriptor(block, 0x5007, kUint16, 400, {1, {100, 25600, 100}});           // range
    descriptor(block, 0xD20D, kString, 0, {2, {0, 0, 0}});                     // strings, enumerated
    descriptor(block, 0xD21E, kUint32, 0x00010001, {2, {0x00010001, 0x00020001}});
    descriptor(block, 0x5013, kUint8, 0x11);
    descriptor(block, 0xD211, kInt16, 0xFFFE);

    const SonyProperty drive = FindSonyProperty(block.bytes(), 0x5013);
    EXPECT_TRUE(drive.found);
    EXPECT_EQ(drive.type, kUint8);
    EXPECT_EQ(drive.value, 0x11u);
    EXPECT_EQ(SonyPropertyValue(block.bytes(), 0xD21E), 0x00010001u);
    // A signed 16-bit value comes back as its raw bits without sign extension: -2 is 0xFFFE, not
    // 0xFFFFFFFE.
    EXPECT_EQ(SonyPropertyValue(block.bytes(), 0xD211), 0xFFFEu);
    EXPECT_EQ(SonyPropertyValue(block.bytes(), 0x5007), 400u);
    EXPECT_FALSE(SonyPropertyValue(block.bytes(), 0xD2FF));
}

TEST(SonyPropertiesTest, AWiderTypeIsNotFound) {
    BlockBuilder block = sonyBlock(1);
    descriptor(block, 0xD21F, kInt64, 9);
    // The descriptor is whole and has the wanted code, but its 64-bit value does not fit the
    // 32-bit result.
    EXPECT_FALSE(FindSonyProperty(block.bytes(), 0xD21F).found);
}

TEST(SonyPropertiesTest, ASizelessTypeBeforeTheWantedPropertyEndsTheWalk) {
    BlockBuilder block = sonyBlock(2);
    block.u16(0xD2A0).u16(0x000B).u8(1).u8(1).zeros(6);  // a type the walk cannot pass
    descriptor(block, 0x5013, kUint8, 1);
    EXPECT_FALSE(FindSonyProperty(block.bytes(), 0x5013).found);
}

struct DamagedCase {
    const char* name;
    std::vector<std::uint8_t> block;
};

class SonyDamagedBlockTest : public testing::TestWithParam<DamagedCase> {};

TEST_P(SonyDamagedBlockTest, FindsNothingAndReadsNothingOutside) {
    EXPECT_FALSE(FindSonyProperty(GetParam().block, 0x5013).found);
    EXPECT_FALSE(SonyPendingShots(GetParam().block));
}

// The counts in these blocks cannot be trusted: one claims a million descriptors in 20 bytes,
// another 65535 enumeration values where two bytes remain. The walk has to stop at the end of the
// block, and the raw scan must find nothing either.
INSTANTIATE_TEST_SUITE_P(
    Cases, SonyDamagedBlockTest,
    testing::Values(DamagedCase{"empty", {}},
                    DamagedCase{"count_only", {1, 0, 0}},
                    DamagedCase{"million_descriptors_in_20_bytes", BlockBuilder().u32(1'000'000).zeros(16)},
                    DamagedCase{"descriptor_cut_in_default", BlockBuilder().u32(1).u32(0).u16(0x5013).u16(6).u8(1)},
                    DamagedCase{"enumeration_count_past_the_end",
                                BlockBuilder().u32(2).u32(0).u16(0x5007).u16(kUint16).u8(1).u8(1).u16(0).u16(0).u8(2)
                                    .u16(0xFFFF).u16(1)}),
    [](const auto& info) { return std::string(info.param.name); });

struct PendingCase {
    const char* name;
    std::uint32_t raw;
    std::uint32_t shots;
};

class SonyPendingShotsTest : public testing::TestWithParam<PendingCase> {};

TEST_P(SonyPendingShotsTest, CountsAboveTheBase) {
    BlockBuilder block = sonyBlock(2);
    descriptor(block, 0x5013, kUint8, 1);
    descriptor(block, kPendingShots, kUint16, GetParam().raw);
    EXPECT_EQ(SonyPendingShots(block.bytes()), GetParam().shots);
}

// The base is 0x8000, so 0x8003 means three shots. A raw value of 5 lies below it and must give 0
// rather than wrap around.
INSTANTIATE_TEST_SUITE_P(Cases, SonyPendingShotsTest,
                         testing::Values(PendingCase{"none_waiting", 0x8000, 0}, PendingCase{"below_base", 5, 0},
                                         PendingCase{"three", 0x8003, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SonyPendingShotsTest, RawScanFindsADescriptorTheWalkCannotReach) {
    BlockBuilder block = sonyBlock(2);
    // The type 0x000B has no known size, so the walk ends here and the count below can come only
    // from the scan of the raw bytes.
    block.u16(0xD2A0).u16(0x000B).u8(1).u8(1).zeros(6);
    descriptor(block, kPendingShots, kUint16, 0x8002);
    EXPECT_EQ(SonyPendingShots(block.bytes()), 2u);
}

TEST(SonyPendingShotsTest, WrongTypeAndNoDescriptorGiveNothing) {
    BlockBuilder block = sonyBlock(1);
    // The value would mean two shots, but the descriptor counts only with the 16-bit type, for the
    // raw scan as well as for the walk.
    descriptor(block, kPendingShots, kUint32, 0x8002);
    EXPECT_FALSE(SonyPendingShots(block.bytes()));
}

}  // namespace
}  // namespace tethra
