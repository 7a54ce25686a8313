/*
 * Drives the PTP transport and session against a simulated camera on a simulated clock, so
 * failures, stalls and timeouts can be placed at a chosen transfer. The fixture opens the session
 * on the transport, and the tests then send operations through the session object, which logs
 * failures and decides when to give up. A result code of 0 means that the transaction brought no
 * valid answer, while a refusal by the camera keeps its own code. Many tests end with another
 * operation, because a badly finished transaction shows up only in the next one.
 */
#include "ptp/ptp_session.h"

#include <fcntl.h>
#include <cerrno>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "ptp/ptp_codes.h"
#include "ptp/ptp_datasets.h"
#include "ptp/ptp_timeouts.h"
#include "sim_camera.h"
#include "sim_clock.h"
#include "test_environment.h"

namespace tethra {
namespace {

using simcam::Bytes;
using simcam::SimCamera;
using simcam::SimObject;
using simcam::SimPersonality;
using simcam::SimReply;
using simcam::SimRequest;

Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    // The shifted index changes the pattern from one 512-byte stretch to the next, so a lost or
    // repeated packet shows: byte 0 is 0 and byte 512 is 1.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 31) ^ (i >> 9));
    return bytes;
}

class PtpSessionTest : public testing::Test {
protected:
    // The session object does not open the session itself. This exchange uses transaction id 0, so
    // the first operation of a test gets id 1.
    void SetUp() override {
        ASSERT_EQ(transport_.openSession(CameraVendor::Fujifilm).code, ptp::kResponseOk);
    }

    std::uint32_t addObject(std::size_t size) {
        SimObject object;
        object.filename = u"DSCF0001.JPG";
        object.bytes = std::make_shared<Bytes>(pattern(size));
        return camera_->addObject(object);
    }

    PtpResult getObject(std::uint32_t handle) { return session_.ExecuteRead(ptp::kGetObject, {handle}); }
    // An operation without a data phase that the camera refuses: an answer, not a failure.
    std::uint16_t deleteMissingObject() { return session_.Execute(ptp::kDeleteObject, {0xDEAD}).code; }

    // A harmless operation that shows whether the camera and the host are still in step.
    void expectInStep() {
        // Bytes left over from an earlier transaction would be read here in place of the device
        // info.
        const PtpResult info = session_.ExecuteRead(ptp::kGetDeviceInfo);
        EXPECT_EQ(info.code, ptp::kResponseOk);
        EXPECT_EQ(ptp::DisplayName(ptp::ParseDeviceInfo(info.data)), "FUJIFILM X-T4");
        EXPECT_TRUE(camera_->protocolErrors().empty());
    }

