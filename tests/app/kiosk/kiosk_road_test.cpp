// A guest's whole session on the real services, from the PIN to the reset.
#include "tests/app/kiosk/kiosk_fixture.h"

#include "app/support/folder_member.h"

namespace kiosktest {
namespace {

// The tests share one booking made in SetUp() and differ in where the session is broken off or
// overlapped. Most waits go through tickUntil(), which polls a condition, so a condition has to
// describe the end of the work and not a state that also holds before it starts.
class KioskRoadTest : public KioskTest {
protected:
    // Runs before each test body, so enter() and the default PIN find a booking. A test that needs
    // a second guest calls book() itself with another PIN and order ID.
    void SetUp() override { bookWithDrive(); }

    // The Drive folders of the default order, by position: index 1 takes the camera's originals, 2
    // the edited copies and 3 the video. The tests below count files by these positions, so a
    // change of their order changes what is counted.
    const std::array<std::string, 4>& folders() { return orderFolders[kOrderId]; }
};

// The steps run order, style, shooting, qr and back to welcome. Each change of step is an ASSERT,
// because the calls after it depend on the step before having been reached.
TEST_F(KioskRoadTest, TheClassicSkinTakesTheGuestFromThePinToTheQrAndDeliversEverything) {
    kioskSettings({{"recordVideo", true}});
    // The language before the guest arrives. The guest switches to Vietnamese further down, so
    // finding English again at the end proves a reset and not a language that was left alone.
    Language::instance().set(AppLanguage::en);
    start();
    readyCamera(2);

    // The PIN shows the booking first.
    ASSERT_EQ(testsupport::waitForTask(kiosk->enterPin(qtext(kPin))), std::nullopt);
    ASSERT_EQ(kiosk->step(), KioskStep::order);
    ASSERT_TRUE(kiosk->preview());
    EXPECT_EQ(kiosk->preview()->code, kCode);
    // Chosen at the booking, before the session starts. The video's file name is checked against
    // this language after delivery.
    kiosk->setLanguage(AppLanguage::vi);

    testsupport::waitForTask(kiosk->startOnlineSession());
    ASSERT_EQ(kiosk->step(), KioskStep::style) << (kiosk->error() ? kiosk->error()->toStdString() : "");
    ASSERT_TRUE(kiosk->sessionFolder());
    // A copy, since the folder serves as the key to the Drive routes until the delivery is over,
    // when the session itself may have moved on.
    const fs::path session = *kiosk->sessionFolder();
    EXPECT_TRUE(session.filename().string().ends_with(std::string(" – ") + kCode + " Thu Hà")) << session;
    EXPECT_EQ(app->library().folder(), session);
    // An ASSERT, because at() on the next line needs the key to be there. The same key
    // disappearing later is the sign that the delivery has ended.
    ASSERT_TRUE(app->drive().routes().contains(session));
    EXPECT_EQ(app->drive().routes().at(session).route(), kOrderId);

    // The style step's sample is a camera shot, outside the library.
    ASSERT_TRUE(tickUntil([&] { return kiosk->sample() != nullptr; })) << "no sample";
    // The path is kept by value: after the reset sample() is null, yet the file still has to be
    // looked for on disk.
    const fs::path sample = kiosk->sample()->path();
    EXPECT_TRUE(liesDirectlyIn(sample, KioskController::sampleFolder()));
    EXPECT_TRUE(app->library().photos().empty());
    EXPECT_EQ(kiosk->style().stylePhoto(), kiosk->sample());

    kiosk->style().chooseLook(QStringLiteral("film-warm"));
    kiosk->beginShooting();
    ASSERT_EQ(kiosk->step(), KioskStep::shooting);
    // The look picked in the style step becomes the applied style once shooting begins, and the
    // shots taken below carry its ID.
    EXPECT_EQ(kiosk->style().appliedStyle().lookId(), "film-warm");

    constexpr int kShots = 3;
    for (int shot = 0; shot < kShots; ++shot) {
        SCOPED_TRACE(shot);
        // An ASSERT inside a helper returns from the helper alone. This wrapper stops the test as
        // well, so back() is not called on an empty list of shots.
        ASSERT_NO_FATAL_FAILURE(press());
        const PhotoPtr taken = kiosk->shots().back();
        EXPECT_EQ(taken->lookId(), "film-warm");
        // Both halves count: a path says that a copy exists, while styling() tells whether work on
        // the shot still goes on. The recipe is compared once both have settled.
        ASSERT_TRUE(tickUntil([&] { return taken->exportedPath() && !kiosk->style().styling(*taken); }))
            << "no edited copy";
        // The recipe is the edit the copy was made from. Equal to the shot's adjustments, it marks
        // the copy as current; the stale copy test below starts from the unequal case.
        EXPECT_EQ(taken->exportedRecipe(), taken->adjustments());
    }

    kiosk->finishShooting();
    ASSERT_EQ(kiosk->step(), KioskStep::qr);
    EXPECT_EQ(kiosk->order()->orderUrl, "https://studio.example/o/KX-77");
    EXPECT_EQ(kiosk->qrSeconds(), 90);
    ASSERT_TRUE(app->booth().recent().front().finished);

    // On the fakes: the finish with its shots, every file in the order's folders, the report.
    ASSERT_TRUE(tickUntil([&] { return !requestsTo("/orders/ord-7/finish").empty(); }, 20s));
    EXPECT_EQ(Json::parse(requestsTo("/orders/ord-7/finish").front().body)["shots"], kShots);
    // Three shots give three originals and three edited copies, plus one video. The long limit
    // covers making the video as well as sending the files.
    ASSERT_TRUE(tickUntil([&] { return namesIn(folders()[1]).size() == kShots && namesIn(folders()[2]).size() == kShots &&
                                       namesIn(folders()[3]).size() == 1; },
                          60s));
    EXPECT_EQ(namesIn(folders()[3]), std::vector<std::string>{"Video ảnh KX-77.mp4"}) << "named in the guest's language";
    ASSERT_TRUE(tickUntil([&] { return !app->drive().routes().contains(session); }, 20s));
    ASSERT_TRUE(tickUntil([&] { return !requestsTo("/orders/ord-7/uploads").empty(); }, 20s));

    // After the QR's time the kiosk welcomes the next guest as it was.
    ASSERT_TRUE(tickUntil([&] { return kiosk->step() == KioskStep::welcome; }, 95s));
    EXPECT_EQ(Language::instance().language(), AppLanguage::en);
    EXPECT_FALSE(fs::exists(sample));
    EXPECT_EQ(kiosk->sample(), nullptr);
    EXPECT_FALSE(app->camera().liveViewOn());
    EXPECT_FALSE(kiosk->order());
    EXPECT_TRUE(kiosk->shots().empty());
}

// The skins with screens of their own skip the booking: Velmoor straight to shooting,
// Christmas to the style step.
TEST_F(KioskRoadTest, SkinsWithTheirOwnScreensGoFromThePinStraightIn) {
    // One controller serves both skins in turn, so the second round also shows that the first
    // session left nothing in its way.
    start(false);
    for (const auto& [skin, step] : {std::pair{"velmoor", KioskStep::shooting}, std::pair{"christmas", KioskStep::style}}) {
        SCOPED_TRACE(skin);
        app->kiosk().update({.themeId = QString::fromLatin1(skin)});
        // Each skin has a PIN and order of its own, such as "7velmoor" with "ord-velmoor", so the
        // second round cannot resume the first one's session.
        const std::string pin = std::string("7") + skin;
        book(30min, pin, std::string("ord-") + skin, std::string("S-") + skin);
        ASSERT_EQ(testsupport::waitForTask(kiosk->enterPin(qtext(pin))), std::nullopt);
        EXPECT_EQ(kiosk->step(), step);
        // The style step is stage 0 and shooting is stage 1, so the skin that skips the style step
        // starts at the second stage.
        EXPECT_EQ(stage(kiosk->step()), step == KioskStep::style ? 0 : 1);
        EXPECT_FALSE(kiosk->preview());
        // Ending the session and skipping what follows brings the kiosk back to welcome, where the
        // next round's PIN can be entered.
        kiosk->endSession();
        kiosk->staffSkip();
        EXPECT_EQ(kiosk->step(), KioskStep::welcome);
    }
}

// The guest's phone: its first answer only sets the count, a press fires but never cancels a
// countdown, and a closed shutter ends the listening.
TEST_F(KioskRoadTest, ThePhonesPressesFireTheShutterWhileTheOrderTakesThem) {
    kioskSettings({{"themeId", "velmoor"}});
    // This press is made before the session exists, so it is already part of the count in the
    // first answer and must not fire.
    studio.press(kOrderId);
    start();
    readyCamera(2);
    ASSERT_NO_FATAL_FAILURE(enter());
    // Two requests mean that the first answer has come back and been dealt with. Checking after
    // one could pass before the old press had been seen at all.
    ASSERT_TRUE(tickUntil([&] { return requestsTo("/orders/ord-7/shutter").size() >= 2; }));
    // Time for a wrongly fired shot to turn up, since a shot that does not happen gives nothing to
    // wait for.
    pass(3s);
    EXPECT_TRUE(kiosk->shots().empty()) << "the press before shooting fired";

    studio.press(kOrderId);
    ASSERT_TRUE(tickUntil([&] { return kiosk->shots().size() == 1; }, 20s));

    app->tetherSettings().setCountdown(3);
    kiosk->shoot();
    ASSERT_TRUE(app->shutter().countdown());
    const std::size_t asked = requestsTo("/orders/ord-7/shutter").size();
    studio.press(kOrderId);
    // The limit of 2 s is shorter than the 3 s countdown, so the check after it still finds the
    // countdown running unless the phone's press stopped it.
    ASSERT_TRUE(tickUntil([&] { return requestsTo("/orders/ord-7/shutter").size() > asked; }, 2s));
    EXPECT_TRUE(app->shutter().countdown()) << "the phone cancelled the countdown";
    ASSERT_TRUE(tickUntil([&] { return kiosk->shots().size() == 2; }, 20s));

    studio.closeShutter(kOrderId);
    (void)tickUntil([] { return false; }, 2s);
    // Counted after two quiet seconds, so a request already under way when the shutter closed is
    // not taken for a new one.
    const std::size_t last = requestsTo("/orders/ord-7/shutter").size();
    studio.press(kOrderId);
    pass(40s);
    EXPECT_EQ(requestsTo("/orders/ord-7/shutter").size(), last) << "asked again after the shutter closed";
    EXPECT_EQ(kiosk->shots().size(), 2u);
}

// The page closed at each wait of the session's work: the work ends without it and the
// controller is deleted once the last of its tasks is done.
TEST_F(KioskRoadTest, ThePageClosedDuringTheWorkOfASessionLeavesNothingBroken) {
    enum class Moment { lookup, sample, editedCopy, delivery };
    for (const Moment moment : {Moment::lookup, Moment::sample, Moment::editedCopy, Moment::delivery}) {
        SCOPED_TRACE(int(moment));
        // The first round sets up the services and the camera. Later rounds find them standing and
        // only open the kiosk again after the last one was disposed of.
        if (!fujifilm) {
            start();
            readyCamera(2);
        } else {
            open();
        }
        // The moment's number keeps the rounds apart: lookup uses PIN "90" with "ord-m0", delivery
        // PIN "93" with "ord-m3". A shared order would bring back shots of an earlier round.
        const std::string pin = "9" + std::to_string(int(moment));
        const std::string id = "ord-m" + std::to_string(int(moment));
        book(30min, pin, id, "M-" + std::to_string(int(moment)));
        if (moment == Moment::lookup) {
            // The answer is held back 300 ms, once, so that the disposal falls while the lookup is
            // waiting. The task is started and not waited for, which leaves the test free to close
            // the page meanwhile.
            studio.setFault("POST /kiosk/lookup", {.beforeHeaders = 300ms, .times = 1});
            const auto looking = testsupport::startTask(kiosk->enterPin(qtext(pin)));
            ASSERT_TRUE(eventually([&] { return !requestsTo("/kiosk/lookup").empty(); }));
            kiosk->dispose();
            ASSERT_NO_FATAL_FAILURE(gone());
            EXPECT_TRUE(looking->done);
            studio.clearRequests();
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(enter(pin));
        ASSERT_EQ(kiosk->step(), KioskStep::style);
        if (moment == Moment::sample) {
            // Proves that the sample is still being made. Had it been finished, the disposal would
            // test nothing about this wait.
            ASSERT_TRUE(kiosk->sampling());
            kiosk->dispose();
            ASSERT_NO_FATAL_FAILURE(gone());
            EXPECT_TRUE(fs::is_empty(KioskController::sampleFolder())) << "a sample of nobody's stayed";
            continue;
        }
        ASSERT_TRUE(tickUntil([&] { return kiosk->sample() != nullptr; }));
        kiosk->style().chooseLook(QStringLiteral("film-warm"));
        kiosk->beginShooting();
        ASSERT_NO_FATAL_FAILURE(press());
        // The shot and the folder are copied out while the controller exists, since both are
        // needed after it is gone.
        const PhotoPtr shot = kiosk->shots().back();
        const fs::path session = *kiosk->sessionFolder();
        if (moment == Moment::editedCopy) {
            ASSERT_TRUE(kiosk->style().styling(*shot));
            kiosk->dispose();
            ASSERT_NO_FATAL_FAILURE(gone());
            // The copy under way is still completed after the controller's end; the shot, held
            // here, receives its path.
            ASSERT_TRUE(tickUntil([&] { return shot->exportedPath().has_value(); }));
            continue;
        }
        kiosk->finishShooting();
        // Nothing is awaited between finishing and closing, so the delivery has to run to its end
        // without the controller that started it.
        kiosk->dispose();
        ASSERT_NO_FATAL_FAILURE(gone());
        ASSERT_TRUE(tickUntil([&] { return !app->drive().routes().contains(session); }));
        EXPECT_FALSE(requestsTo("/orders/" + id + "/finish").empty());
    }
}

// The first guest's delivery runs on while the next one starts: none of its files land in
// the next guest's folder.
TEST_F(KioskRoadTest, TheNextGuestGetsNoFileOfTheLastOnesDelivery) {
    kioskSettings({{"recordVideo", true}, {"themeId", "velmoor"}});
    start();
    readyCamera(2);
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_NO_FATAL_FAILURE(press());
    ASSERT_NO_FATAL_FAILURE(press());
    const fs::path first = *kiosk->sessionFolder();
    kiosk->finishShooting();
    // Leaves the QR at once, without its 90 seconds, so the next guest enters while the first
    // delivery is still under way.
    kiosk->staffSkip();
    book(30min, "112233", "ord-8", "KX-88");
    ASSERT_NO_FATAL_FAILURE(enter("112233"));
    const fs::path second = *kiosk->sessionFolder();
    ASSERT_NE(first, second);
    // The second folder is examined only after the first delivery has ended. Looked at earlier, it
    // could be empty simply because no file had been written yet.
    ASSERT_TRUE(tickUntil([&] { return !app->drive().routes().contains(first); }, 60s));
    EXPECT_TRUE(fs::exists(first / "Photo video KX-77.mp4"));
    // The second guest takes no shot, so whatever is found here, at any depth, came from
    // elsewhere.
    for (const auto& entry : fs::recursive_directory_iterator(second))
        ADD_FAILURE() << "the next guest's folder holds " << entry.path();
}

// The guest left mid-session and the booth started again: the same PIN resumes the session,
// its shots come back, and each file reaches the order's Drive once.
TEST_F(KioskRoadTest, AGuestWhoLeftMidSessionResumesItWithEveryShot) {
    kioskSettings({{"themeId", "velmoor"}});
    start();
    readyCamera(2);
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_NO_FATAL_FAILURE(press());
    ASSERT_NO_FATAL_FAILURE(press());
    const fs::path session = *kiosk->sessionFolder();
    kiosk->dispose();
    ASSERT_NO_FATAL_FAILURE(gone());

    open();
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_EQ(*kiosk->sessionFolder(), session);
    // The two earlier shots are back before the third is taken, which makes three files of each
    // kind the right total.
    ASSERT_EQ(kiosk->shots().size(), 2u);
    ASSERT_NO_FATAL_FAILURE(press());
    kiosk->finishShooting();
    ASSERT_TRUE(tickUntil([&] { return !app->drive().routes().contains(session); }, 60s));
    // At least three, not exactly three: a duplicate must not keep the wait from ending, since the
    // checks below are there to report it.
    ASSERT_TRUE(tickUntil([&] { return namesIn(folders()[2]).size() >= 3 && app->drive().queue().empty(); }, 120s));
    // Time for a late second upload to arrive before the names are counted.
    pass(30s);
    for (const int kind : {1, 2}) {
        SCOPED_TRACE(kind == 1 ? "originals" : "edited copies");
        const std::vector<std::string> names = namesIn(folders()[kind]);
        EXPECT_EQ(names.size(), 3u);
        // A set drops repeats, so four names with one pair alike would give three against four.
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "a file went up twice";
    }
}

// An edited copy made before the shot's edit changed is stale: the delivery makes it again
// from the edit of now and sends that one.
TEST_F(KioskRoadTest, AStaleEditedCopyIsMadeAgainAfterTheSession) {
    kioskSettings({{"themeId", "velmoor"}});
    start();
    readyCamera(2);
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_NO_FATAL_FAILURE(press());
    const PhotoPtr shot = kiosk->shots().back();
    ASSERT_TRUE(tickUntil([&] { return shot->exportedPath() && !kiosk->style().styling(*shot); }));
    // The first copy has to be on the Drive before the edit changes. Otherwise it might be
    // replaced while still queued, and the final count of two would not hold.
    ASSERT_TRUE(tickUntil([&] { return namesIn(folders()[2]).size() == 1; }, 60s));
    app->library().setAdjustments(*shot, shot->adjustments().copyWith({.exposure = 0.4}), "Adjust");
    // Confirms that the new exposure has made the copy stale, without which the rest would prove
    // nothing.
    ASSERT_NE(shot->exportedRecipe(), shot->adjustments());

    kiosk->finishShooting();
    ASSERT_TRUE(tickUntil([&] { return !app->drive().routes().contains(shot->path().parent_path()); }, 60s));
    EXPECT_EQ(shot->exportedRecipe(), shot->adjustments());
    // Three uploads are expected: the original, the first edited copy and the one made again.
    ASSERT_TRUE(tickUntil([&] { return drive.uploads().size() >= 3 && app->drive().queue().empty(); }, 60s));
    int edited = 0;
    // Adds one for each upload that has the edited copies' folder among its parents. The copy from
    // before the edit and the one after it give 2; the original lies in another folder and adds 0.
    for (const fake_drive::File& file : drive.uploads())
        edited += std::find(file.parents.begin(), file.parents.end(), folders()[2]) != file.parents.end();
    EXPECT_EQ(edited, 2) << "the copy of the edit of now was not sent";
}

}  // namespace
}  // namespace kiosktest
