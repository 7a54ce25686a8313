#include "device/usb_device.h"

#include "device/event_assembler.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "ptp/ptp_codes.h"
#include "ptp/ptp_datasets.h"
#include "ptp/ptp_session.h"
#include "sim_bus.h"
#include "manual_clock.h"
#include "sim_clock.h"

namespace tethra {
namespace {

using simcam::SimBus;
using simcam::SimCamera;
using simcam::SimDevice;
using simcam::SimPersonality;
using simcam::SimReply;
using simcam::SimRequest;

class UsbDeviceTest : public ::testing::Test {
protected:
    CameraInfo plugCamera(SimDevice device) {
        CameraInfo info;
        info.id = device.entry.id;
        bus_.plug(std::move(device));
        return info;
    }
    CameraInfo plugCamera() { return plugCamera(SimDevice::Camera(camera_, 1)); }

    // Events as the handler saw them, in order.
    std::vector<UsbDevice::Event> events() {
        std::lock_guard lock(eventsMutex_);
        return events_;
    }
    void subscribe() {
        device_.SubscribeEvents([this](const UsbDevice::Event& event) {
            std::lock_guard lock(eventsMutex_);
            events_.push_back(event);
        });
    }

    simcam::SimClock clock_;
    std::shared_ptr<SimCamera> camera_ = std::make_shared<SimCamera>(SimPersonality::Sony(), clock_);
    SimBus bus_;
    std::vector<std::string> log_;
    UsbDevice device_{bus_, clock_, [this](const std::string& line) { log_.push_back(line); }};
    std::mutex eventsMutex_;
    std::vector<UsbDevice::Event> events_;
};

struct OpenCase {
    const char* name;
    UsbOpenStatus status;
    const char* textPart;
};

class UsbDeviceOpenTest : public UsbDeviceTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(UsbDeviceOpenTest, SaysWhyTheCameraCannotBeOpened) {
    SimDevice device = SimDevice::Camera(camera_, 1);
    device.openStatus = GetParam().status;
    const std::string error = device_.Open(plugCamera(std::move(device)));
    EXPECT_NE(error.find(GetParam().textPart), std::string::npos) << error;
    EXPECT_EQ(device_.transport(), nullptr);
    EXPECT_TRUE(camera_->operationsReceived().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsbDeviceOpenTest,
    ::testing::Values(OpenCase{"no_permission", UsbOpenStatus::NoPermission, "udev rule 70-orvela-camera.rules"},
                    OpenCase{"busy", UsbOpenStatus::Busy, "camera volume monitor"},
                    OpenCase{"gone", UsbOpenStatus::Gone, "Could not open the camera (LIBUSB_ERROR_NO_DEVICE)"},
                    OpenCase{"failed", UsbOpenStatus::Failed, "Could not open the camera (LIBUSB_ERROR_IO)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UsbDeviceTest, OpensThePtpSessionAndClosesItAtTheEnd) {
    EXPECT_EQ(device_.Open(plugCamera()), "");
    ASSERT_NE(device_.transport(), nullptr);
    EXPECT_TRUE(camera_->sessionOpen());

    PtpSession session(device_.transport(), [](const std::string&) {});
    const PtpResult info = session.ExecuteRead(ptp::kGetDeviceInfo);
    EXPECT_EQ(ptp::DisplayName(ptp::ParseDeviceInfo(info.data)), "Sony Corporation ILCE-7M3");

    device_.Close();
    EXPECT_FALSE(camera_->sessionOpen());
    EXPECT_EQ(camera_->operationsReceived(),
              (std::vector<std::uint16_t>{ptp::kOpenSession, ptp::kGetDeviceInfo, ptp::kCloseSession}));
    EXPECT_EQ(device_.transport(), nullptr);
}

TEST_F(UsbDeviceTest, SessionLeftOpenByAnEarlierProgramIsUsed) {
    camera_->setSessionOpen(true);
    EXPECT_EQ(device_.Open(plugCamera()), "");
    EXPECT_NE(device_.transport(), nullptr);
}

TEST_F(UsbDeviceTest, RefusedSessionIsAnOpenError) {
    camera_->setOperation(ptp::kOpenSession, [](const SimRequest&) { return SimReply{0x2002, {}, nullptr}; });
    EXPECT_EQ(device_.Open(plugCamera()), "Could not open a PTP session with the camera (0x2002)");
    camera_->failTransfer(2, UsbError::Timeout);
    EXPECT_EQ(device_.Open(plugCamera(SimDevice::Camera(camera_, 2))),
              "Could not open a PTP session with the camera (LIBUSB_ERROR_TIMEOUT)");
}

TEST_F(UsbDeviceTest, EventsArriveByKind) {
    ASSERT_EQ(device_.Open(plugCamera()), "");
    subscribe();
    camera_->injectEvent(ptp::kEventObjectAdded, {0x1234});
    camera_->injectEvent(0xC201, {1, 2, 3, 4, 5});
    camera_->injectEvent(0x4006, {0x5007});
    const auto seen = events();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind, EventKind::ObjectAdded);
    EXPECT_EQ(seen[0].code, 0);
    EXPECT_TRUE(seen[0].params.empty());
    EXPECT_EQ(seen[1].kind, EventKind::VendorEvent);
    EXPECT_EQ(seen[1].code, 0xC201);
    EXPECT_EQ(seen[1].params, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(seen[2].kind, EventKind::Other);
    EXPECT_EQ(seen[2].code, 0);
}

TEST_F(UsbDeviceTest, EventsRaisedBeforeSubscribingAreNotLost) {
    ASSERT_EQ(device_.Open(plugCamera()), "");
    camera_->injectEvent(ptp::kEventObjectAdded, {7});
    subscribe();
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].kind, EventKind::ObjectAdded);
}

TEST_F(UsbDeviceTest, UnplugIsOneDeviceRemovedEvent) {
    const CameraInfo info = plugCamera();
    ASSERT_EQ(device_.Open(info), "");
    subscribe();
    PtpSession session(device_.transport(), [](const std::string&) {});
    bus_.unplug(info.id);
    EXPECT_EQ(session.Execute(ptp::kDeleteObject, {1}).code, 0);  // the transfer finds no device
    const auto seen = events();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, EventKind::DeviceRemoved);
    EXPECT_FALSE(session.alive);
    device_.Close();
}

TEST_F(UsbDeviceTest, EventsStopAtClose) {
    ASSERT_EQ(device_.Open(plugCamera()), "");
    subscribe();
    subscribe();  // a second subscription changes nothing
    device_.Close();
    camera_->injectEvent(ptp::kEventObjectAdded, {1});
    EXPECT_TRUE(events().empty());
}

TEST_F(UsbDeviceTest, EventsFromTheUsbThreadMeetTransactionsSafely) {
    ASSERT_EQ(device_.Open(plugCamera()), "");
    subscribe();
    PtpSession session(device_.transport(), [](const std::string&) {});
    std::thread usb([&] {
        for (int i = 0; i < 200; ++i) camera_->injectEvent(0xC203, {static_cast<std::uint32_t>(i)});
    });
    for (int i = 0; i < 200; ++i) EXPECT_EQ(session.Execute(ptp::kDeleteObject, {0xDEAD}).code, 0x2009);
    usb.join();
    device_.Close();
    EXPECT_EQ(events().size(), 200u);
}

TEST(UsbDeviceCancelTest, CancelEndsATransactionTheCameraNeverAnswersAndEveryLaterOne) {
    // Time stands still: only the cancel can end the wait for the response.
    tethra::testing::ManualClock clock;
    auto camera = std::make_shared<SimCamera>(SimPersonality::Fujifilm(), clock);
    SimBus bus;
    const SimDevice plugged = SimDevice::Camera(camera, 1);
    CameraInfo info;
    info.id = plugged.entry.id;
    bus.plug(plugged);
    UsbDevice device(bus, clock, [](const std::string&) {});
    ASSERT_EQ(device.Open(info), "");
    camera->neverAnswer(ptp::kInitiateCapture);
    PtpSession session(device.transport(), [](const std::string&) {});
    std::thread canceller([&] {
        while (camera->operationsReceived().back() != ptp::kInitiateCapture) std::this_thread::yield();
        device.Cancel();
    });
    EXPECT_EQ(session.Execute(ptp::kInitiateCapture).code, 0);
    canceller.join();
    EXPECT_EQ(session.Execute(ptp::kDeleteObject, {1}).code, 0);
    const std::size_t sent = camera->operationsReceived().size();
    device.Close();  // no CloseSession reaches the camera
    EXPECT_EQ(camera->operationsReceived().size(), sent);
}

struct PacketSizeCase {
    const char* name;
    std::size_t packetSize;
};

class UsbDeviceEventPacketTest : public UsbDeviceTest, public ::testing::WithParamInterface<PacketSizeCase> {};

// Each event ends at its container's length, whether it spans packets or fills one
// exactly without a zero-length packet after it.
TEST_P(UsbDeviceEventPacketTest, EachEventArrivesWhenItsLastByteDoes) {
    camera_->setInterruptPacketSize(GetParam().packetSize);
    ASSERT_EQ(device_.Open(plugCamera()), "");
    subscribe();
    camera_->injectEvent(ptp::kEventObjectAdded, {0x11});
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].kind, EventKind::ObjectAdded);
    camera_->injectEvent(0xC201, {1, 2, 3});
    ASSERT_EQ(events().size(), 2u);
    EXPECT_EQ(events()[1].params, (std::vector<std::uint32_t>{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(Sizes, UsbDeviceEventPacketTest,
                         ::testing::Values(PacketSizeCase{"eight", 8}, PacketSizeCase{"sixteen", 16},
                                         PacketSizeCase{"sixty_four", 64}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UsbDeviceTest, EveryContainerOfATransferIsDecoded) {
    ASSERT_EQ(device_.Open(plugCamera()), "");
    // Kept back until the host listens, the three share one packet.
    camera_->injectEvent(ptp::kEventObjectAdded, {1});
    camera_->injectEvent(0xC203, {2});
    camera_->injectEvent(ptp::kEventObjectAdded, {3});
    subscribe();
    const auto seen = events();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].kind, EventKind::VendorEvent);
    EXPECT_EQ(seen[2].kind, EventKind::ObjectAdded);
}

TEST(EventFromContainerTest, ContainersThatAreNotEventsAreDropped) {
    using Bytes = std::vector<std::uint8_t>;
    EXPECT_FALSE(EventFromContainer(Bytes{}));
    EXPECT_FALSE(EventFromContainer(Bytes{1, 2, 3}));
    // A response container on the interrupt pipe.
    EXPECT_FALSE(EventFromContainer(Bytes{12, 0, 0, 0, 3, 0, 1, 0x20, 0, 0, 0, 0}));
    // An event whose length claims more parameters than arrived keeps those that did.
    const auto cut = EventFromContainer(Bytes{24, 0, 0, 0, 4, 0, 1, 0xC2, 0, 0, 0, 0, 9, 0, 0, 0});
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->params, std::vector<std::uint32_t>{9});
}

TEST(EventAssemblerTest, AnEventCutShortByItsTransferIsTakenAsItCame) {
    std::vector<std::vector<std::uint8_t>> containers;
    EventAssembler assembler(64);
    auto keep = [&](ptp::ByteView container) { containers.emplace_back(container.begin(), container.end()); };
    // 24 bytes announced, 16 sent in a short packet: the transfer ended there.
    assembler.Add(std::vector<std::uint8_t>{24, 0, 0, 0, 4, 0, 1, 0xC2, 0, 0, 0, 0, 9, 0, 0, 0}, keep);
    ASSERT_EQ(containers.size(), 1u);
    EXPECT_EQ(containers[0].size(), 16u);
    // Nothing of it is held against the next event.
    assembler.Add(std::vector<std::uint8_t>{12, 0, 0, 0, 4, 0, 2, 0x40, 0, 0, 0, 0}, keep);
    ASSERT_EQ(containers.size(), 2u);
    EXPECT_EQ(containers[1].size(), 12u);
}

}  // namespace
}  // namespace tethra
