#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/services/output/slot_frame.h"

// A slot-frame record that reads is written again as one that reads the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return 0;
    try {
        const SlotFrame frame = SlotFrame::fromJson(json);
        const nlohmann::ordered_json written = frame.toJson();
        const SlotFrame again = SlotFrame::fromJson(nlohmann::json::parse(written.dump()));
        if (again.toJson() != written) __builtin_trap();
    } catch (const std::runtime_error&) {
        // A record of the wrong kinds is refused; the index skips it.
    }
    return 0;
}
