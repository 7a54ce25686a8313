#include "app/services/camera/wifi_tether.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/app/support/file_helpers.h"
#include "app/services/camera/wifi_sockets.h"
#include "app/services/settings/settings_store.h"
#include "ptp/ptp_codes.h"
#include "tests/app/support/print_qstring.h"
#include "wifi_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::WifiRig;

bool hasPartFile(const std::string& folder) {
    if (!fs::exists(folder)) return false;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().ends_with(".part")) return true;
    return false;
}

TEST(WifiTetherTest, TheFujifilmHandshakeSavesEveryShotOnceAndDeletesItOnTheCamera) {
    ipcam::Config config;
    config.objects = {{"DSCF0001.JPG", WifiRig::bytesOf(300000, 1), 0x3801, {}}, {"DCIM/100_FUJI/DSCF0002.RAF", WifiRig::bytesOf(5000, 2), 0x3801, {}}};
    WifiRig rig(config);
    rig.start();
    ASSERT_TRUE(rig.waitUntil([&] { return rig.camera->record().remaining.empty() && rig.shots.size() == 2; }));

    const auto record = rig.camera->record();
    ASSERT_FALSE(record.helloAnswers.empty());
    EXPECT_EQ(record.helloAnswers.front(), "HTTP/1.1 200 OK\r\n");
    EXPECT_EQ(record.handshakes, std::vector<std::string>{"fuji"});
    EXPECT_EQ(rig.tether->status(), WifiTetherStatus::ready);
    EXPECT_EQ(rig.tether->camera(), "X-T5");
    EXPECT_EQ(rig.tether->address(), "127.0.0.1");
    EXPECT_EQ(rig.shots, QStringList({QString::fromStdString(rig.shotsFolder() + "/XT5_20250314_093005.jpg"),
                                      QString::fromStdString(rig.shotsFolder() + "/XT5_20250314_093005.raf")}));
    EXPECT_EQ(testsupport::readBytes(rig.shots[0].toStdString()), std::string(config.objects[0].data.begin(), config.objects[0].data.end()));
    EXPECT_FALSE(hasPartFile(rig.shotsFolder()));
    EXPECT_TRUE(rig.logHas("Connected to X-T5 over Wi-Fi (Fuji PTP)"));
    EXPECT_TRUE(rig.logHas("Camera X-T5 at 127.0.0.1:" + QString::number(rig.camera->ptpPort())));
    EXPECT_EQ(SettingsStore::instance().getStringList("wifi.cameraIps"), QStringList{"127.0.0.1"});

    // Listed again in the next polls: nothing new.
    QTest::qWait(200);
    EXPECT_EQ(rig.shots.size(), 2);
    rig.stop();
    EXPECT_TRUE(rig.camera->waitFor([](const auto& r) { return r.fujiCloseReceived; }));
}

TEST(WifiTetherTest, StandardPtpIpAnswersTheCamerasProbesAndSavesTheShot) {
    ipcam::Config config;
    config.acceptsFuji = false;
    WifiRig rig(config);
    rig.start();
    ASSERT_TRUE(rig.waitUntil([&] { return rig.shots.size() == 1; }));
    EXPECT_TRUE(rig.logHas("Fuji handshake failed: The camera disconnected"));
    EXPECT_TRUE(rig.logHas("Connected to X-T5 over Wi-Fi (PTP/IP)"));
    EXPECT_TRUE(rig.camera->waitFor([](const auto& r) { return r.probeResponses >= 1; }));
    EXPECT_TRUE(rig.camera->waitFor([](const auto& r) { return r.remaining.empty(); }));
}

TEST(WifiTetherTest, ARefusedFujifilmInitGivesTheHintThenStandardPtpIpConnects) {
    ipcam::Config config;
    config.faults.fujiRefusals = -1;
    WifiRig rig(config);
    QList<WifiTetherStatus> statuses;
    QObject::connect(rig.tether.get(), &WifiTether::changed, rig.tether.get(), [&] {
        if (statuses.isEmpty() || statuses.back() != rig.tether->status()) statuses << rig.tether->status();
    });
    rig.start();
    ASSERT_TRUE(rig.waitUntil([&] { return rig.shots.size() == 1; }));
    EXPECT_EQ(rig.camera->record().initAttempts, 7);  // six Fujifilm inits, then PTP/IP
    EXPECT_TRUE(rig.logHas("Fuji handshake failed: refused (reason 0x2019)"));
    EXPECT_EQ(rig.errors.mid(0, 2), QStringList({"If the camera asks, press OK to allow Orvela", "refused (reason 0x2019)"}));
    EXPECT_TRUE(statuses.contains(WifiTetherStatus::failed));
    EXPECT_EQ(statuses.back(), WifiTetherStatus::ready);
}

