// The data of GetObjectHandles.
#include <cstddef>
#include <cstdint>

#include "app/camera/ptp_ip_framing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ptpip::readObjectHandles(ptpip::ByteView(data, size));
    return 0;
}
