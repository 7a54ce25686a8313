// The replies to both handshakes' init packets and to the event connection's.
#include <cstddef>
#include <cstdint>

#include "app/camera/ptp_ip_framing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ptpip::ByteView reply(data, size);
    ptpip::readFujiInitReply(reply);
    ptpip::readInitCommandReply(reply);
    ptpip::isInitEventAck(reply);
    return 0;
}
