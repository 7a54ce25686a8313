/*
 * Checks the two JPEG lookups against small hand-made byte blocks. One suite searches a given
 * range for the first picture that has both markers, the other starts from the offset stored at
 * the head of a live-view object. Each table row holds an input and the exact bytes expected, or
 * nullopt when no whole picture can be had.
 */
#include "ptp/jpeg_finder.h"

#include <gtest/gtest.h>

#include <vector>

namespace tethra {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct FindCase {
    const char* name;
    Bytes block;
    std::size_t from;
    std::size_t to;
    std::optional<Bytes> jpeg;
};

class FindJpegTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindJpegTest, GivesTheFirstWholePictureInTheRange) {
    EXPECT_EQ(FindJpeg(GetParam().block, GetParam().from, GetParam().to), GetParam().jpeg);
}

// The pictures lie at indexes 2 to 6 and 8 to 12. Starting at 3 skips the first 0xFF and so finds
// the second picture.
const Bytes kWrapped{0, 1, 0xFF, 0xD8, 7, 0xFF, 0xD9, 2, 0xFF, 0xD8, 8, 0xFF, 0xD9};

// The end of the range is exclusive: the first picture's 0xD9 is at index 6, so a limit of 6 cuts
// it off and 7 just includes it. A limit of 100 on 13 bytes must be held to the block.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindJpegTest,
    testing::Values(FindCase{"wrapped", kWrapped, 0, 100, Bytes{0xFF, 0xD8, 7, 0xFF, 0xD9}},
                    FindCase{"from_past_the_first", kWrapped, 3, 100, Bytes{0xFF, 0xD8, 8, 0xFF, 0xD9}},
                    FindCase{"no_end_marker", Bytes{0xFF, 0xD8, 1, 2}, 0, 4, std::nullopt},
                    FindCase{"early_end_marker_ignored", Bytes{0xFF, 0xD9, 0xFF, 0xD8, 5, 0xFF, 0xD9}, 0, 7,
                             Bytes{0xFF, 0xD8, 5, 0xFF, 0xD9}},
                    FindCase{"end_marker_past_the_range", kWrapped, 0, 6, std::nullopt},
                    FindCase{"end_marker_ends_the_range", kWrapped, 0, 7, Bytes{0xFF, 0xD8, 7, 0xFF, 0xD9}},
                    FindCase{"markers_share_no_byte", Bytes{0xFF, 0xD8, 0xD9}, 0, 3, std::nullopt},
                    FindCase{"start_past_the_block", kWrapped, 50, 100, std::nullopt},
                    FindCase{"empty", Bytes{}, 0, 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct SonyCase {
    const char* name;
    Bytes data;
    std::optional<Bytes> jpeg;
};

class SonyLiveViewJpegTest : public testing::TestWithParam<SonyCase> {};

TEST_P(SonyLiveViewJpegTest, TakesThePictureAtItsOffsetOrSearchesTheWholeObject) {
    EXPECT_EQ(SonyLiveViewJpeg(GetParam().data), GetParam().jpeg);
}

// A decoy picture at 4, the announced one at 11.
Bytes withOffset(std::uint32_t offset) {
    // The offset is little-endian and only its low 16 bits are written: 1000 becomes 0xE8, 0x03,
    // 0, 0.
    return Bytes{static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8), 0, 0,
                 0xFF, 0xD8, 9, 0xFF, 0xD9, 0, 0,
                 0xFF, 0xD8, 7, 0xFF, 0xD9};
}
const Bytes kAnnounced{0xFF, 0xD8, 7, 0xFF, 0xD9};
const Bytes kDecoy{0xFF, 0xD8, 9, 0xFF, 0xD9};

// Offset 12 lands on the 0xD8 of the announced picture, not on its 0xFF, so the search of the
// whole object returns the decoy first. In the last-byte row offset 5 is inside six bytes, but the
// second marker byte would lie beyond them.
INSTANTIATE_TEST_SUITE_P(
    Cases, SonyLiveViewJpegTest,
    testing::Values(SonyCase{"offset_inside", withOffset(11), kAnnounced},
                    SonyCase{"offset_not_at_a_start_marker", withOffset(12), kDecoy},
                    SonyCase{"offset_past_the_data", withOffset(1000), kDecoy},
                    SonyCase{"offset_at_the_last_byte", Bytes{5, 0, 0, 0, 0, 0xFF}, std::nullopt},
                    SonyCase{"fewer_than_five_bytes", Bytes{0xFF, 0xD8, 0xFF, 0xD9}, Bytes{0xFF, 0xD8, 0xFF, 0xD9}},
                    SonyCase{"end_marker_before_the_start",
                             Bytes{8, 0, 0, 0, 0xFF, 0xD9, 0, 0, 0xFF, 0xD8, 5, 0xFF, 0xD9},
                             Bytes{0xFF, 0xD8, 5, 0xFF, 0xD9}},
                    SonyCase{"no_end_marker_after_the_start",
                             Bytes{4, 0, 0, 0, 0xFF, 0xD8, 0, 0, 0}, std::nullopt},
                    SonyCase{"empty", Bytes{}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tethra
