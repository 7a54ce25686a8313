#include "tether/sony_tether.h"

#include <gtest/gtest.h>

#include "sim_camera.h"
#include "sim_clock.h"

namespace tethra {
namespace {

using namespace std::chrono_literals;

struct EventCase {
    const char* name;
    EventKind kind;
    std::uint16_t code;
    bool wakes;
};

class SonyTetherEventsTest : public testing::TestWithParam<EventCase> {};

// The worker is served on the test's thread: a wake-up ends the wait at once, and without
// one the wait runs to its end and reports nothing taken.
TEST_P(SonyTetherEventsTest, NewShotsAndPropertyChangesWakeTheWorker) {
    simcam::SimClock clock;
    auto camera = std::make_shared<simcam::SimCamera>(simcam::SimPersonality::Sony(), clock);
    auto endpoints = camera->endpoints();
    PtpTransport transport(*endpoints, clock);
    ASSERT_EQ(transport.openSession(CameraVendor::Sony).code, 0x2001);
    PtpSession session(&transport, [](const std::string&) {});
    SonyTether tether({&session, [](const std::string&) {}, [] { return std::string("/nonexistent"); },
                       [](const std::string&) {}, [] { return true; }, &clock});
    tether.OnEvent({GetParam().kind, GetParam().code, {}});
    EXPECT_EQ(tether.worker().WaitAndServe(1000ms, [] { return true; }), GetParam().wakes);
}

INSTANTIATE_TEST_SUITE_P(Events, SonyTetherEventsTest,
                         testing::Values(EventCase{"object_added", EventKind::ObjectAdded, 0, true},
                                         EventCase{"c201", EventKind::VendorEvent, 0xC201, true},
                                         EventCase{"c202", EventKind::VendorEvent, 0xC202, false},
                                         EventCase{"c203", EventKind::VendorEvent, 0xC203, true},
                                         EventCase{"c204", EventKind::VendorEvent, 0xC204, true},
                                         EventCase{"c205", EventKind::VendorEvent, 0xC205, false},
                                         EventCase{"other", EventKind::Other, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tethra