TEST(WifiTetherTest, StopWhileWaitingForTheHelloFreesItsPortAndTheOldLoopStaysSilent) {
    WifiRig rig;
    rig.camera.reset();  // nobody answers
    rig.start();
    ASSERT_TRUE(rig.waitUntil([&] { return rig.logHas("Announced to"); }));
    rig.stop();
    EXPECT_EQ(rig.tether->status(), WifiTetherStatus::off);
    EXPECT_EQ(rig.tether->error(), std::nullopt);
    const qsizetype lines = rig.tether->log().size();
    QTest::qWait(400);
    EXPECT_EQ(rig.tether->log().size(), lines);
    EXPECT_EQ(rig.tether->status(), WifiTetherStatus::off);
    wifi::HelloListener again("127.0.0.1", rig.helloPort);
}

TEST(WifiTetherTest, StopDuringADownloadLeavesNoPartFileAndNoShot) {
    ipcam::Config config;
    config.objects = {{"DSCF0001.JPG", WifiRig::bytesOf(2000000, 3), 0x3801, {}}};
    config.faults.trickleBytes = 65536;
    config.faults.delayPerPacket = std::chrono::milliseconds(5);
    WifiRig rig(config);
    rig.start();
    ASSERT_TRUE(rig.waitUntil([&] { return hasPartFile(rig.shotsFolder()); }));
    rig.stop();
    EXPECT_EQ(rig.tether->status(), WifiTetherStatus::off);
    // The Fujifilm close is flushed for at most a second; the transfer ends with it.
    EXPECT_TRUE(rig.waitUntil([&] { return !hasPartFile(rig.shotsFolder()); }, 3000));
    QTest::qWait(300);
    EXPECT_TRUE(rig.shots.isEmpty());
    EXPECT_FALSE(hasPartFile(rig.shotsFolder()));
    EXPECT_EQ(rig.tether->status(), WifiTetherStatus::off);
}

TEST(WifiTetherTest, AHelloSentInPiecesIsReadWhole) {
    ipcam::Config config;
    // What comes within the linger after "DSCPORT" still counts.
    config.helloPieces = 16;
    config.helloPause = std::chrono::milliseconds(5);
    WifiRig rig(config);
    rig.start();
    ASSERT_TRUE(rig.waitUntil([&] { return rig.shots.size() == 1; }));
    EXPECT_TRUE(rig.logHas("Camera X-T5 at 127.0.0.1:" + QString::number(rig.camera->ptpPort())));
}

TEST(WifiTetherTest, ASilentHelloGivesTheRemoteAddressAndTheDefaultPortAfterTheWait) {
    WifiRig rig;
    rig.camera->setHello(std::nullopt);
    rig.start();
    ASSERT_TRUE(rig.waitUntil([&] { return rig.logHas("Camera  at 127.0.0.1:55740"); }));
    // The camera reads the answer on its own thread, maybe after the tether has logged.
    ASSERT_TRUE(rig.camera->waitFor([](const auto& r) { return !r.helloAnswers.empty(); }));
    EXPECT_EQ(rig.camera->record().helloAnswers.front(), "HTTP/1.1 200 OK\r\n");
}

TEST(WifiTetherTest, WithoutANetworkTheSearchFailsWithItsTextAndRetries) {
    WifiRig rig;
    rig.options.localAddresses = [] { return std::vector<std::string>{}; };
    rig.tether = std::make_unique<WifiTether>(rig.options);
    rig.start();
    ASSERT_TRUE(rig.waitUntil([&] { return rig.tether->log().size() >= 2; }));
    EXPECT_EQ(rig.tether->status(), WifiTetherStatus::failed);
    EXPECT_EQ(rig.tether->error(), "Not connected to a Wi-Fi network or hotspot");
    EXPECT_EQ(rig.tether->address(), std::nullopt);
    EXPECT_EQ(rig.tether->log().front(), "Connection ended: Not connected to a Wi-Fi network or hotspot");
}

