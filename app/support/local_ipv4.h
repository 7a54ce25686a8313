#pragma once

#include <string>
#include <vector>

// This computer's IPv4 addresses on the networks a camera or a guest's phone can share
// with it: Wi-Fi and Ethernet first, never loopback, link-local, mobile data, tunnels or
// the bridges of containers and virtual machines.
namespace network {

struct InterfaceAddress {
    std::string interfaceName;
    std::string address;  // dotted IPv4 text
};

// The usable addresses of the given interfaces, in their order. First pass: interfaces
// named like Wi-Fi or Ethernet (en*, wl*, eth0, wlan0, swlan0, ap0, bridge0); when none of
// them has a usable address, every interface that is not mobile data, a tunnel or a
// virtual bridge.
std::vector<std::string> localIPv4(const std::vector<InterfaceAddress>& interfaces);

// The same over the system's interface list (getifaddrs); empty when it cannot be read.
std::vector<std::string> localIPv4();

}  // namespace network
