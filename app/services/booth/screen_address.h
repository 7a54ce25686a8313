#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which network addresses the customer screen serves and offers. Plain functions of address
// texts, safe on any thread.
namespace screen_address {

// 0 for 192.168/16, 1 for 10/8, 2 for 172.16/12, 3 for link-local (169.254/16, fe80::/10),
// 4 for loopback (127/8, ::1); none for any other address or a text that is no address.
// An IPv4-mapped IPv6 address ranks as the IPv4 address it carries.
std::optional<int> _privateRank(std::string_view address);

// Whether a client at `address` may be served: it has a rank.
bool isLocal(std::string_view address);

// The PC's IPv4 addresses in the system's order, as the Wi-Fi tether finds them: without
// loopback, link-local addresses and virtual bridges.
using AddressList = std::function<std::vector<std::string>()>;

// The first private-range address (ranks 0 to 2) of the listing, by rank, equal ranks in the
// listing's order; none when there is none or the listing failed.
std::optional<std::string> lanAddress(const AddressList& list);

}  // namespace screen_address
