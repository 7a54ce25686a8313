#include "ptp/ptp_datasets.h"

#include <gtest/gtest.h>

#include "block_builder.h"

namespace ptp {
namespace {

using test::BlockBuilder;

BlockBuilder deviceInfoUpToArrays() {
    BlockBuilder block;
    block.u16(100).u32(0x0E).u16(100).str(u"fujifilm.co.jp: 1.0;").u16(0);
    return block;
}

TEST(DeviceInfoTest, ReadsTheStandardDataset) {
    BlockBuilder block = deviceInfoUpToArrays();
    block.u16Array({0x1001, 0x1009, 0x1001, 0x900C})
        .u16Array({0x4002, 0xC001})
        .u16Array({0x5001, 0xD212})
        .u16Array({0x3801})
        .u16Array({0x3801, 0xB103})
        .str(u"FUJIFILM")
        .str(u"X-T4")
        .str(u"1.10")
        .str(u"12345");
    const DeviceInfo info = ParseDeviceInfo(block.bytes());
    EXPECT_EQ(info.vendorExtensionId, 0x0Eu);
    EXPECT_EQ(info.vendorExtensionDesc, u"fujifilm.co.jp: 1.0;");
    EXPECT_EQ(info.operations, (std::set<std::uint16_t>{0x1001, 0x1009, 0x900C}));
    EXPECT_EQ(info.events, (std::set<std::uint16_t>{0x4002, 0xC001}));
    EXPECT_EQ(info.properties, (std::set<std::uint16_t>{0x5001, 0xD212}));
    EXPECT_EQ(info.manufacturer, u"FUJIFILM");
    EXPECT_EQ(info.model, u"X-T4");
}

TEST(DeviceInfoTest, EmptyBlockGivesAnEmptyDataset) {
    const DeviceInfo info = ParseDeviceInfo({});
    EXPECT_EQ(info.vendorExtensionId, 0u);
    EXPECT_TRUE(info.vendorExtensionDesc.empty());
    EXPECT_TRUE(info.operations.empty());
    EXPECT_TRUE(info.events.empty());
    EXPECT_TRUE(info.properties.empty());
    EXPECT_TRUE(info.manufacturer.empty());
    EXPECT_TRUE(info.model.empty());
}

TEST(DeviceInfoTest, DamagedCountsAndCutStringsStayBounded) {
    // Operations claim a million codes in a block that ends with a cut manufacturer.
    BlockBuilder block = deviceInfoUpToArrays();
    block.u32(1'000'000).u16(0x1001).u16(0x1002);
    const DeviceInfo huge = ParseDeviceInfo(block.bytes());
    EXPECT_EQ(huge.operations, (std::set<std::uint16_t>{0x0000, 0x1001, 0x1002}));
    EXPECT_TRUE(huge.events.empty());
    EXPECT_TRUE(huge.manufacturer.empty());

    BlockBuilder cut = deviceInfoUpToArrays();
    cut.u16Array({}).u16Array({}).u16Array({}).u16Array({}).u16Array({}).u8(6).u16('C').u16('a').u8('n');
    const DeviceInfo info = ParseDeviceInfo(cut.bytes());
    EXPECT_EQ(info.manufacturer, u"Ca");
    EXPECT_TRUE(info.model.empty());
}

struct DisplayNameCase {
    std::u16string manufacturer;
    std::u16string model;
    std::string name;
};

class DisplayNameTest : public testing::TestWithParam<DisplayNameCase> {};

TEST_P(DisplayNameTest, JoinsWhatThereIs) {
    DeviceInfo info;
    info.manufacturer = GetParam().manufacturer;
    info.model = GetParam().model;
    EXPECT_EQ(DisplayName(info), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayNameTest,
                         testing::Values(DisplayNameCase{u"Canon", u"Canon EOS R6", "Canon Canon EOS R6"},
                                         DisplayNameCase{u"", u"ILCE-7M3", "ILCE-7M3"},
                                         DisplayNameCase{u"Nikon", u"", "Nikon"},
                                         DisplayNameCase{u"", u"", "Camera"},
                                         DisplayNameCase{u"M\u00e1y \u1ea3nh", u"X", "M\u00e1y \u1ea3nh X"}));

BlockBuilder objectInfoUpToFilename(std::uint16_t format, std::uint32_t size) {
    BlockBuilder block;
    block.u32(0x00010001).u16(format).u16(0).u32(size).zeros(40);
    return block;
}

TEST(ObjectInfoTest, ReadsFormatSizeAndFileName) {
    BlockBuilder block = objectInfoUpToFilename(0x3801, 7'340'032);
    block.str(u"DSCF0042.JPG").str(u"20240101T120000").str(u"").str(u"");
    const ObjectInfo info = ParseObjectInfo(block.bytes());
    EXPECT_EQ(info.format, 0x3801);
    EXPECT_EQ(info.compressedSize, 7'340'032u);
    EXPECT_EQ(info.filename, u"DSCF0042.JPG");
}

TEST(ObjectInfoTest, ShortBlocksGiveWhatTheyHold) {
    const ObjectInfo empty = ParseObjectInfo({});
    EXPECT_EQ(empty.format, 0);
    EXPECT_EQ(empty.compressedSize, 0u);
    EXPECT_TRUE(empty.filename.empty());

    // Ends exactly where the file name would start.
    const ObjectInfo nameless = ParseObjectInfo(objectInfoUpToFilename(0xB103, 12).bytes());
    EXPECT_EQ(nameless.format, 0xB103);
    EXPECT_TRUE(nameless.filename.empty());

    BlockBuilder cut = objectInfoUpToFilename(0x3801, 1);
    cut.u8(13).u16('I').u16('M');
    EXPECT_EQ(ParseObjectInfo(cut.bytes()).filename, u"IM");
}

}  // namespace
}  // namespace ptp
