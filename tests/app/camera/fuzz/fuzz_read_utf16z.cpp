// A zero-terminated UTF-16LE text from an offset the first byte chooses.
#include <cstddef>
#include <cstdint>

#include "app/camera/ptp_ip_framing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    ptpip::_readUtf16z(ptpip::ByteView(data + 1, size - 1), data[0]);
    return 0;
}
