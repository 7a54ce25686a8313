// The length prefix, type and hex dump of one PTP/IP packet.
#include <cstddef>
#include <cstdint>

#include "app/camera/ptp_ip_errors.h"
#include "app/camera/ptp_ip_framing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ptpip::ByteView bytes(data, size);
    try {
        ptpip::packetLength(bytes);
    } catch (const ptpip::SocketError&) {
    }
    ptpip::packetType(bytes);
    ptpip::_hex(bytes);
    return 0;
}
