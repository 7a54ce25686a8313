#include "app/support/local_ipv4.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace network {
namespace {

bool startsWithDigitAfter(std::string_view name, std::string_view prefix) {
    return name.starts_with(prefix) && name.size() > prefix.size() &&
           std::isdigit(static_cast<unsigned char>(name[prefix.size()]));
}

// Wi-Fi and Ethernet by their Linux names (enp3s0, eno1, wlp2s0, wlx...) and by the
// classic and phone-hotspot names.
bool isWifiOrEthernet(std::string_view name) {
    if (name.starts_with("en") || name.starts_with("wl")) return true;
    constexpr std::array prefixes{std::string_view("swlan"), std::string_view("ap"), std::string_view("bridge"),
                                  std::string_view("eth")};
    return std::ranges::any_of(prefixes, [name](std::string_view prefix) { return startsWithDigitAfter(name, prefix); });
}

// Mobile data and tunnels reach no camera; container and virtual-machine bridges would
// make the address sweep cover networks that exist only inside this computer.
bool isExcluded(std::string_view name) {
    constexpr std::array prefixes{
        std::string_view("pdp_ip"), std::string_view("rmnet"),   std::string_view("ccmni"),
        std::string_view("utun"),   std::string_view("ipsec"),   std::string_view("tun"),
        std::string_view("ppp"),    std::string_view("docker"),  std::string_view("virbr"),
        std::string_view("br-"),    std::string_view("veth"),    std::string_view("wg"),
        std::string_view("tailscale"), std::string_view("zt"),   std::string_view("vboxnet"),
        std::string_view("vmnet"),  std::string_view("lxcbr"),   std::string_view("podman")};
    return std::ranges::any_of(prefixes, [name](std::string_view prefix) { return name.starts_with(prefix); });
}

// Neither loopback (127/8) nor link-local (169.254/16), and a well-formed address.
bool isUsable(const std::string& address) {
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) return false;
    const std::uint32_t value = ntohl(parsed.s_addr);
    return (value >> 24) != 127 && (value >> 16) != 0xA9FE;
}

template <class Keep>
std::vector<std::string> usableOf(const std::vector<InterfaceAddress>& interfaces, Keep keep) {
    std::vector<std::string> addresses;
    for (const InterfaceAddress& entry : interfaces)
        if (keep(entry.interfaceName) && isUsable(entry.address)) addresses.push_back(entry.address);
    return addresses;
}

}  // namespace

std::vector<std::string> localIPv4(const std::vector<InterfaceAddress>& interfaces) {
    std::vector<std::string> preferred = usableOf(interfaces, isWifiOrEthernet);
    if (!preferred.empty()) return preferred;
    return usableOf(interfaces, [](std::string_view name) { return !isExcluded(name); });
}

std::vector<std::string> localIPv4() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::vector<InterfaceAddress> interfaces;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        std::array<char, INET_ADDRSTRLEN> text{};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text.data(), text.size()) == nullptr) continue;
        interfaces.push_back({entry->ifa_name, text.data()});
    }
    freeifaddrs(list);
    return localIPv4(interfaces);
}

}  // namespace network
