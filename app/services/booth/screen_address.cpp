#include "app/services/booth/screen_address.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>

namespace screen_address {

namespace {

std::optional<int> rankOfIPv4(const unsigned char (&octet)[4]) {
    if (octet[0] == 192 && octet[1] == 168) return 0;
    if (octet[0] == 10) return 1;
    if (octet[0] == 172 && octet[1] >= 16 && octet[1] <= 31) return 2;
    if (octet[0] == 169 && octet[1] == 254) return 3;
    if (octet[0] == 127) return 4;
    return std::nullopt;
}

}  // namespace

std::optional<int> _privateRank(std::string_view address) {
    // A zone ("fe80::1%eth0") says which interface, not which address.
    const std::string text(address.substr(0, address.find('%')));
    unsigned char bytes[16];
    if (inet_pton(AF_INET, text.c_str(), bytes) == 1) {
        const unsigned char octet[4] = {bytes[0], bytes[1], bytes[2], bytes[3]};
        return rankOfIPv4(octet);
    }
    if (inet_pton(AF_INET6, text.c_str(), bytes) != 1) return std::nullopt;
    static constexpr unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static constexpr unsigned char mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(bytes, loopback, 16) == 0) return 4;
    if (bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80) return 3;
    if (std::memcmp(bytes, mappedPrefix, 12) == 0) {
        const unsigned char octet[4] = {bytes[12], bytes[13], bytes[14], bytes[15]};
        return rankOfIPv4(octet);
    }
    return std::nullopt;
}

bool isLocal(std::string_view address) { return _privateRank(address).has_value(); }

std::optional<std::string> lanAddress(const AddressList& list) {
    std::vector<std::string> addresses;
    try {
        addresses = list();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    std::vector<std::pair<int, std::string>> offered;
    for (std::string& address : addresses)
        if (const std::optional<int> rank = _privateRank(address); rank && *rank <= 2)
            offered.emplace_back(*rank, std::move(address));
    std::stable_sort(offered.begin(), offered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (offered.empty()) return std::nullopt;
    return offered.front().second;
}

}  // namespace screen_address