TEST(WifiTetherTest, ATakenHelloPortFailsTheSearchWithTheSystemsText) {
    WifiRig rig;
    wifi::HelloListener taken("127.0.0.1", rig.helloPort);
    rig.start();
    ASSERT_TRUE(rig.waitUntil([&] { return rig.tether->status() == WifiTetherStatus::failed; }));
    EXPECT_EQ(rig.tether->error(), "Address already in use");
}

TEST(WifiTetherTest, TheLogKeepsItsNewest300LinesAndWritesEveryLineToStderr) {
    WifiRig rig;
    wifi::HelloListener taken("127.0.0.1", rig.helloPort);
    // Each pass logs "Waiting for the camera on <address>" and its failure; the pass's
    // number in the address tells the lines apart.
    int passes = 0;
    rig.options.localAddresses = [&passes] {
        ++passes;
        return std::vector<std::string>{"10.0." + std::to_string(passes / 256) + "." + std::to_string(passes % 256)};
    };
    rig.options.retryPause = std::chrono::milliseconds(0);
    rig.tether = std::make_unique<WifiTether>(rig.options);
    testing::internal::CaptureStderr();
    rig.start();
    const bool ran = rig.waitUntil([&] { return passes >= 200; });
    rig.stop();
    const QStringList written = QString::fromStdString(testing::internal::GetCapturedStderr()).split('\n', Qt::SkipEmptyParts);
    ASSERT_TRUE(ran);

    QStringList lines;
    for (const QString& line : written)
        if (line.startsWith("[wifi] ")) lines << line.mid(7);
    ASSERT_GE(lines.size(), 400);
    EXPECT_EQ(lines.front(), "Waiting for the camera on 10.0.0.1");
    const QStringList& log = rig.tether->log();
    ASSERT_EQ(log.size(), WifiTether::kLogLines);
    EXPECT_EQ(log, lines.mid(lines.size() - 300)) << "the newest lines, oldest first";
    EXPECT_FALSE(log.contains("Waiting for the camera on 10.0.0.1"));
}

struct FaultCase {
    const char* name;
    bool fujiAccepted;
    ipcam::Faults faults;
    QString error;      // shown at some point; empty: none expected
    QString logLine;    // logged at some point; empty: none expected
    int shots;          // saved in the end
    int leftOnCamera;   // objects still there in the end
};

class WifiFaultTest : public testing::TestWithParam<FaultCase> {};

ipcam::Faults with(const std::function<void(ipcam::Faults&)>& set) {
    ipcam::Faults faults;
    set(faults);
    return faults;
}

TEST_P(WifiFaultTest, TheTetherReportsTheFaultAndRecovers) {
    const FaultCase& fault = GetParam();
    ipcam::Config config;
    config.acceptsFuji = fault.fujiAccepted;
    config.faults = fault.faults;
    WifiRig rig(config);
    rig.options.ptp.transaction = std::chrono::milliseconds(700);
    rig.tether = std::make_unique<WifiTether>(rig.options);
    QObject::connect(rig.tether.get(), &WifiTether::changed, rig.tether.get(), [&rig] {
        if (rig.tether->error() && (rig.errors.isEmpty() || rig.errors.back() != *rig.tether->error()))
            rig.errors << *rig.tether->error();
    });
    QObject::connect(rig.tether.get(), &WifiTether::shots, rig.tether.get(),
                     [&rig](const QString& path) { rig.shots << path; });
    rig.start();
    if (!fault.error.isEmpty()) {
        EXPECT_TRUE(rig.waitUntil([&] { return rig.errors.contains(fault.error); })) << rig.errors.join(" | ").toStdString();
    }
    if (!fault.logLine.isEmpty()) {
        EXPECT_TRUE(rig.waitUntil([&] { return rig.logHas(fault.logLine); })) << rig.tether->log().join("\n").toStdString();
    }
    EXPECT_TRUE(rig.waitUntil([&] {
        return rig.shots.size() == fault.shots &&
               static_cast<int>(rig.camera->record().remaining.size()) == fault.leftOnCamera;
    })) << rig.tether->log().join("\n").toStdString();
    QTest::qWait(300);
    EXPECT_EQ(rig.shots.size(), fault.shots);
    EXPECT_EQ(static_cast<int>(rig.camera->record().remaining.size()), fault.leftOnCamera);
    EXPECT_FALSE(hasPartFile(rig.shotsFolder()));
}

