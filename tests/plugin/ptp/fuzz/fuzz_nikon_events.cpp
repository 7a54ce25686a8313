#include <cstddef>
#include <cstdint>

#include "ptp/nikon_events.h"
#include "ptp/ptp_reader.h"

// The first byte chooses the form, the rest is the event list; its first four bytes are
// also read as a prohibit condition.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const ptp::ByteView block(data + 1, size - 1);
    const auto form = data[0] & 1 ? tethra::NikonEventForm::Extended : tethra::NikonEventForm::Fixed;
    if (tethra::NikonNewObjects(block, form).size() > block.size() / 6) __builtin_trap();
    tethra::LiveViewProhibitText(ptp::U32At(block, 0));
    return 0;
}
