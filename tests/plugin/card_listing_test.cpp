#include <algorithm>

#include "event_session_test.h"
#include "ptp/ptp_codes.h"
#include "sim_canon.h"
#include "sim_nikon.h"

// What each maker's tether takes from the camera's account of its card, across the answers
// that are not one and across an unplug.
namespace tethra::testing {
namespace {

using simcam::SimPersonality;

// Sony's tether finds its shots in the property block, not in a listing.
constexpr std::uint16_t kSonyAllProperties = 0x9209;

enum class Maker { Fujifilm, Sony, Nikon, Canon };

class CardListingTest : public EventSessionTest {
protected:
    std::shared_ptr<simcam::SimCamera> makeCameraOf(Maker maker) {
        switch (maker) {
            case Maker::Fujifilm: return rig.makeCamera(SimPersonality::Fujifilm());
            case Maker::Sony: return rig.makeCamera(SimPersonality::Sony());
            case Maker::Nikon: {
                auto body = rig.makeCamera(simcam::SimNikonBody::Personality());
                body->attachBody(nikon);
                return body;
            }
            case Maker::Canon: break;
        }
        auto body = rig.makeCamera(simcam::SimCanonBody::Personality());
        body->attachBody(canon);
        return body;
    }
    void shootOn(Maker maker, simcam::SimCamera& body) {
        if (maker == Maker::Nikon) nikon->shootOnCamera(body);
        else canon->shootOnCamera(body);
    }

    std::shared_ptr<simcam::SimNikonBody> nikon = std::make_shared<simcam::SimNikonBody>();
    std::shared_ptr<simcam::SimCanonBody> canon = std::make_shared<simcam::SimCanonBody>();
};

struct UnlistedCase {
    const char* name;
    Maker maker;
    std::uint16_t listing;
    std::size_t bytesKept;  // of the answer's data: 0 none, 2 less than the count
    bool atConnection;
};

class UnlistedCardTest : public CardListingTest, public ::testing::WithParamInterface<UnlistedCase> {};

TEST_P(UnlistedCardTest, AnOkWithoutTheListingChangesNothingOnTheCardAndDownloadsNothing) {
    const UnlistedCase& fault = GetParam();
    auto body = makeCameraOf(fault.maker);
    const std::uint32_t first = addShotTo(*body, "OLD_0001.JPG", 2000);
    const std::uint32_t second = addShotTo(*body, "OLD_0002.JPG", 3000);
    if (fault.atConnection) body->answerShort(fault.listing, fault.bytesKept);
    camera();
    cameraId = rig.plug(body);
    awaitStatus("ready");
    // A second listing asked for means the first one was taken in.
    eventually([&] { return countOf(*body, fault.listing) >= 2; }, "listed the card");
    if (!fault.atConnection) body->answerShort(fault.listing, fault.bytesKept);
    // The listing after the one that was not: what it shows is what the card held all along.
    const std::size_t listings = countOf(*body, fault.listing);
    eventually([&] { return countOf(*body, fault.listing) >= listings + 3; }, "listed again");

    EXPECT_EQ(countOf(*body, ptp::kGetObject), 0u);
    EXPECT_TRUE(body->hasObject(first));
    EXPECT_TRUE(body->hasObject(second));
    EXPECT_TRUE(ofType(camera().events(), "shot").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Makers, UnlistedCardTest,
    ::testing::Values(UnlistedCase{"fujifilm", Maker::Fujifilm, ptp::kGetObjectHandles, 0, false},
                      UnlistedCase{"fujifilm_at_connection", Maker::Fujifilm, ptp::kGetObjectHandles, 0, true},
                      UnlistedCase{"sony", Maker::Sony, kSonyAllProperties, 0, false},
                      UnlistedCase{"nikon", Maker::Nikon, ptp::kGetObjectHandles, 0, false},
                      UnlistedCase{"nikon_count_cut_short", Maker::Nikon, ptp::kGetObjectHandles, 2, false},
                      UnlistedCase{"canon", Maker::Canon, ptp::kGetObjectHandles, 0, false},
                      UnlistedCase{"canon_at_connection", Maker::Canon, ptp::kGetObjectHandles, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnplugCase {
    const char* name;
    Maker maker;
    const char* shot;
};

class UnpluggedDownloadTest : public CardListingTest, public ::testing::WithParamInterface<UnplugCase> {};

TEST_P(UnpluggedDownloadTest, TheShotCutOffArrivesOnceAfterTheReconnection) {
    const std::string shot = GetParam().shot;
    auto body = makeCameraOf(GetParam().maker);
    const std::uint32_t old = addShotTo(*body, "OLD_0001.JPG", 2000);
    plugAndAwaitListed(body);
    body->holdNextObjectData(1);
    shootOn(GetParam().maker, *body);
    ASSERT_TRUE(body->awaitHeld());
    rig.unplug(cameraId);
    awaitStatus("waiting", 2);
    EXPECT_TRUE(filesIn(folder).empty());

    rig.plug(body);
    Events events = awaitShots(1);
    EXPECT_EQ(field(ofType(events, "shot")[0], "path"), folder + "/" + shot);
    EXPECT_FALSE(hasLine(events, "Leaving 2 photo(s) already on the card"));
    const std::size_t listings = countOf(*body, ptp::kGetObjectHandles);
    eventually([&] { return countOf(*body, ptp::kGetObjectHandles) >= listings + 2; }, "listed again");

    // Saved now, it is one of the photos on the card for the connection after.
    rig.unplug(cameraId);
    awaitStatus("waiting", 3);
    rig.plug(body);
    awaitLog("Leaving 2 photo(s) already on the card");
    const std::size_t later = countOf(*body, ptp::kGetObjectHandles);
    eventually([&] { return countOf(*body, ptp::kGetObjectHandles) >= later + 2; }, "listed again");

    events = camera().events();
    EXPECT_EQ(ofType(events, "shot").size(), 1u);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{shot});
    const auto downloads = requestsOf(*body, ptp::kGetObject);
    EXPECT_TRUE(std::none_of(downloads.begin(), downloads.end(),
                             [&](const simcam::SimRequest& request) { return request.params.at(0) == old; }));
}

INSTANTIATE_TEST_SUITE_P(Makers, UnpluggedDownloadTest,
                         ::testing::Values(UnplugCase{"nikon", Maker::Nikon, "DSC_0001.JPG"},
                                           UnplugCase{"canon", Maker::Canon, "IMG_0001.JPG"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tethra::testing