constexpr std::uint16_t kGetObjectHandles = 0x1007;

INSTANTIATE_TEST_SUITE_P(
    Faults, WifiFaultTest,
    testing::Values(
        FaultCase{"InitFailFourTimesThenAccepted", true, with([](auto& f) { f.fujiRefusals = 4; }), "",
                  "Connected to X-T5 over Wi-Fi (Fuji PTP)", 1, 0},
        FaultCase{"EveryInitRefused", true, with([](auto& f) { f.fujiRefusals = -1; f.refuseStandardInit = true; }),
                  "refused (reason 0x2019)", "PTP/IP handshake failed: refused (reason 0x2019)", 0, 1},
        FaultCase{"EventConnectionRefused", false, with([](auto& f) { f.refuseEventConnection = true; }),
                  "The camera refused the event connection", "", 0, 1},
        FaultCase{"DropMidDownload", true, with([](auto& f) { f.dropAtDataByte = 1000; }), "The camera disconnected",
                  "GetObject DSCF0001.JPG -> short (1000 of 300000 bytes)", 1, 0},
        FaultCase{"DropMidDownloadOverPtpIp", false, with([](auto& f) { f.dropAtDataByte = 1000; }),
                  "The camera disconnected", "GetObject DSCF0001.JPG -> short", 1, 0},
        FaultCase{"DropBeforeTheResponse", true, with([](auto& f) { f.dropBeforeGetObjectResponse = true; }),
                  "The camera disconnected", "", 1, 0},
        FaultCase{"DropBetweenRenameAndDelete", true, with([](auto& f) { f.dropOnDelete = true; }),
                  "The camera disconnected", "Already saved: DSCF0001.JPG", 1, 0},
        FaultCase{"SilencePastTheReadTimeOut", true, with([](auto& f) { f.silentFromOperation = 2; }),
                  "The camera stopped answering", "Connection ended: PTP read", 0, 1},
        FaultCase{"SlowPeerWithinTheTimeOuts", true,
                  with([](auto& f) { f.trickleBytes = 997; f.delayPerPacket = std::chrono::milliseconds(1); }), "",
                  "", 1, 0},
        FaultCase{"LengthThree", true, with([](auto& f) { f.badLengthFor = kGetObjectHandles; f.badLength = 3; }),
                  "Bad packet length 3", "", 1, 0},
        FaultCase{"LengthAbove64MiB", false,
                  with([](auto& f) { f.badLengthFor = kGetObjectHandles; f.badLength = 0x4000001; }),
                  "Bad packet length 67108865", "", 1, 0},
        FaultCase{"ContainerBelowItsHeader", true,
                  with([](auto& f) { f.badLengthFor = kGetObjectHandles; f.badLength = 11; }), "Bad packet length 11",
                  "", 1, 0},
        FaultCase{"ResponseContainerTooLong", true,
                  with([](auto& f) { f.badLengthFor = kGetObjectHandles; f.badLength = 0x4000001; }),
                  "Bad packet length 67108865", "", 1, 0},
        FaultCase{"PacketBelowItsHeader", false,
                  with([](auto& f) { f.badLengthFor = kGetObjectHandles; f.badLength = 7; }), "Bad packet length 7", "",
                  1, 0},
        FaultCase{"ResponseWithoutItsCode", false,
                  with([](auto& f) { f.badLengthFor = kGetObjectHandles; f.badLength = 13; }), "Bad packet length 13",
                  "", 1, 0},
        FaultCase{"UnexpectedType", true, with([](auto& f) { f.wrongTypeFor = kGetObjectHandles; }),
                  "Unexpected PTP packet type 4 for 0x1007", "", 1, 0},
        FaultCase{"SessionAlreadyOpen", true, with([](auto& f) { f.openSessionCode = 0x201E; }), "", "", 1, 0},
        FaultCase{"OpenSessionRefused", true, with([](auto& f) { f.openSessionCode = 0x2002; }),
                  "OpenSession failed (0x2002)", "", 0, 1}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(WifiTetherTest, AnObjectLongerThanItsInfoIsKeptOnTheCameraAndSavedOnce) {
    ipcam::Config config;
    config.objects = {{"DSCF0001.JPG", WifiRig::bytesOf(5000, 4), 0x3801, 1000}};
    WifiRig rig(config);
    rig.start();
    ASSERT_TRUE(rig.waitUntil([&] { return rig.logHas("Size of DSCF0001.JPG differs from the camera's (5000, expected 1000): kept on the camera"); }));
    QTest::qWait(300);
    EXPECT_EQ(rig.shots.size(), 1);
    EXPECT_EQ(rig.camera->record().remaining.size(), 1u);
}

std::size_t operationsOf(const ipcam::PtpIpCamera::Record& record, std::uint16_t code) {
    return static_cast<std::size_t>(std::count_if(record.operations.begin(), record.operations.end(),
                                                  [code](const auto& operation) { return operation.code == code; }));
}

std::vector<std::string> filesBesidesPartFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (!entry.path().filename().string().ends_with(".part")) names.push_back(entry.path().filename().string());
    return names;
}

TEST(WifiTetherTest, ADownloadEndingShortWithOkIsNoShotAndIsAskedForAgainUntilItComesWhole) {
    ipcam::Config config;
    config.objects = {{"DSCF0001.JPG", WifiRig::bytesOf(4'000'000, 5), 0x3801, {}}};
    config.faults.shortObjectAnswers = -1;
    config.faults.shortObjectBytes = 3'000'000;
    WifiRig rig(config);
    rig.start();
    ASSERT_TRUE(rig.waitUntil([&] { return operationsOf(rig.camera->record(), ptp::kGetObject) >= 3; }));
    EXPECT_TRUE(rig.shots.isEmpty());
    EXPECT_TRUE(filesBesidesPartFiles(rig.shotsFolder()).empty());
    EXPECT_EQ(rig.camera->record().remaining.size(), 1u);
    EXPECT_EQ(operationsOf(rig.camera->record(), ptp::kDeleteObject), 0u);
    EXPECT_EQ(rig.tether->log().count("GetObject DSCF0001.JPG -> short (3000000 of 4000000 bytes)"), 1);

    rig.camera->setFaults({});
    ASSERT_TRUE(rig.waitUntil([&] { return rig.shots.size() == 1 && rig.camera->record().remaining.empty(); }));
    const ipcam::Bytes& whole = config.objects[0].data;
    EXPECT_EQ(testsupport::readBytes(rig.shots[0].toStdString()), std::string(whole.begin(), whole.end()));
    EXPECT_EQ(filesBesidesPartFiles(rig.shotsFolder()), std::vector<std::string>{"XT5_20250314_093005.jpg"});
    EXPECT_FALSE(rig.logHas("Connection ended"));
    EXPECT_EQ(rig.tether->status(), WifiTetherStatus::ready);
}

TEST(WifiTetherTest, AStandardCameraThatTakesTheFujifilmInitAndDropsOpenSessionIsReachedOverPtpIpNext) {
    ipcam::Config config;
    config.takesFujiInitAsStandard = true;
    WifiRig rig(config);
    rig.start();
    ASSERT_TRUE(rig.waitUntil([&] { return rig.shots.size() == 1; })) << rig.tether->log().join("\n").toStdString();
    EXPECT_TRUE(rig.logHas("Fuji handshake failed: The camera disconnected"));
    EXPECT_TRUE(rig.logHas("Connected to X-T5 over Wi-Fi (PTP/IP)"));
    const auto record = rig.camera->record();
    EXPECT_EQ(record.initAttempts, 2);  // the Fujifilm init, then PTP/IP's
    EXPECT_EQ(record.handshakes, std::vector<std::string>{"standard"});
}

TEST(WifiTetherTest, TheAnnouncerLogsTheFirstTwoPassesAndEveryTenthWithFailures) {
    WifiRig rig;
    rig.camera.reset();
    SettingsStore::instance().setStringList("wifi.cameraIps", {"127.0.0.x", "10.1.1.5"});
    rig.options.announcePause = std::chrono::milliseconds(5);
    rig.tether = std::make_unique<WifiTether>(rig.options);
    rig.start();
    const QString line = "Announced to 256 addresses, 1 not sent (Not an IPv4 address: 127.0.0.x)";
    ASSERT_TRUE(rig.waitUntil([&] { return rig.tether->log().count(line) == 3; }, 30000)) << rig.tether->log().join("\n").toStdString();
    EXPECT_EQ(rig.tether->log().mid(0, 3),
              QStringList({"Waiting for the camera on 127.0.0.1", line, line}));
}

}  // namespace
