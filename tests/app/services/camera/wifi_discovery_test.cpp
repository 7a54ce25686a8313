#include "app/services/camera/wifi_discovery.h"

#include <gtest/gtest.h>

namespace wifi {
namespace {

struct HelloCase {
    const char* name;
    std::string text;
    std::string remote;
    std::string ip;
    std::uint16_t port;
    std::optional<std::string> camera;
};
class HelloTest : public testing::TestWithParam<HelloCase> {};
TEST_P(HelloTest, GivesTheCamerasAddressPortAndName) {
    const CameraAddress camera = cameraOfHello(GetParam().text, GetParam().remote);
    EXPECT_EQ(camera.ip, GetParam().ip);
    EXPECT_EQ(camera.port, GetParam().port);
    EXPECT_EQ(camera.name, GetParam().camera);
}
INSTANTIATE_TEST_SUITE_P(
    Hellos, HelloTest,
    testing::Values(
        HelloCase{"Whole", "NOTIFY * HTTP/1.1\r\nDSC: 192.168.0.5\r\nDSCPORT: 15740\r\nCAMERANAME: X-T5\r\n\r\n",
                  "192.168.0.9", "192.168.0.5", 15740, "X-T5"},
        HelloCase{"NoDscNorPort", "NOTIFY * HTTP/1.1\r\nCAMERANAME: X-S20\r\n\r\n", "10.0.0.3", "10.0.0.3", 55740,
                  "X-S20"},
        HelloCase{"Silent", "", "10.0.0.3", "10.0.0.3", 55740, std::nullopt},
        HelloCase{"PortNotANumber", "DSCPORT: 15740a\r\nDSCPORT2: 1\r\n", "10.0.0.3", "10.0.0.3", 55740, std::nullopt},
        HelloCase{"PortOutOfRange", "DSCPORT: 70000\r\n", "10.0.0.3", "10.0.0.3", 55740, std::nullopt},
        HelloCase{"RepeatedNamesTheLastHolds", "dsc: 1.1.1.1\r\nDsc : 2.2.2.2 \r\nCAMERANAME:A\r\ncameraname:  B  \r\n",
                  "10.0.0.3", "2.2.2.2", 55740, "B"},
        HelloCase{"LinesWithoutCr", "NOTIFY * HTTP/1.1\nDSC:10.1.1.1\nDSCPORT:1234\n", "10.0.0.3", "10.1.1.1", 1234,
                  std::nullopt},
        HelloCase{"ValueHoldsColons", "CAMERANAME: GFX:100\r\n", "10.0.0.3", "10.0.0.3", 55740, "GFX:100"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HelloTest, IsWholeAtAnEmptyLineOrOnceItNamesItsPort) {
    EXPECT_FALSE(helloComplete("NOTIFY * HTTP/1.1\r\nDSC: 1.2.3.4\r\n"));
    EXPECT_TRUE(helloComplete("NOTIFY * HTTP/1.1\r\n\r\n"));
    EXPECT_TRUE(helloComplete("DSCPORT"));
    EXPECT_FALSE(helloComplete("NOTIFY\n\n"));
}

TEST(AnnouncementTest, NamesTheLocalAddressAsHostWithoutAnEmptyLine) {
    EXPECT_EQ(announcement("192.168.1.20"),
              "DISCOVERY * HTTP/1.1\r\nHOST: 192.168.1.20\r\nMX: 5\r\nSERVICE: PCSS/1.0\r\n");
}

TEST(AnnouncementTest, SavedCamerasOnALocalSubnetComeFirstThenTheBroadcastThenEachSweep) {
    const std::vector<std::string> targets = announceTargets({"10.0.0.7", "192.168.1.50", "192.168.4.2", "172.20.10.3"},
                                                             {"192.168.1.20", "172.20.10.1"}, "255.255.255.255");
    ASSERT_EQ(targets.size(), 2u + 1u + 2u * 255u);
    EXPECT_EQ(std::vector<std::string>(targets.begin(), targets.begin() + 4),
              (std::vector<std::string>{"192.168.1.50", "172.20.10.3", "255.255.255.255", "192.168.1.1"}));
    EXPECT_EQ(targets[3 + 254], "192.168.1.255");
    EXPECT_EQ(targets[3 + 255], "172.20.10.1");
    EXPECT_EQ(targets.back(), "172.20.10.255");
    EXPECT_TRUE(isBroadcastTarget("192.168.1.255"));
    EXPECT_FALSE(isBroadcastTarget("255.255.255.254"));
    EXPECT_TRUE(sameSubnet("10.0.0.1", "10.0.0.254"));
    EXPECT_FALSE(sameSubnet("10.0.1.1", "10.0.0.1"));
}

TEST(RememberCameraTest, FiveCamerasLeaveTheFourNewestFirstWithoutRepeats) {
    std::vector<std::string> remembered;
    for (const char* ip : {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.2", "10.0.0.4", "10.0.0.5"})
        remembered = rememberCamera(ip, remembered);
    EXPECT_EQ(remembered, (std::vector<std::string>{"10.0.0.5", "10.0.0.4", "10.0.0.2", "10.0.0.3"}));
}

struct NameCase {
    std::optional<std::string> camera;
    std::string fileName;
    std::string name;
};
class ShotNameTest : public testing::TestWithParam<NameCase> {};
TEST_P(ShotNameTest, CameraLettersAndDigitsStampAndLowerCaseExtension) {
    EXPECT_EQ(shotName(GetParam().camera, "20250314_093005", GetParam().fileName), GetParam().name);
}
INSTANTIATE_TEST_SUITE_P(Names, ShotNameTest,
                         testing::Values(NameCase{"X-T5", "DSCF0001.JPG", "XT5_20250314_093005.jpg"},
                                         NameCase{std::nullopt, "DSCF0001.RAF", "FUJI_20250314_093005.raf"},
                                         NameCase{"Fujifilm X100VI ✓", "a.b.HEIF", "FujifilmX100VI_20250314_093005.heif"},
                                         NameCase{"X-H2", "NOEXTENSION", "XH2_20250314_093005"}));

}  // namespace
}  // namespace wifi
