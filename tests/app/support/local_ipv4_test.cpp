#include "app/support/local_ipv4.h"

#include <gtest/gtest.h>

namespace network {
namespace {

struct InterfaceCase {
    const char* name;
    std::vector<InterfaceAddress> interfaces;
    std::vector<std::string> expected;
};

class LocalIPv4Test : public testing::TestWithParam<InterfaceCase> {};

TEST_P(LocalIPv4Test, PicksTheNetworksACameraCanShare) {
    EXPECT_EQ(localIPv4(GetParam().interfaces), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Interfaces, LocalIPv4Test,
    testing::Values(
        InterfaceCase{"LinuxEthernetAndWifiInInterfaceOrder",
                      {{"lo", "127.0.0.1"}, {"enp3s0", "192.168.1.20"}, {"docker0", "172.17.0.1"},
                       {"wlp2s0", "10.0.0.7"}},
                      {"192.168.1.20", "10.0.0.7"}},
        InterfaceCase{"ClassicAndHotspotNames",
                      {{"eth0", "192.168.0.2"}, {"wlan0", "192.168.43.1"}, {"ap0", "192.168.44.1"},
                       {"swlan0", "192.168.45.1"}, {"bridge0", "192.168.46.1"}},
                      {"192.168.0.2", "192.168.43.1", "192.168.44.1", "192.168.45.1", "192.168.46.1"}},
        InterfaceCase{"LoopbackAndLinkLocalNeverCount",
                      {{"enp3s0", "169.254.10.3"}, {"wlo1", "127.0.0.2"}, {"eno1", "192.168.1.9"}},
                      {"192.168.1.9"}},
        InterfaceCase{"OtherNamesOnlyWhenNoWifiOrEthernetHasAnAddress",
                      {{"enp3s0", "169.254.1.1"}, {"lan0", "192.168.8.4"}},
                      {"192.168.8.4"}},
        InterfaceCase{"ApOrEthWithoutANumberIsNoWifiName",
                      {{"apple", "192.168.8.4"}, {"ethx", "192.168.9.4"}},
                      {"192.168.8.4", "192.168.9.4"}},
        InterfaceCase{"BridgesTunnelsAndMobileDataNeverCount",
                      {{"docker0", "172.17.0.1"}, {"virbr0", "192.168.122.1"}, {"br-1a2b3c", "172.18.0.1"},
                       {"veth12ab", "172.19.0.1"}, {"wg0", "10.8.0.2"}, {"tailscale0", "100.64.0.3"},
                       {"zt7nnig26", "10.147.17.4"}, {"vboxnet0", "192.168.56.1"}, {"vmnet8", "192.168.57.1"},
                       {"lxcbr0", "10.0.3.1"}, {"podman0", "10.88.0.1"}, {"tun0", "10.9.0.2"},
                       {"ppp0", "10.64.0.9"}, {"rmnet0", "10.65.0.9"}, {"pdp_ip0", "10.66.0.9"},
                       {"ccmni0", "10.67.0.9"}, {"utun3", "10.68.0.9"}, {"ipsec0", "10.69.0.9"}},
                      {}},
        InterfaceCase{"WirelessNamedInterfacesWinOverBridges",
                      {{"docker0", "172.17.0.1"}, {"wlx00c0ca", "192.168.4.5"}},
                      {"192.168.4.5"}},
        InterfaceCase{"MalformedAddressesAreSkipped", {{"enp3s0", "not an address"}}, {}}),
    [](const testing::TestParamInfo<InterfaceCase>& info) { return std::string(info.param.name); });

TEST(LocalIPv4SystemTest, TheSystemsListHoldsNoLoopback) {
    for (const std::string& address : localIPv4()) EXPECT_FALSE(address.starts_with("127.")) << address;
}

}  // namespace
}  // namespace network
