// The upload report: photos uploaded and failing at the fake Drive through the real uploader
// with the studio's borrowed token, counts posted to the fake studio, timers on the test's
// clock.
#include <QTest>

#include "app/services/booth/kiosk_settings.h"
#include "app/services/booth/online_orders.h"
#include "app/services/booth/upload_report.h"
#include "app/channels/qt_task_poster.h"
#include "app/l10n/tr.h"
#include "channels/binary_messenger.h"
#include "fake_studio.h"
#include "test_keyring.h"
#include "tests/app/mobile/photo_drive/drive_fixture.h"
#include "tests/app/support/log_capture.h"

namespace {

using namespace drive_test;
using testsupport::waitForTask;
using Json = nlohmann::json;

// Drives the report from both ends. Tests hand photos to report().track() and to the uploader's
// queue, move the hand-run clock with pass(), and then read what reached the fake studio through
// posted() and what was kept in the settings through saved(). Nothing is posted until the clock is
// moved, so several changes made between two pass() calls can share one post.
class UploadReportTest : public DriveFixture {
protected:
    UploadReportTest() {
        testsupport::leaveKeyring();
        l10n::setVietnamese(false);
        // The settings text has to be stored before kiosk.load() reads it.
        const Json kioskSettings{{"apiBase", studio.apiBase()}, {"kioskKey", studio.kioskKey()}};
        settings->setString("kiosk.settings", qtext(kioskSettings.dump()));
        waitForTask(kiosk.load(*settings));
        studio.setDriveToken(fake.issueAccessToken(), Json(), "drive@studio.example");
        studio.moveOrderFolders("ord-1", {{"folderId", orderFolder}, {"originalsId", originals},
                                          {"account", "drive@studio.example"}});
        start();
        uploader->setAccount("kiosk", online.driveAccount());
        uploader->setRoute(folder, target());
    }

    DriveTarget target() const {
        return DriveTarget({.id = qtext(orderFolder), .name = "HX-1024", .account = "kiosk",
                            .originals = qtext(originals), .route = "ord-1", .owner = "drive@studio.example"});
    }

    // Made on first use and kept, so a test can prepare the settings first. After made.reset() the
    // next call builds a new report over the same uploader and settings, as after a restart.
    UploadReport& report() {
        if (!made)
            made = std::make_unique<UploadReport>(
                *uploader, [this](QString orderId, UploadCounts counts) { return online.reportUploads(orderId, counts); },
                UploadReport::Options{.settings = settings.get(), .makeTimer = [this] { return time.makeScheduler(); }});
        return *made;
    }

    // The counts posted so far, in order, as "order: shots uploaded uploading failed".
    std::vector<std::string> posted() const {
        std::vector<std::string> bodies;
        for (const auto& request : studio.requests())
            if (request.target.ends_with("/uploads")) {
                const Json counts = Json::parse(request.body);
                // Cuts the order id out of the target: 18 characters stand before it, and the 8 of
                // "/uploads" after it. For "ord-1" the target is 31 long, and 31 - 18 - 8 leaves
                // 5.
                const std::string order = request.target.substr(18, request.target.size() - 18 - 8);
                // A count missing from the body shows as -1, so it cannot pass for a real zero.
                bodies.push_back(order + ": " + std::to_string(counts.value("shots", -1)) + " " +
                                 std::to_string(counts.value("uploaded", -1)) + " " +
                                 std::to_string(counts.value("uploading", -1)) + " " +
                                 std::to_string(counts.value("failed", -1)));
            }
        return bodies;
    }

    // Moves the clock on and lets every post it started end: until the fake has been quiet
    // for a while.
    void pass(std::chrono::milliseconds by) {
        time.advance(by);
        // The timers follow the test's clock, but the requests need real time. SIZE_MAX forces a
        // first round. The condition in waitUntil is never true, so each round lasts its full 300
        // ms, and the loop ends after a round in which no request of any kind arrived.
        for (std::size_t seen = SIZE_MAX; seen != studio.requests().size();) {
            seen = studio.requests().size();
            waitUntil([] { return false; }, 300ms);
        }
    }

    // Tells a key that was never written (nullopt) from one that holds an empty object, which is
    // what remains once every order has settled.
    std::optional<Json> saved() const {
        const auto text = settings->getString("kiosk.uploads");
        if (!text) return std::nullopt;
        return Json::parse(text->toStdString());
    }

