#include <gtest/gtest.h>

#include <stdexcept>

#include "app/services/booth/screen_address.h"

namespace {

using screen_address::_privateRank;

TEST(ScreenAddress, EachAddressHasTheRankOfItsRange) {
    const std::vector<std::pair<std::string, std::optional<int>>> rows = {
        {"192.168.1.20", 0}, {"192.168.255.255", 0}, {"10.0.0.1", 1},      {"10.255.1.2", 1},
        {"172.16.0.1", 2},   {"172.31.255.1", 2},    {"172.15.0.1", {}},   {"172.32.0.1", {}},
        {"169.254.3.4", 3},  {"fe80::1", 3},         {"fe80::1%eth0", 3},  {"febf::1", 3},
        {"127.0.0.1", 4},    {"127.8.9.10", 4},      {"::1", 4},           {"::ffff:192.168.1.20", 0},
        {"::ffff:8.8.8.8", {}}, {"8.8.8.8", {}},     {"192.169.1.1", {}},  {"11.0.0.1", {}},
        {"2001:db8::1", {}}, {"fec0::1", {}},        {"", {}},             {"localhost", {}},
        {"192.168.1", {}},   {"192.168.1.20 ", {}},
    };
    for (const auto& [address, rank] : rows) {
        EXPECT_EQ(_privateRank(address), rank) << address;
        EXPECT_EQ(screen_address::isLocal(address), rank.has_value()) << address;
    }
}

TEST(ScreenAddress, TheLanAddressIsTheFirstOfTheBestPrivateRange) {
    using List = std::vector<std::string>;
    const std::vector<std::pair<List, std::optional<std::string>>> rows = {
        {{"172.20.0.2", "10.1.1.1", "192.168.0.9", "192.168.0.3"}, "192.168.0.9"},
        {{"8.8.8.8", "172.20.0.2", "10.1.1.1"}, "10.1.1.1"},
        {{"172.20.0.2", "172.16.5.5"}, "172.20.0.2"},
        {{"169.254.1.1", "127.0.0.1", "8.8.8.8"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& [addresses, expected] : rows)
        EXPECT_EQ(screen_address::lanAddress([&] { return addresses; }), expected);
    EXPECT_EQ(screen_address::lanAddress([]() -> List { throw std::runtime_error("no listing"); }), std::nullopt);
}

}  // namespace
