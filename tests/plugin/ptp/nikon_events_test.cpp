/*
 * Checks how new object handles are taken from Nikon event lists and how a live-view prohibit
 * condition becomes text. The event rows build a block in one of two layouts and compare the
 * handles in order, including lists whose counts promise more than the bytes hold. The condition
 * rows set one or two bits and expect a single message, or none.
 */
#include "ptp/nikon_events.h"

#include <gtest/gtest.h>

#include "block_builder.h"

namespace tethra {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ptp::test::BlockBuilder;

struct EventCase {
    const char* name;
    NikonEventForm form;
    Bytes block;
    std::vector<std::uint32_t> handles;
};

class NikonNewObjectsTest : public testing::TestWithParam<EventCase> {};

TEST_P(NikonNewObjectsTest, TakesTheObjectOfEveryObjectAddedEvent) {
    EXPECT_EQ(NikonNewObjects(GetParam().block, GetParam().form), GetParam().handles);
}

constexpr auto kFixed = NikonEventForm::Fixed;
constexpr auto kExtended = NikonEventForm::Extended;

// A fixed event takes six bytes, a code and one 32-bit value. An extended event has a code, a
// parameter count and that many 32-bit values, of which only the first is the handle: parameters 7
// and 9 give just 7. With the count 0xFFFF the first parameter, 4, is still taken, and the step
// over the rest leaves the block and ends the walk.
INSTANTIATE_TEST_SUITE_P(
    Cases, NikonNewObjectsTest,
    testing::Values(
        EventCase{"fixed", kFixed, BlockBuilder().u16(2).u16(0x4002).u32(7).u16(0x400D).u32(0), {7}},
        EventCase{"extended", kExtended,
                  BlockBuilder().u16(3).u16(0x4002).u16(2).u32(7).u32(9).u16(0x400D).u16(0).u16(0x4002).u16(1).u32(8),
                  {7, 8}},
        EventCase{"extended_without_parameters", kExtended, BlockBuilder().u16(1).u16(0x4002).u16(0).u16(0), {}},
        // Parameters past the end read as 0; the walk then needs six bytes for an event.
        EventCase{"extended_parameter_cut", kExtended, BlockBuilder().u16(1).u16(0x4002).u16(1).u16(5), {0}},
        EventCase{"count_bounds_the_walk", kFixed, BlockBuilder().u16(1).u16(0x4002).u32(7).u16(0x4002).u32(8), {7}},
        EventCase{"absurd_count_in_8_bytes", kFixed, BlockBuilder().u16(0xFFFF).u16(0x4002).u32(3), {3}},
        EventCase{"absurd_parameter_count", kExtended, BlockBuilder().u16(2).u16(0x4002).u16(0xFFFF).u32(4).u16(0x4002),
                  {4}},
        EventCase{"too_short", kFixed, Bytes{1}, {}},
        EventCase{"cut_mid_event", kFixed, BlockBuilder().u16(1).u16(0x4002).u16(7), {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ProhibitCase {
    const char* name;
    std::uint32_t condition;
    std::optional<std::string> text;
};

class LiveViewProhibitTextTest : public testing::TestWithParam<ProhibitCase> {};

TEST_P(LiveViewProhibitTextTest, NamesTheFirstReasonInItsOrder) {
    EXPECT_EQ(LiveViewProhibitText(GetParam().condition), GetParam().text);
}

// When two named bits are set, only one reason is given, and the order is not simply that of the
// bit numbers. Without a named bit the whole condition is printed as eight hex digits, so bits 30
// and 3 give 0x40000008. Bit 24 gives no text by itself and also suppresses that fallback, but it
// does not hide a named reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiveViewProhibitTextTest,
    testing::Values(ProhibitCase{"none", 0, std::nullopt},
                    ProhibitCase{"battery_before_sequence", (1u << 2) | (1u << 8), "Live view cannot start: Battery exhausted"},
                    ProhibitCase{"temperature_before_ttl", (1u << 9) | (1u << 17), "Live view cannot start: Temperature too high"},
                    ProhibitCase{"program_mode", 1u << 31, "Live view cannot start: Exposure Program Mode is not P/A/S/M"},
                    ProhibitCase{"card_protected_before_destination", (1u << 14) | (1u << 18),
                                 "Live view cannot start: Card protected"},
                    ProhibitCase{"fully_pressed_last", (1u << 4) | (1u << 12),
                                 "Live view cannot start: Pending unretrieved SDRAM image"},
                    ProhibitCase{"bit_24_alone", 1u << 24, std::nullopt},
                    ProhibitCase{"bit_24_with_a_reason", (1u << 24) | (1u << 5), "Live view cannot start: Minimum aperture warning"},
                    ProhibitCase{"unnamed_bit", 1, "Live view cannot start: code 0x00000001"},
                    ProhibitCase{"unnamed_bits_whole_value", (1u << 30) | 8, "Live view cannot start: code 0x40000008"},
                    ProhibitCase{"bit_24_hides_unnamed_bits", (1u << 24) | 2, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tethra
