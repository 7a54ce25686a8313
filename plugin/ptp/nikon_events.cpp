#include "ptp/nikon_events.h"

#include <array>

#include "platform/text.h"
#include "ptp/ptp_codes.h"

namespace tethra {
namespace {

constexpr std::size_t kSmallestEvent = 6;

struct ProhibitReason {
    int bit;
    const char* text;
};

// In the order they are told apart: the first that applies is the reason given.
constexpr std::array<ProhibitReason, 15> kProhibitReasons{{
    {8, "Battery exhausted"},
    {17, "Temperature too high"},
    {9, "TTL error"},
    {22, "In Mirror-up operation"},
    {5, "Minimum aperture warning"},
    {15, "Processing of shooting operation"},
    {2, "Sequence error"},
    {31, "Exposure Program Mode is not P/A/S/M"},
    {21, "Bulb warning"},
    {20, "Card unformatted"},
    {19, "Card error"},
    {18, "Card protected"},
    {14, "Recording destination card, but no card or card protected"},
    {12, "Pending unretrieved SDRAM image"},
    {4, "Fully pressed button"},
}};
// Set alone, it forbids nothing the camera names.
constexpr int kNoReasonBit = 24;

}  // namespace

std::vector<std::uint32_t> NikonNewObjects(ptp::ByteView block, NikonEventForm form) {
    std::vector<std::uint32_t> handles;
    if (block.size() < 2) return handles;
    ptp::PtpReader reader(block);
    const std::uint16_t count = reader.ReadU16();
    for (std::uint16_t i = 0; i < count && reader.remaining() >= kSmallestEvent; ++i) {
        const std::uint16_t code = reader.ReadU16();
        std::optional<std::uint32_t> first;
        if (form == NikonEventForm::Fixed) {
            first = reader.ReadU32();
        } else {
            // Parameters past the end read as 0.
            const std::uint16_t parameters = reader.ReadU16();
            if (parameters > 0) first = reader.ReadU32();
            if (parameters > 1) reader.Skip(4 * std::size_t{parameters - 1u});
        }
        if (code == ptp::kEventObjectAdded && first) handles.push_back(*first);
    }
    return handles;
}

std::optional<std::string> LiveViewProhibitText(std::uint32_t condition) {
    if (condition == 0) return std::nullopt;
    const std::string prefix = "Live view cannot start: ";
    for (const auto& [bit, text] : kProhibitReasons)
        if (condition & (1u << bit)) return prefix + text;
    if (condition & (1u << kNoReasonBit)) return std::nullopt;
    return prefix + "code " + platform::HexText(condition, 8);
}

}  // namespace tethra
