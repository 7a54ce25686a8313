// What the guest reads and what is kept when a part of the booth fails: the studio server,
// the session folder, the camera, Drive.
#include "tests/app/kiosk/kiosk_fixture.h"

#include "app/services/booth/online_orders.h"
#include "app/services/camera/shutter.h"
#include "tests/app/support/file_helpers.h"

namespace kiosktest {
namespace {

class KioskFailureTest : public KioskTest {
protected:
    // Each test begins with the order ord-7 under kPin, ending in 30 minutes, and a Drive token
    // for an hour. Nothing is started yet, so a test can still change settings or add orders.
    void SetUp() override { bookWithDrive(); }

    // Straight to shooting: the skin lets the guest choose no style.
    void shooting() {
        // Replaces the stored kiosk settings, so it has to come before the start, which
        // initialises the application.
        kioskSettings({{"themeId", "velmoor"}});
        start();
        // Uses the simulated camera that the start has just plugged in; called earlier, it would
        // find a null pointer.
        readyCamera();
        // A failed ASSERT in a helper returns only from that helper, so without this wrapper the
        // code here would run on after the failure.
        ASSERT_NO_FATAL_FAILURE(enter());
        ASSERT_EQ(kiosk->step(), KioskStep::shooting);
    }

    std::string studioError(const std::string& text) { return Json{{"error", text}}.dump(); }
};

// The studio server's refusals and silences, at the lookup or at the redeem.
TEST_F(KioskFailureTest, EachStudioFailureShowsItsTextAndChangesNothing) {
    struct Row {
        const char* name;
        // Empty means that no fault is set and the studio answers by itself.
        const char* endpoint;
        fakestudio::Fault fault;
        std::string pin;
        QString text;
        KioskStep step;
        bool signedOut;
    };
    const QString network = OnlineOrders::networkMessage();
    const std::vector<Row> rows{
        {"wrong PIN", "", {}, "999999", "No order has this PIN.", KioskStep::welcome, false},
        {"finished order", "POST /kiosk/redeem", {.status = 409, .body = studioError("This order is finished.")}, kPin,
         "This order is finished.", KioskStep::order, false},
        {"server down at the lookup", "POST /kiosk/lookup", {.drop = fakestudio::Fault::Drop::beforeAnswer}, kPin,
         network, KioskStep::welcome, false},
        {"server down at the redeem", "POST /kiosk/redeem", {.drop = fakestudio::Fault::Drop::beforeAnswer}, kPin,
         network, KioskStep::order, false},
        {"401 on the lookup", "POST /kiosk/lookup", {.status = 401, .body = studioError("Sign the kiosk in again.")},
         kPin, "Sign the kiosk in again.", KioskStep::welcome, true},
        {"401 on the redeem", "POST /kiosk/redeem", {.status = 401, .body = studioError("Sign the kiosk in again.")},
         kPin, "Sign the kiosk in again.", KioskStep::order, true},
    };
    // The application starts once for all rows; only the kiosk page is opened and closed for each.
    testsupport::waitForTask(app->init());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (*row.endpoint) studio.setFault(row.endpoint, row.fault);
        open();
        // A refusal at the lookup is returned here. For the redeem rows the lookup succeeds, the
        // step becomes the order, and the text has to be read from the controller after the second
        // call.
        std::optional<QString> shown = testsupport::waitForTask(kiosk->enterPin(qtext(row.pin)));
        if (kiosk->step() == KioskStep::order) {
            testsupport::waitForTask(kiosk->startOnlineSession());
            shown = kiosk->error();
            EXPECT_TRUE(kiosk->pin()) << "the PIN is kept for another try";
            EXPECT_TRUE(kiosk->preview());
        }
        // Only the beginning is compared, so the shown text may go on after it. No text at all
        // counts as empty and fails.
        EXPECT_EQ(shown.value_or(QString()).left(row.text.size()), row.text);
        EXPECT_EQ(kiosk->step(), row.step);
        EXPECT_FALSE(kiosk->order());
        EXPECT_FALSE(kiosk->busy());
        EXPECT_TRUE(app->drive().routes().empty());
        EXPECT_EQ(app->account().signedIn(), !row.signedOut);
        // Zero times disarms the endpoint, so that the next row meets only its own fault.
        if (*row.endpoint) studio.setFault(row.endpoint, {.times = 0});
        // A 401 signs the kiosk out; putting the key back lets the next row start signed in.
        app->kiosk().update({.kioskKey = qtext(studio.kioskKey())});
        kiosk->dispose();
        // Waits until the controller is really deleted and clears the pointer, so the next row
        // opens a fresh one.
        gone();
    }
}

TEST_F(KioskFailureTest, AnOrderWhoseTimeIsUpGoesStraightToTheQrAndIsFinishedEmpty) {
    // A second booking with its own PIN and id, whose end lies one minute before the test's now.
    book(-1min, "24680", "ord-late", "LT-1");
    start(false);
    ASSERT_NO_FATAL_FAILURE(enter("24680"));
    EXPECT_EQ(kiosk->step(), KioskStep::qr);
    // The request goes out after the step has changed, so the test ticks until the studio has
    // received it.
    ASSERT_TRUE(tickUntil([&] { return !requestsTo("/orders/ord-late/finish").empty(); }));
    EXPECT_EQ(Json::parse(requestsTo("/orders/ord-late/finish").front().body)["shots"], 0);
}

// The folder the sessions go in is a regular file: nothing starts, and the PIN works later.
TEST_F(KioskFailureTest, ASessionFolderThatCannotBeMadeStartsNothingAndThePinWorksLater) {
    start(false);
    fs::remove_all(studioFolder);
    testsupport::writeBytes(studioFolder, "not a folder");
    // The lookup succeeds with the folder blocked; the failure comes only when the session starts.
    ASSERT_EQ(testsupport::waitForTask(kiosk->enterPin(qtext(kPin))), std::nullopt);
    testsupport::waitForTask(kiosk->startOnlineSession());
    EXPECT_EQ(kiosk->error(), "The booth cannot save photos right now. Please ask the staff.");
    EXPECT_EQ(kiosk->step(), KioskStep::order);
    EXPECT_FALSE(kiosk->order());
    EXPECT_TRUE(kiosk->pin());
    // A route left behind would have Drive waiting on a session that never began.
    EXPECT_TRUE(app->drive().routes().empty());

    fs::remove(studioFolder);
    fs::create_directories(studioFolder);
    // The PIN is not entered again: the one kept after the failure is enough to start the session.
    testsupport::waitForTask(kiosk->startOnlineSession());
    EXPECT_EQ(kiosk->error(), std::nullopt);
    EXPECT_TRUE(kiosk->order());
    EXPECT_EQ(kiosk->step(), KioskStep::style);
}

TEST_F(KioskFailureTest, ACaptureErrorShowsTheShuttersTextAndKeepsTheShots) {
    ASSERT_NO_FATAL_FAILURE(shooting());
    // One good shot first, so that there is something to lose when the next capture fails.
    ASSERT_NO_FATAL_FAILURE(press());
    fujifilm->setOperation(ptp::kInitiateCapture, [](const tethra::simcam::SimRequest&) {
        return tethra::simcam::SimReply{.code = 0x2019};
    });
    kiosk->shoot();
    // The error and the end of the work are awaited together, because the call above returns
    // before the camera has answered.
    ASSERT_TRUE(tickUntil([&] { return app->shutter().lastError().has_value() && !app->shutter().busy(); }));
    EXPECT_TRUE(app->shutter().lastError()->contains("0x2019")) << app->shutter().lastError()->toStdString();
    EXPECT_EQ(kiosk->shots().size(), 1u);
    EXPECT_EQ(kiosk->step(), KioskStep::shooting);
}

// The camera takes the release but no photo ever comes: the next press shoots, and the
// finish counts the shots that came.
TEST_F(KioskFailureTest, AShotThatNeverArrivesLeavesTheNextPressFree) {
    ASSERT_NO_FATAL_FAILURE(shooting());
    fujifilm->loseShots(1);
    // Not the press helper, which would fail the test when no shot arrives.
    kiosk->shoot();
    // The shutter gives up only after a long wait, so the limit is raised from the default 30 s to
    // 120 s of booth time.
    ASSERT_TRUE(tickUntil([&] { return logHas("Fujifilm: no change reported after the shot"); }, 120s));
    ASSERT_TRUE(tickUntil([&] { return !app->shutter().busy(); }));
    // Time for a late photo to turn up, which the empty list below would then reveal.
    pass(5s);
    EXPECT_TRUE(kiosk->shots().empty());
    ASSERT_NO_FATAL_FAILURE(press());
    kiosk->finishShooting();
    ASSERT_TRUE(tickUntil([&] { return !requestsTo("/orders/ord-7/finish").empty(); }));
    // Two presses but one file, so the count sent is 1.
    EXPECT_EQ(Json::parse(requestsTo("/orders/ord-7/finish").front().body)["shots"], 1);
}

// While the camera is away nothing asks it for live view; once back, live view and the next shot.
TEST_F(KioskFailureTest, AnUnpluggedCameraIsLeftAloneUntilItIsBack) {
    ASSERT_NO_FATAL_FAILURE(shooting());
    // Live view has to be running before the plug is pulled, or its silence afterwards would prove
    // nothing.
    ASSERT_TRUE(tickUntil([&] { return kiosk->liveViewOn(); }));
    fujifilm->unplug();
    ASSERT_TRUE(tickUntil([&] { return app->camera().status() != CameraStatus::ready; }));
    // Marks the end of the log, so that only lines written while the camera is away are searched.
    const qsizetype tries = app->camera().log().size();
    pass(10s);
    EXPECT_FALSE(logHas("Live view: ", tries)) << "live view was asked of an absent camera";
    fujifilm->plugIn();
    ASSERT_TRUE(tickUntil([&] { return app->camera().status() == CameraStatus::ready; }));
    ASSERT_TRUE(tickUntil([&] { return app->camera().liveViewOn(); }));
    ASSERT_NO_FATAL_FAILURE(press());
}

// Drive refuses everything during the session: the guest still gets the QR and the kiosk
// resets; once Drive is back each file lands once in the order's folders, also after a restart.
TEST_F(KioskFailureTest, DriveDownDelaysTheFilesAndLosesNone) {
    // Far more refusals than two files should need, so no upload slips through before the faults
    // are cleared.
    drive.inject({.pathPrefix = "/upload", .times = 1000, .status = 503});
    ASSERT_NO_FATAL_FAILURE(shooting());
    ASSERT_NO_FATAL_FAILURE(press());
    ASSERT_NO_FATAL_FAILURE(press());
    kiosk->finishShooting();
    EXPECT_EQ(kiosk->step(), KioskStep::qr);
    ASSERT_TRUE(tickUntil([&] { return kiosk->step() == KioskStep::welcome; }, 95s));
    // Index 1 is the order's folder for originals.
    EXPECT_TRUE(namesIn(orderFolders[kOrderId][1]).empty());

    // A new start of the program, with Drive back.
    kiosk->dispose();
    // The controller was built on the application, so it has to be gone before the application is
    // reset.
    gone();
    // The secrets are written in a task of their own; the new start needs them, so the old
    // application must not go before they are stored.
    testsupport::waitForTask(app->kiosk().secretsWritten());
    app.reset();
    SettingsStore::instance().flush();
    // Flushing and then reading back leaves the new start with what reached the disk, not what was
    // still in memory.
    SettingsStore::instance().reload();
    drive.clearFaults();
    app = std::make_unique<AppController>(hub.appEnd(), options());
    testsupport::waitForTask(app->init());
    ASSERT_TRUE(tickUntil([&] { return namesIn(orderFolders[kOrderId][1]).size() == 2; }, 400s));
    // Both files are there already; the extra half minute gives a repeated upload time to show as
    // a third.
    pass(30s);
    EXPECT_EQ(namesIn(orderFolders[kOrderId][1]).size(), 2u) << "a file went up twice";
}

TEST_F(KioskFailureTest, AFinishThatKeepsFailingStillRemovesTheRoute) {
    // No number of times is given: the refusals last through all the retries.
    studio.setFault("POST /kiosk/orders/<id>/finish", {.status = 500, .body = studioError("Down for maintenance.")});
    ASSERT_NO_FATAL_FAILURE(shooting());
    // Copied now, while the session is open, because the checks below run after the shooting has
    // ended.
    const fs::path session = *kiosk->sessionFolder();
    kiosk->finishShooting();
    pass(60s);
    EXPECT_TRUE(app->drive().routes().contains(session)) << "removed before the retries ended";
    ASSERT_TRUE(tickUntil([&] { return !app->drive().routes().contains(session); }, 500s));
    // The finish is tried five times in all, and the route goes only once they have failed.
    EXPECT_EQ(requestsTo("/orders/ord-7/finish").size(), 5u);
}

}  // namespace
}  // namespace kiosktest