    fakestudio::FakeStudio studio;
    channels::MessageHub hub{qtTaskPoster()};
    MachineId machine{hub.appEnd()};
    KioskSettings kiosk;
    OnlineOrders online{kiosk, machine, OnlineOrders::Options{.clock = &time}};
    const std::string orderFolder = fake.addFolder("HX-1024");
    const std::string originals = fake.addFolder("Originals", orderFolder);
    // Declared last so that it is destroyed first: its posting callback uses `online`, which in
    // turn was given `kiosk`, `machine` and the clock.
    std::unique_ptr<UploadReport> made;
};

TEST_F(UploadReportTest, TwoUploadedAndOneFailedArePostedOnce) {
    const std::vector<fs::path> photos{shot("a.jpg"), shot("b.jpg"), shot("c.jpg")};
    for (const fs::path& photo : photos) report().track("ord-1", photo);
    queue(photos[0]);
    queue(photos[1]);
    ASSERT_TRUE(drained());
    // 1000 failures are far more than the retries here can use up, so the third photo stays failed
    // while the first two are already uploaded.
    fake.inject({.method = "POST", .pathPrefix = "/upload", .times = 1000, .status = 500, .body = "{}"});
    queue(photos[2]);
    ASSERT_TRUE(waitUntil([&] { return uploader->stateOf(photos[2]) == UploadState::failed; }));
    EXPECT_EQ(fake.uploads().size(), 2u);
    // Google access tokens begin with "ya29", so this checks that none was put into a request
    // path.
    for (const auto& request : fake.requests()) EXPECT_EQ(request.path.find("ya29"), std::string::npos);

    pass(UploadReport::passDelay);
    EXPECT_EQ(posted(), std::vector<std::string>{"ord-1: 3 2 0 1"});
    // Without the studio's account the uploader's retries find nothing to send: they change
    // the uploader, not the counts, and nothing more is posted.
    uploader->removeAccount("kiosk");
    for (int retry = 0; retry < 3; ++retry) pass(20s);
    EXPECT_EQ(posted(), std::vector<std::string>{"ord-1: 3 2 0 1"});
    EXPECT_EQ(report().countsOf("ord-1"), (UploadCounts{3, 2, 0, 1}));
    // An order that was never tracked answers with all zeros instead of an error.
    EXPECT_EQ(report().countsOf("never"), (UploadCounts{}));
}

TEST_F(UploadReportTest, PhotosNotQueuedYetCountAsUploading) {
    report().track("ord-1", shot("a.jpg"));
    report().track("ord-1", shot("b.jpg"));
    // The same path as the first photo. It is counted once, which is why the post says 2 shots and
    // not 3.
    report().track("ord-1", folder / "a.jpg");
    pass(UploadReport::passDelay);
    EXPECT_EQ(posted(), std::vector<std::string>{"ord-1: 2 0 2 0"});
    // The inner list holds two strings and becomes a JSON array; the outer pair becomes an object:
    // {"ord-1": [a, b]}.
    const Json open{{"ord-1", {(folder / "a.jpg").string(), (folder / "b.jpg").string()}}};
    EXPECT_EQ(saved(), open);
}

TEST_F(UploadReportTest, TheLastUploadSettlesTheOrder) {
    const fs::path photo = shot("a.jpg");
    report().track("ord-1", photo);
    pass(UploadReport::passDelay);
    queue(photo);
    ASSERT_TRUE(drained());
    pass(UploadReport::passDelay);
    EXPECT_EQ(posted(), (std::vector<std::string>{"ord-1: 1 0 1 0", "ord-1: 1 1 0 0"}));
    // With its only photo uploaded the order leaves the saved list, but the key itself stays,
    // holding an empty object.
    EXPECT_EQ(saved()->dump(), "{}");
    // A settled order is posted no more; a new photo opens it again.
    pass(UploadReport::passDelay);
    report().track("ord-1", shot("b.jpg"));
    pass(UploadReport::passDelay);
    // The settled order's counts were kept in memory, so the new photo adds to them: 2 shots,
    // a.jpg uploaded and b.jpg still to go.
    EXPECT_EQ(posted().back(), "ord-1: 2 1 1 0");
    EXPECT_TRUE(saved()->contains("ord-1"));
}

TEST_F(UploadReportTest, TheTwentyFirstSettledOrderPushesOutTheOldest) {
    const fs::path photo = shot("a.jpg");
    queue(photo);
    ASSERT_TRUE(drained());
    // Runs 21 times, from o00 to o20. The one photo is already uploaded, so every order has
    // nothing left to wait for and settles with its first post.
    for (int i = 0; i <= 20; ++i) {
        const std::string id = (i < 10 ? "o0" : "o") + std::to_string(i);
        studio.addOrder({.pin = "pin" + id, .preview = Json::object(), .order = {{"id", id}}});
        report().track(qtext(id), photo);
    }
    pass(UploadReport::passDelay);
    EXPECT_EQ(posted().size(), 21u);
    // All 21 orders were posted, but only 20 settled ones are remembered. The first to be tracked
    // is forgotten and reads as zeros, while o01 still has its counts.
    EXPECT_EQ(report().countsOf("o00"), (UploadCounts{}));
    EXPECT_EQ(report().countsOf("o01"), (UploadCounts{1, 1, 0, 0}));
    EXPECT_EQ(saved()->dump(), "{}");
}

TEST_F(UploadReportTest, TenChangesInOneSecondGiveOnePassThreeSecondsAfterTheFirst) {
    for (int i = 0; i < 10; ++i) {
        report().track("ord-1", shot("p" + std::to_string(i) + ".jpg"));
        time.advance(100ms);
    }
    // The loop has used 1 s since the first track(), so this stops 1 ms short of passDelay counted
    // from that first change. The next 1 ms must bring the post; a timer restarted by each change
    // would still be waiting, since the last change came 900 ms after the first.
    pass(UploadReport::passDelay - 1s - 1ms);
    EXPECT_TRUE(posted().empty());
    pass(1ms);
    EXPECT_EQ(posted(), std::vector<std::string>{"ord-1: 10 0 10 0"});
    pass(10s);
    // The counts have not changed since the post, so ten more seconds add nothing.
    EXPECT_EQ(posted().size(), 1u);
}

TEST_F(UploadReportTest, WithTheServerDownAPassRunsEveryFifteenSeconds) {
    const testsupport::LogCapture log;
    studio.setFault("POST /kiosk/orders/<id>/uploads", {.status = 502, .body = "<html>Bad gateway</html>"});
    report().track("ord-1", shot("a.jpg"));
    pass(UploadReport::passDelay);
    // posted() counts the requests that reached the studio, including those it answered with an
    // error.
    EXPECT_EQ(posted().size(), 1u);
    EXPECT_TRUE(log.contains("[uploads] report ord-1: The studio server answered 502. Please ask the staff."));
    pass(UploadReport::retryDelay - 1s);
    EXPECT_EQ(posted().size(), 1u);
    pass(1s);
    EXPECT_EQ(posted().size(), 2u);
    // Clears the fault, which had no limit on its uses. The second post failed too, so a third is
    // still due one retryDelay later; it succeeds, and the two delays after it stay silent.
    studio.setFault("POST /kiosk/orders/<id>/uploads", {});
    pass(UploadReport::retryDelay);
    EXPECT_EQ(posted().size(), 3u);
    pass(UploadReport::retryDelay * 2);
    EXPECT_EQ(posted().size(), 3u);
}

TEST_F(UploadReportTest, APostDroppedAfterTheServerReadItIsSentAgainOnlyAtTheRetry) {
    studio.setFault("POST /kiosk/orders/<id>/uploads", {.drop = fakestudio::Fault::Drop::midBody, .times = 1});
    report().track("ord-1", shot("a.jpg"));
    pass(UploadReport::passDelay);
    // The studio has the request, but the report got no answer and must treat the post as failed.
    // It sends the same counts again after retryDelay, and as the fault works only once, that
    // second post ends the matter.
    EXPECT_EQ(posted().size(), 1u);
    pass(UploadReport::retryDelay - 1s);
    EXPECT_EQ(posted().size(), 1u);
    pass(1s);
    EXPECT_EQ(posted().size(), 2u);
    pass(UploadReport::retryDelay);
    EXPECT_EQ(posted().size(), 2u);
}

TEST_F(UploadReportTest, TheSavedOrdersAreReadUpToTheFirstDamagedEntry) {
    struct Case {
        const char* name;
        std::optional<std::string> saved;
        std::vector<std::string> posts;
    };
    // Reading stops at the first bad entry and keeps those before it. With "ord-2": 5, ord-1 is
    // posted while ord-3 is lost although its own list is sound. An entry with one bad element is
    // dropped whole, so ["/a.jpg", 7] does not count as one photo.
    const std::vector<Case> cases{
        {"two open orders", R"({"ord-1": ["/a.jpg", "/b.jpg"], "ord-2": ["/c.jpg"]})",
         {"ord-1: 2 0 2 0", "ord-2: 1 0 1 0"}},
        {"a damaged entry", R"({"ord-1": ["/a.jpg"], "ord-2": 5, "ord-3": ["/c.jpg"]})", {"ord-1: 1 0 1 0"}},
        {"a list with a number", R"({"ord-1": ["/a.jpg", 7]})", {}},
        {"not JSON", "{\"ord-1\": [", {}},
        {"nothing saved", std::nullopt, {}},
    };
    studio.addOrder({.pin = "2", .preview = Json::object(), .order = {{"id", "ord-2"}}});
    studio.addOrder({.pin = "3", .preview = Json::object(), .order = {{"id", "ord-3"}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.saved)
            settings->setString("kiosk.uploads", qtext(*c.saved));
        else
            settings->remove("kiosk.uploads");
        // Each case needs a new report, or the orders of the case before would still be in memory.
        // Clearing the requests likewise keeps posted() to this case alone.
        made.reset();
        studio.clearRequests();
        waitForTask(report().load());
        pass(UploadReport::passDelay);
        EXPECT_EQ(posted(), c.posts);
        EXPECT_EQ(report().countsOf("ord-3"), (UploadCounts{}));
    }
}

}  // namespace
