#include <cstddef>
#include <cstdint>

#include "ptp/ptp_datasets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ptp::ObjectInfo info = ptp::ParseObjectInfo({data, size});
    if (info.filename.size() > 255) __builtin_trap();
    return 0;
}
