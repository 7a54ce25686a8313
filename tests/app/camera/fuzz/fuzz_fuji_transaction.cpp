// The answer to one operation on a link of the Fujifilm handshake.
#include "feed_transaction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return feedTransaction<ptpip::FujiTransactionReader>(data, size);
}
