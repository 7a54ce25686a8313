// The answer to one operation on a link of the standard PTP/IP handshake.
#include "feed_transaction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return feedTransaction<ptpip::StandardTransactionReader>(data, size);
}
