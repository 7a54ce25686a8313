#pragma once

// The answer to one operation, fed to a transaction reader in pieces of a size the first byte
// chooses, into a sink or gathered as its second byte says.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "app/camera/ptp_ip_errors.h"
#include "app/camera/ptp_ip_framing.h"

template <class TransactionReader>
int feedTransaction(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t piece = data[0] % 32 + 1;
    ptpip::ByteSink sink;
    std::size_t sunk = 0;
    if (data[1] & 1) sink = [&sunk](ptpip::ByteView bytes) { sunk += bytes.size(); };
    TransactionReader reader(0x1009, sink);
    ptpip::ByteView rest(data + 2, size - 2);
    try {
        while (!rest.empty() && !reader.done()) {
            const std::size_t take = std::min({piece, rest.size(), reader.wanted()});
            reader.feed(rest.first(take));
            rest = rest.subspan(take);
        }
    } catch (const ptpip::SocketError&) {
    }
    return 0;
}