    // The order of these members matters: each is built from those above it and destroyed before
    // them. The session holds a pointer to the transport, and its callback writes to the log.
    simcam::SimClock clock_;
    std::shared_ptr<SimCamera> camera_ = std::make_shared<SimCamera>(SimPersonality::Fujifilm(), clock_);
    std::unique_ptr<PtpEndpoints> endpoints_ = camera_->endpoints();
    PtpTransport transport_{*endpoints_, clock_};
    std::vector<std::string> log_;
    PtpSession session_{&transport_, [this](const std::string& line) { log_.push_back(line); }};
};

TEST_F(PtpSessionTest, TransactionIdsStartAfterOpenSession) {
    deleteMissingObject();
    deleteMissingObject();
    EXPECT_EQ(camera_->transactionIds(), (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(PtpTransportTest, SessionLeftOpenByAnotherProgramIsAnswered) {
    simcam::SimClock clock;
    auto camera = std::make_shared<SimCamera>(SimPersonality::Sony(), clock);
    camera->setSessionOpen(true);
    auto endpoints = camera->endpoints();
    PtpTransport transport(*endpoints, clock);
    EXPECT_EQ(transport.openSession(CameraVendor::Sony).code, ptp::kResponseSessionAlreadyOpen);
    // The transport stays usable after the already-open answer: the camera's refusal of the handle
    // proves that a whole transaction went through.
    EXPECT_EQ(transport.execute(ptp::kDeleteObject, {0xDEAD}).code, ptp::kResponseInvalidObjectHandle);
}

TEST_F(PtpSessionTest, LargeObjectArrivesWholeInChunksOfAtMost256KiB) {
    const std::size_t size = 10 * 1024 * 1024 + 333;
    const PtpResult result = getObject(addObject(size));
    EXPECT_EQ(result.code, ptp::kResponseOk);
    EXPECT_EQ(result.data, pattern(size));
    // The extra 12 bytes leave room for the PTP container header that comes before the data.
    EXPECT_LE(camera_->largestBulkInRequest(), 256u * 1024 + 12);
    EXPECT_TRUE(log_.empty());
}

// Sizes at and around whole packets and whole chunks, where zero-length packets and
// chunk edges meet.
class PtpDataSizeTest : public PtpSessionTest, public testing::WithParamInterface<std::size_t> {};

TEST_P(PtpDataSizeTest, ReadsEverySizeAndStaysInStep) {
    const PtpResult result = getObject(addObject(GetParam()));
    EXPECT_EQ(result.code, ptp::kResponseOk);
    EXPECT_EQ(result.data, pattern(GetParam()));
    expectInStep();
}

// The 12-byte header shifts the edges: 500 and 1012 make 512 and 1024 bytes on the wire, 256 KiB -
// 12 fills one chunk exactly, and 256 KiB - 11 spills a single byte into the next.
INSTANTIATE_TEST_SUITE_P(Sizes, PtpDataSizeTest,
                         testing::Values(0, 1, 500, 1012, 256 * 1024 - 12, 256 * 1024 - 11, 256 * 1024,
                                         512 * 1024 - 12, 3 * 256 * 1024 + 100));

TEST_F(PtpSessionTest, ObjectStreamsIntoTheFile) {
    const std::size_t size = 10 * 1000 * 1000;
    const auto path = testsupport::makeTempDir() / "shot.part";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // The odd start value shows that the call sets the count rather than adding to it or leaving
    // it alone.
    std::uint64_t written = 99;
    const PtpResult result = session_.ExecuteReadToFile(ptp::kGetObject, {addObject(size)}, fd, written);
    ::close(fd);
    EXPECT_EQ(result.code, ptp::kResponseOk);
    EXPECT_TRUE(result.data.empty());
    EXPECT_EQ(written, size);
    std::ifstream file(path, std::ios::binary);
    const Bytes onDisk{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(onDisk, pattern(size));
    EXPECT_LE(camera_->largestBulkInRequest(), 256u * 1024 + 12);
}

TEST_F(PtpSessionTest, DiskWriteFailureIsReportedButNotCountedAgainstTheCamera) {
    const std::uint32_t handle = addObject(100'000);
    // Two failures bring the session one short of the three that end it, so a disk error counted
    // against the camera would already show as a dead session below.
    camera_->failTransfer(1, UsbError::Io);
    deleteMissingObject();
    camera_->failTransfer(1, UsbError::Io);
    deleteMissingObject();

    // Opening this device succeeds, but each write to it fails with ENOSPC.
    const int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    std::uint64_t written = 0;
    const PtpResult result = session_.ExecuteReadToFile(ptp::kGetObject, {handle}, fd, written);
    ::close(fd);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.writeError, ENOSPC);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(log_.size(), 2u);  // the camera's two failures; the disk's is the caller's to report
    EXPECT_TRUE(session_.alive);

    // Neither counted nor a fresh start: the camera's own third failure ends the session.
    camera_->failTransfer(1, UsbError::Io);
    deleteMissingObject();
    EXPECT_FALSE(session_.alive);
}

TEST_F(PtpSessionTest, DataPhaseThatEndsEarlyIsAFailureEvenWhenTheCameraSaysOk) {
    const std::uint32_t handle = addObject(5000);
    // The data header announces 5000 bytes, so the shortfall is noticed from the length even
    // though the response that follows is OK. The 1000 bytes that did arrive stay in the result.
    camera_->endNextDataEarly(1000);
    const PtpResult result = getObject(handle);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.data.size(), 1000u);
    EXPECT_EQ(log_, (std::vector<std::string>{"PTP 0x1009 data failed (ended after 1000 of 5000 bytes)"}));
    EXPECT_TRUE(session_.alive);
    expectInStep();
}

TEST_F(PtpSessionTest, ThreeFailuresInARowEndTheSession) {
    for (int i = 0; i < 2; ++i) {
        camera_->failTransfer(1, UsbError::Timeout);
        EXPECT_EQ(deleteMissingObject(), 0);
    }
    EXPECT_TRUE(session_.alive);
    // Any answer from the camera resets the count, even a refusal. Without the reset, the first
    // failure of the next loop would be the third and end the session too early.
    EXPECT_EQ(deleteMissingObject(), ptp::kResponseInvalidObjectHandle);  // counting starts again

    for (int i = 0; i < 3; ++i) {
        camera_->failTransfer(1, UsbError::Timeout);
        session_.Execute(ptp::kDeleteObject, {7});
    }
    EXPECT_FALSE(session_.alive);
    EXPECT_FALSE(session_.deviceGone);  // a camera that stops answering is still plugged in
    EXPECT_EQ(log_.back(), "PTP 0x100B command out failed (LIBUSB_ERROR_TIMEOUT)");

    // A dead session sends nothing and logs nothing.
    const auto sent = camera_->operationsReceived().size();
    const auto lines = log_.size();
    EXPECT_EQ(session_.ExecuteRead(ptp::kGetDeviceInfo).code, 0);
    EXPECT_EQ(camera_->operationsReceived().size(), sent);
    EXPECT_EQ(log_.size(), lines);
}

TEST_F(PtpSessionTest, CameraGoneMidTransferEndsTheSessionAtOnce) {
    const std::uint32_t handle = addObject(2 * 1024 * 1024);
    // Unlike a timeout or an I/O error, a missing device ends the session on its first failure,
    // without waiting for three.
    camera_->goneAtTransfer(4);  // command, first two chunks, then gone
    const PtpResult result = getObject(handle);
    EXPECT_EQ(result.code, 0);
    EXPECT_FALSE(session_.alive);
    EXPECT_TRUE(session_.deviceGone);
    EXPECT_EQ(log_, (std::vector<std::string>{"PTP 0x1009 data failed (LIBUSB_ERROR_NO_DEVICE)"}));
}

TEST_F(PtpSessionTest, StallIsClearedAndTheNextTransactionWorks) {
    const std::uint32_t handle = addObject(600'000);
    // Transfer 1 is the command and 2 the first chunk, so the stall hits the second chunk of the
    // data. A stalled endpoint, which libusb reports as a pipe error, carries nothing more until
    // its halt is cleared.
    camera_->stallTransfer(3);
    EXPECT_EQ(getObject(handle).code, 0);
    EXPECT_EQ(log_, (std::vector<std::string>{"PTP 0x1009 data failed (LIBUSB_ERROR_PIPE)"}));
    EXPECT_GE(camera_->haltsCleared(), 1);
    EXPECT_EQ(getObject(handle).data, pattern(600'000));
    expectInStep();
}

TEST_F(PtpSessionTest, AbandonedDataPhaseIsCancelledSoTheNextTransactionWorks) {
    const std::uint32_t handle = addObject(1024 * 1024);
    // The host gives up in the middle of the data while the camera still has most of 1 MiB to
    // send. Without the cancel request those bytes would be taken for the next reply.
    camera_->failTransfer(3, UsbError::Timeout);
    EXPECT_EQ(getObject(handle).code, 0);
    EXPECT_EQ(camera_->cancelRequests(), 1);
    expectInStep();
}

TEST_F(PtpSessionTest, RefusalsAreTheCamerasAnswerAndResetTheCount) {
    camera_->failTransfer(1, UsbError::Io);
    deleteMissingObject();
    // A busy answer is not a failure. It clears the failure above, so the two failures at the end
    // make a run of two, not three, although three happened in all.
    camera_->answerBusy(1);
    EXPECT_EQ(session_.Execute(ptp::kInitiateCapture).code, ptp::kResponseDeviceBusy);
    const PtpResult missing = getObject(0xDEAD);
    EXPECT_EQ(missing.code, ptp::kResponseInvalidObjectHandle);
    EXPECT_TRUE(missing.data.empty());
    // Only the I/O error was logged; the two refusals were not.
    EXPECT_EQ(log_.size(), 1u);
    for (int i = 0; i < 2; ++i) {
        camera_->failTransfer(1, UsbError::Io);
        deleteMissingObject();
    }
    EXPECT_TRUE(session_.alive);
}

TEST_F(PtpSessionTest, ResponseParametersArriveInOrder) {
    camera_->setOperation(0x9205, [](const SimRequest& request) {
        SimReply reply;
        // Echoing the request's parameter shows that it reached the camera, and five is the most a
        // PTP response can carry.
        reply.params = {request.params.at(0), 2, 3, 4, 5};
        return reply;
    });
    EXPECT_EQ(session_.Execute(0x9205, {1}).params, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
}

// Writes that fill whole packets need a zero-length packet to end; longer ones go in chunks.
class PtpWriteTest : public PtpSessionTest, public testing::WithParamInterface<std::size_t> {};

TEST_P(PtpWriteTest, CameraReceivesEveryByte) {
    Bytes received;
    camera_->setOperation(
        0x9207,
        [&](const SimRequest& request) {
            received = request.data;
            return SimReply{};
        },
        true);
    const Bytes data = pattern(GetParam());
    EXPECT_EQ(session_.ExecuteWrite(0x9207, {0xD2C1}, data).code, ptp::kResponseOk);
    EXPECT_EQ(received, data);
    for (std::size_t size : camera_->bulkOutSizes()) EXPECT_LE(size, 256u * 1024);
    // The header travels with the data, so 500 bytes fill a 512-byte packet and need an empty
    // transfer to mark the end. The comparison below works both ways: other sizes must not send
    // one.
    const bool wholePackets = (GetParam() + 12) % SimCamera::kBulkPacketSize == 0;
    EXPECT_EQ(camera_->bulkOutSizes().back() == 0, wholePackets);
    expectInStep();
}

INSTANTIATE_TEST_SUITE_P(Sizes, PtpWriteTest, testing::Values(0, 2, 500, 1012, 256 * 1024, 700 * 1024 + 3));

TEST_F(PtpSessionTest, SetDevicePropValueReachesThePropertyTable) {
    // The start value is 400 in little-endian order, different from the 800 written below, so
    // reading back 800 proves that the write took effect.
    camera_->setProperty(0x5007, {0x90, 0x01});
    std::vector<std::uint8_t> value;
    ptp::AppendU16(value, 800);
    EXPECT_EQ(session_.ExecuteWrite(ptp::kSetDevicePropValue, {0x5007}, value).code, ptp::kResponseOk);
    EXPECT_EQ(session_.ExecuteRead(ptp::kGetDevicePropValue, {0x5007}).data, value);
}

struct ResponseWaitCase {
    CameraVendor maker;
    std::uint16_t code;
    bool long_;
};

class ResponseWaitTest : public testing::TestWithParam<ResponseWaitCase> {};

// The maker given at OpenSession decides which vendor operations the camera works during.
TEST_P(ResponseWaitTest, CameraWorkingOperationsWaitLongerForTheirResponse) {
    simcam::SimClock clock;
    // The simulated camera is a Sony in each case, so a difference in waiting can come only from
    // the maker passed to openSession.
    auto camera = std::make_shared<SimCamera>(SimPersonality::Sony(), clock);
    auto endpoints = camera->endpoints();
    PtpTransport transport(*endpoints, clock);
    ASSERT_EQ(transport.openSession(GetParam().maker).code, ptp::kResponseOk);
    // Transfer 1 carries the command and 2 is the wait for the response. Making that one time out
    // moves the simulated clock by the timeout the transport chose, which is what gets measured.
    camera->failTransfer(2, UsbError::Timeout);
    const auto before = clock.elapsed();
    transport.execute(GetParam().code, {});
    const auto waited = clock.elapsed() - before;
    if (GetParam().long_) EXPECT_GE(waited, ptp_timeouts::kLongOperationTimeout);
    else EXPECT_LT(waited, ptp_timeouts::kLongOperationTimeout);
}

// The same code can be long for one maker and short for another: 0x9207 waits long for Sony and
// Nikon but not for Fujifilm, Canon or Other, and 0x910F does so for Canon but not for Nikon. The
// standard capture operations are expected to be long without regard to vendor codes.
INSTANTIATE_TEST_SUITE_P(Operations, ResponseWaitTest,
                         testing::Values(ResponseWaitCase{CameraVendor::Fujifilm, ptp::kInitiateCapture, true},
                                         ResponseWaitCase{CameraVendor::Sony, ptp::kInitiateOpenCapture, true},
                                         ResponseWaitCase{CameraVendor::Fujifilm, ptp::kDeleteObject, false},
                                         ResponseWaitCase{CameraVendor::Sony, 0x9207, true},
                                         ResponseWaitCase{CameraVendor::Fujifilm, 0x9207, false},
                                         ResponseWaitCase{CameraVendor::Nikon, 0x9207, true},
                                         ResponseWaitCase{CameraVendor::Nikon, 0x9201, false},
                                         ResponseWaitCase{CameraVendor::Nikon, 0x910F, false},
                                         ResponseWaitCase{CameraVendor::Canon, 0x910F, true},
                                         ResponseWaitCase{CameraVendor::Canon, 0x9128, true},
                                         ResponseWaitCase{CameraVendor::Canon, 0x9129, true},
                                         ResponseWaitCase{CameraVendor::Canon, 0x9207, false},
                                         ResponseWaitCase{CameraVendor::Other, 0x9207, false}));

}  // namespace
}  // namespace tethra
