// The data of GetObjectInfo as the Wi-Fi tether reads it.
#include <cstddef>
#include <cstdint>

#include "app/camera/ptp_ip_framing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ptpip::readObjectInfo(ptpip::ByteView(data, size), 7);
    return 0;
}
