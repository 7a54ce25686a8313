/*
 * Follows the plugin's connection to a simulated camera from plugging in to unplugging: the
 * statuses it reports, which photos it fetches, how they are saved and deleted, and how failures
 * are retried. Tests place objects on the camera and files in the destination folder, inject
 * events, and compare the plugin's events and logs with the files on disk and the requests the
 * camera recorded. The fixture's folder and camera are changed before the plugin connects, because
 * a session starts with what it finds then. Waits such as "every five seconds" run on the rig's
 * clock, and the camera stamps its requests with their times.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ptp/ptp_codes.h"
#include "session_test.h"
#include "test_environment.h"

namespace tethra::testing {
namespace {

using simcam::SimPersonality;
using simcam::SimReply;
using simcam::SimRequest;

// Turns camera bytes into a string, the form in which readFile returns a saved file.
std::string asText(const simcam::Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// The GetObject requests of one handle that reached the camera.
std::size_t getObjectsOf(const simcam::SimCamera& camera, std::uint32_t handle) {
    const auto requests = camera.requestsReceived();
    return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), [&](const SimRequest& request) {
        return request.code == ptp::kGetObject && request.params.at(0) == handle;
    }));
}

class CameraSessionTest : public SessionTest {};

TEST_F(CameraSessionTest, AFujifilmCameraBecomesReadyWithWhatItCanDo) {
    plugAndAwaitReady(fuji);
    const Events events = camera().events();
    const Events statuses = ofType(events, "status");
    // The exact count also rules out a repeated or extra status, and it guards the indexing below.
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[0], (Map{{"type", "status"}, {"status", "waiting"}}));
    // The name changes on the way: the model alone while connecting, with the maker in front once
    // the camera is ready.
    EXPECT_EQ(statuses[1], (Map{{"type", "status"}, {"status", "connecting"}, {"name", "X-T4"}}));
    EXPECT_EQ(statuses[2], (Map{{"type", "status"},
                                {"status", "ready"},
                                {"name", "FUJIFILM X-T4"},
                                {"supportsLiveView", true},
                                {"canCapture", true}}));
    const auto lines = logLines(events);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Connected to FUJIFILM X-T4: take a photo"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Camera lists 0 object(s); checking for new shots every second"),
              lines.end());
}

TEST_F(CameraSessionTest, ACameraInCardReaderModeIsServedWithoutRemoteCaptureOrLiveView) {
    SimPersonality personality = SimPersonality::Fujifilm();
    // Without these two operations in its list, the camera offers neither capture nor live view.
    // The camera has to be replaced before it is plugged in.
    std::erase(personality.operations, ptp::kInitiateCapture);
    std::erase(personality.operations, ptp::kInitiateOpenCapture);
    fuji = rig.makeCamera(personality);
    plugAndAwaitReady(fuji);
    const Events events =
        awaitLog("Card reader mode? Switch the camera to USB TETHER SHOOTING AUTO to shoot while connected");
    const Events statuses = ofType(events, "status");
    EXPECT_EQ(statuses.back(), (Map{{"type", "status"},
                                    {"status", "ready"},
                                    {"name", "FUJIFILM X-T4"},
                                    {"supportsLiveView", false},
                                    {"canCapture", false}}));
    // Both calls are answered with a text of their own, although the camera itself counts as
    // ready.
    EXPECT_EQ(answerText(camera().call("capture")), "Remote capture is not supported by this camera");
    EXPECT_EQ(answerText(camera().call("startLiveView")), "Live view is not supported by this camera");
}

TEST_F(CameraSessionTest, PhotosOnTheCardAtTheFirstConnectionAreLeftAlone) {
    const std::uint32_t first = addShot("DSCF0001.JPG", 2000);
    const std::uint32_t second = addShot("DSCF0002.JPG", 3000);
    plugAndAwaitReady(fuji);
    awaitLog("Leaving 2 photo(s) taken before the app opened");
    // Even an event that names an old photo must not cause its download.
    fuji->injectEvent(ptp::kEventObjectAdded, {first});
    awaitStatus("ready");
    // A pass that lists again still leaves them.
    const auto passes = [&] {
        const auto requests = fuji->requestsReceived();
        return std::count_if(requests.begin(), requests.end(),
                             [](const SimRequest& r) { return r.code == ptp::kGetObjectHandles; });
    };
    const auto before = passes();
    // Three more listings show that the old photos stay ignored on later passes, not just on the
    // first.
    eventually([&] { return passes() >= before + 3; }, "listed again");
    EXPECT_TRUE(fuji->hasObject(first));
    EXPECT_TRUE(fuji->hasObject(second));
    EXPECT_EQ(getObjectsOf(*fuji, first) + getObjectsOf(*fuji, second), 0u);
    EXPECT_TRUE(ofType(camera().events(), "shot").empty());
}

TEST_F(CameraSessionTest, AfterAReconnectionPhotosAreOfferedButOneAlreadySavedStaysOnTheCamera) {
    plugAndAwaitReady(fuji);
    rig.unplug(fujiId);
    // The first "waiting" came at the start, so the second one marks the end of this connection.
    awaitStatus("waiting", 2);
    // Both photos appear while the camera is away. Unlike photos present at the first connection,
    // these are candidates for download.
    const std::uint32_t saved = addShot("DSCF0001.JPG", 2000);
    const std::uint32_t fresh = addShot("DSCF0002.JPG", 3000);
    std::filesystem::create_directories(folder);
    // The file has the same name and the same 2000 bytes in size as the first photo on the camera,
    // which marks that photo as already saved.
    std::ofstream(folder + "/DSCF0001.JPG", std::ios::binary) << std::string(2000, 'x');

    rig.plug(fuji);
    const Events events = awaitEvents([](const Events& all) { return ofType(all, "shot").size() == 1; });
    EXPECT_EQ(field(ofType(events, "shot")[0], "path"), folder + "/DSCF0002.JPG");
    // The deletion follows the announcement, so it needs a wait of its own.
    eventually([&] { return !fuji->hasObject(fresh); }, "deleted the new shot from the camera");
    EXPECT_TRUE(fuji->hasObject(saved));
    // The saved photo is recognised without fetching it, and its copy on the camera is not deleted
    // either.
    EXPECT_EQ(getObjectsOf(*fuji, saved), 0u);
    EXPECT_EQ(readFile(folder + "/DSCF0001.JPG"), std::string(2000, 'x'));
}

TEST_F(CameraSessionTest, ANewShotGoesThroughAPartFileToAFreeNameAndIsAnnouncedThenDeleted) {
    plugAndAwaitReady(fuji);
    std::filesystem::create_directories(folder);
    // This file has the name of the coming shot but another content, so it must be neither
    // overwritten nor taken for the shot.
    std::ofstream(folder + "/DSCF0001.JPG") << "an earlier photo";
    // Stopping the transfer midway makes the temporary file visible; without the hold it could be
    // gone before the folder is read.
    fuji->holdNextObjectData(1);
    const std::uint32_t handle = addShot("DSCF0001.JPG", 600'000);
    fuji->injectEvent(ptp::kEventObjectAdded, {handle});
    ASSERT_TRUE(fuji->awaitHeld());
    // The temporary name is built from the camera's file name, even though the finished file will
    // be called DSCF0001-1.JPG.
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{".DSCF0001.JPG.part", "DSCF0001.JPG"}));
    // A shot is announced only when its file is complete under the final name.
    EXPECT_TRUE(ofType(camera().events(), "shot").empty());
    fuji->releaseHold();

    const Events events = awaitEvents([](const Events& all) { return ofType(all, "shot").size() == 1; });
    const std::string path = folder + "/DSCF0001-1.JPG";
    EXPECT_EQ(field(ofType(events, "shot")[0], "path"), path);
    EXPECT_EQ(readFile(path), asText(shotBytes(600'000)));
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"DSCF0001-1.JPG", "DSCF0001.JPG"}));
    const auto lines = logLines(events);
    // 600,000 bytes divided by 1024 is 585.9, which is logged as 585: the fraction is cut off, not
    // rounded.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "New shot: DSCF0001.JPG (585 KB)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "✓ Saved DSCF0001-1.JPG"), lines.end());
    eventually([&] { return !fuji->hasObject(handle); }, "deleted the shot from the camera");
}

// One way the camera may report a photo's size, and whether the photo is then deleted from it.
struct SizeCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // The size the camera claims, apart from the 5000 bytes it really sends. Without a value no
    // other size is claimed.
    std::optional<std::uint32_t> reportedSize;
    bool deleted;
};

class ShotSizeTest : public CameraSessionTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ShotSizeTest, TheCameraCopyGoesOnlyWhenTheSavedSizeIsTheOneItReported) {
    plugAndAwaitReady(fuji);
    simcam::SimObject shot;
    shot.filename = u"DSCF0007.JPG";
    shot.bytes = std::make_shared<const simcam::Bytes>(shotBytes(5000));
    shot.reportedSize = GetParam().reportedSize;
    const std::uint32_t handle = fuji->addObject(shot);
    fuji->injectEvent(ptp::kEventObjectAdded, {handle});
    awaitEvents([](const Events& all) { return ofType(all, "shot").size() == 1; });
    // The shot is saved and announced in every case; the reported size decides only about the
    // camera's copy.
    if (GetParam().deleted) {
        eventually([&] { return !fuji->hasObject(handle); }, "deleted the shot from the camera");
    } else {
        awaitLog("Size of DSCF0007.JPG differs from the camera's (5000, expected 5001): kept on the camera");
        EXPECT_TRUE(fuji->hasObject(handle));
    }
    EXPECT_EQ(readFile(folder + "/DSCF0007.JPG"), asText(shotBytes(5000)));
}

// 5001 against 5000 saved bytes keeps the photo on the camera. 0xFFFFFFFF, the largest 32-bit
// value, is not compared as a real size, so that photo is deleted like the one with equal sizes.
INSTANTIATE_TEST_SUITE_P(Sizes, ShotSizeTest,
                         ::testing::Values(SizeCase{"equal", std::nullopt, true},
                                           SizeCase{"differs", 5001, false},
                                           SizeCase{"unknown_over_4_gib", 0xFFFFFFFF, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraSessionTest, AShotThatCannotBeWrittenHereIsOfferedAgainEveryFiveSecondsAndLoggedOnce) {
    const std::string base = testsupport::makeTempDir().string();
    // A regular file stands where a folder is needed, so creating "shots" below it fails with
    // ENOTDIR whatever the user's permissions are.
    std::ofstream(base + "/file") << "not a folder";
    folder = base + "/file/shots";
    plugAndAwaitReady(fuji);
    const std::uint32_t handle = addShot("DSCF0001.JPG", 1000);
    fuji->injectEvent(ptp::kEventObjectAdded, {handle});
    const std::string failure =
        "✗ Saving DSCF0001.JPG failed: cannot write to " + folder + " (ENOTDIR: Not a directory)";
    awaitLog(failure);

    // Collects the times at which the plugin asked for this photo's info; each request marks one
    // new attempt.
    auto offers = [&] {
        std::vector<Clock::TimePoint> times;
        for (const SimRequest& request : fuji->requestsReceived())
            if (request.code == ptp::kGetObjectInfo && request.params.at(0) == handle) times.push_back(request.at);
        return times;
    };
    // Four attempts give three gaps to measure.
    eventually([&] { return offers().size() >= 4; }, "offered the shot again");
    const auto times = offers();
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], std::chrono::seconds(5));
    EXPECT_EQ(getObjectsOf(*fuji, handle), 0u);  // nothing was asked of the camera

    const std::string good = base + "/shots";
    // Changing the destination is enough for the waiting photo to be saved; no new event or
    // reconnection is needed.
    camera().call("setDestination", Map{{"destination", good}});
    const Events events = awaitEvents([](const Events& all) { return ofType(all, "shot").size() == 1; });
    EXPECT_EQ(field(ofType(events, "shot")[0], "path"), good + "/DSCF0001.JPG");
    const auto lines = logLines(events);
    // At least four attempts failed with this text, yet it was logged a single time.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), failure), 1);
}

TEST_F(CameraSessionTest, ADiskThatFillsDuringTheDownloadIsALocalFailureNotTheCamerasFault) {
    plugAndAwaitReady(fuji);
    std::filesystem::create_directories(folder);
    // The download's temporary file lands on a full disk.
    std::filesystem::create_symlink("/dev/full", folder + "/.DSCF0001.JPG.part");
    const std::uint32_t handle = addShot("DSCF0001.JPG", 1000);
    fuji->injectEvent(ptp::kEventObjectAdded, {handle});
    awaitLog("✗ Saving DSCF0001.JPG failed: cannot write to " + folder + " (ENOSPC: No space left on device)");
    // The failed attempt took its temporary file away; the next one, due 5 s later, saves.
    const Events events = awaitEvents([](const Events& all) { return ofType(all, "shot").size() == 1; });
    EXPECT_EQ(readFile(folder + "/DSCF0001.JPG"), asText(shotBytes(1000)));
    // No "retrying" line may appear, because those belong to failures of the camera, which are
    // limited to three tries.
    const auto lines = logLines(events);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("retrying") != l.npos; }),
              0);
}

TEST_F(CameraSessionTest, AShotTheCameraRefusesIsTriedThreeTimesAndLeftOnTheCamera) {
    // Only the download itself is refused; listing the photo and reading its info still work.
    fuji->setOperation(ptp::kGetObject, [](const SimRequest&) { return SimReply{0x2002, {}, nullptr}; });
    plugAndAwaitReady(fuji);
    const std::uint32_t handle = addShot("DSCF0001.JPG", 1000);
    fuji->injectEvent(ptp::kEventObjectAdded, {handle});
    const Events events = awaitLog("✗ GetObject DSCF0001.JPG -> 0x2002, giving up");
    const auto lines = logLines(events);
    // The first two failures announce a retry and the third gives up, which makes three GetObject
    // requests in all.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "GetObject DSCF0001.JPG -> 0x2002, retrying (1/3)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "GetObject DSCF0001.JPG -> 0x2002, retrying (2/3)"), lines.end());
    EXPECT_EQ(getObjectsOf(*fuji, handle), 3u);
    EXPECT_TRUE(fuji->hasObject(handle));
    // None of the failed attempts may leave a temporary file behind.
    EXPECT_TRUE(filesIn(folder).empty());
}

TEST_F(CameraSessionTest, ADestinationChangeAppliesToTheNextShotNotToTheOneBeingSaved) {
    plugAndAwaitReady(fuji);
    // The hold ensures that the destination changes while the first photo is being transferred.
    fuji->holdNextObjectData(1);
    const std::uint32_t first = addShot("DSCF0001.JPG", 600'000);
    fuji->injectEvent(ptp::kEventObjectAdded, {first});
    ASSERT_TRUE(fuji->awaitHeld());
    const std::string other = testsupport::makeTempDir().string() + "/other";
    camera().call("setDestination", Map{{"destination", other}});
    fuji->releaseHold();
    awaitEvents([](const Events& all) { return ofType(all, "shot").size() == 1; });
    const std::uint32_t second = addShot("DSCF0002.JPG", 1000);
    fuji->injectEvent(ptp::kEventObjectAdded, {second});
    // The second photo is added after the first was announced, so the two events come in a known
    // order.
    const Events shots = ofType(awaitEvents([](const Events& all) { return ofType(all, "shot").size() == 2; }), "shot");
    EXPECT_EQ(field(shots[0], "path"), folder + "/DSCF0001.JPG");
    EXPECT_EQ(field(shots[1], "path"), other + "/DSCF0002.JPG");
}

TEST_F(CameraSessionTest, UnpluggedMidDownloadLeavesNoTemporaryFileAndAnswersWhatWaits) {
    plugAndAwaitReady(fuji);
    EXPECT_EQ(answerText(camera().call("startLiveView")), "");
    // With live view on, the listing of every pass finds the shot.
    fuji->holdNextObjectData(1);
    addShot("DSCF0001.JPG", 600'000);
    ASSERT_TRUE(fuji->awaitHeld());
    // The thread is held in the download, so this capture is still waiting when the camera goes
    // away.
    auto capture = camera().callAsync("capture");
    camera().events();  // the request is queued with the worker
    rig.unplug(fujiId);

    // A waiting call is answered when the connection ends instead of being left open.
    EXPECT_EQ(answerText(capture.get()), "The camera disconnected");
    const Events events = awaitStatus("waiting", 2);
    const auto lines = logLines(events);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Camera disconnected"), lines.end());
    const Events liveView = ofType(events, "liveview");
    ASSERT_FALSE(liveView.empty());
    EXPECT_EQ(liveView.back(), (Map{{"type", "liveview"}, {"active", false}, {"error", "The camera disconnected"}}));
    // The part file of the interrupted download is removed, and no shot was announced for it.
    EXPECT_TRUE(filesIn(folder).empty());
    EXPECT_TRUE(ofType(events, "shot").empty());
    // A call made after the disconnection gets another text than the one that was waiting during
    // it.
    EXPECT_EQ(answerText(camera().call("capture")), "No camera connected");
}

TEST_F(CameraSessionTest, ThreeFailedSessionsSkipTheCameraUntilItIsPluggedInAgain) {
    fuji->setOperation(ptp::kGetDeviceInfo, [](const SimRequest&) { return SimReply{0x2002, {}, nullptr}; });
    // Brings the plugin up before the camera is plugged in, so the status list begins with
    // "waiting".
    camera();
    fujiId = rig.plug(fuji);
    awaitStatus("waiting", 4);  // the start's, then one after each failed connection
    // Counts connection attempts by the OpenSession requests that reached the camera.
    const auto opened = [&] {
        const auto codes = fuji->operationsReceived();
        return std::count(codes.begin(), codes.end(), ptp::kOpenSession);
    };
    // Thirty seconds on the rig's clock leave room for many more searches, so a camera still being
    // retried would show further sessions.
    const auto later = clock.elapsed() + std::chrono::seconds(30);
    eventually([&] { return clock.elapsed() > later; }, "searched on");
    EXPECT_EQ(opened(), 3);
    EXPECT_EQ(statusesOf(camera().events()),
              (std::vector<std::string>{"waiting", "connecting", "waiting", "connecting", "waiting", "connecting",
                                        "waiting"}));
    EXPECT_EQ(logLines(camera().events()).back(), "Camera link ended");

    rig.unplug(fujiId);
    // The searches of these ten seconds have to find the camera missing; that is what lifts the
    // skip when it returns.
    const auto unplugged = clock.elapsed() + std::chrono::seconds(10);
    eventually([&] { return clock.elapsed() > unplugged; }, "searched without the camera");
    rig.plug(fuji);
    // Four "waiting" statuses came before, and three more failed connections bring them to seven.
    awaitStatus("waiting", 7);
    const auto pluggedIn = clock.elapsed() + std::chrono::seconds(30);
    eventually([&] { return clock.elapsed() > pluggedIn; }, "searched on");
    // Three sessions from each time the camera was plugged in; after the second three it is
    // skipped again.
    EXPECT_EQ(opened(), 6);
}

}  // namespace
}  // namespace tethra::testing
