#include <cstddef>
#include <cstdint>

#include "ptp/ptp_datasets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ptp::DeviceInfo info = ptp::ParseDeviceInfo({data, size});
    // Every code takes two bytes of the block: the sets can never outgrow it.
    if (info.operations.size() + info.events.size() + info.properties.size() > size / 2 + 3) __builtin_trap();
    ptp::DisplayName(info);
    return 0;
}
