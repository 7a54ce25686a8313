// An event from its start to its end: shots from the camera adopted, styled and on the
// event's Drive folders, prints in each of its frames on the CUPS printer and in its Drive
// prints folder, the counts told to the studio, a restart that resumes the event's folder.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "event_fixture.h"
#include "tests/app/support/log_capture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::waitForTask;

// The static copy lives as long as the program, so the frames and picks below can all use this one
// reference.
const BoothFrameStyle& wedding() {
    static const BoothFrameStyle style = *BoothFrameStyle::byId("wedding");
    return style;
}

// The mean of the channels' absolute differences, the sheet scaled to the page.
double differenceFrom(const cv::Mat& page, const fs::path& sheet) {
    cv::Mat scaled;
    // The explicit size decides the result and the two zero scale factors are ignored. The sheet's
    // proportions are not kept, so a page printed with margins or cropped differs from it. An
    // unreadable sheet gives an empty picture, on which the resize throws; the caller checks that
    // the file exists first.
    cv::resize(cv::imread(sheet.string()), scaled, page.size(), 0, 0, cv::INTER_AREA);
    cv::Mat difference;
    cv::absdiff(page, scaled, difference);
    // On 8-bit pictures the result runs from 0 for equal ones to 255. Channel means of 6, 12 and
    // 18 give 12.
    const cv::Scalar mean = cv::mean(difference);
    return (mean[0] + mean[1] + mean[2]) / 3;
}

// Keeps the order of the list. Names can be compared across a restart, while photo pointers belong
// to the controller that made them.
std::vector<std::string> namesOf(const std::vector<PhotoPtr>& photos) {
    std::vector<std::string> names;
    for (const PhotoPtr& photo : photos) names.push_back(photo->path().filename().string());
    return names;
}

TEST_F(EventTest, ShotsGoToTheEventsDriveAndEachFramePrintsItsSheet) {
    startProgram();
    const StudioEvent event = eventNamed("Lan & Minh");
    const FrameChoice single = FrameChoice::ofBuiltIn(wedding(), StripLayout::single4x6);
    // Its windows start at 100, 620 and 1140 and are 480 high, so the last ends at 1620, inside
    // the 1800 of the frame.
    const SlotFrame threeSlots = slotFrame(3);
    const EventSetup setup(EventSetup::Fields{
        .frame = wedding(),
        .frames = {single, single.inLayout(StripLayout::grid4x6), FrameChoice::ofSlot(threeSlots)},
        .printLimit = 10,
        .caption = QStringLiteral("Lan & Minh"),
        .lookId = QStringLiteral("bw-classic")});
    EventController& booth = open();
    begin(event, setup, 0);
    // A failed assertion inside the helper above ends only that helper, so the folder is checked
    // again here before anything dereferences it.
    ASSERT_TRUE(booth.sessionFolder());
    EXPECT_EQ(booth.layout(), StripLayout::single4x6) << "the first choice's layout";

    // Four shots, as the grid frame below needs the most photos, four. The helper waits for the
    // event to list each shot before it takes the next.
    shootUntil(4);
    for (const PhotoPtr& shot : booth.shots()) {
        EXPECT_EQ(shot->path().parent_path(), *booth.sessionFolder());
        EXPECT_NE(shot->adjustments(), Adjustments{}) << "styled with the event's look";
    }
    // Styling and uploads go on by themselves, so both are awaited before the files on Drive are
    // counted.
    waitForTask(booth.style().stylingRuns());
    ASSERT_TRUE(drained());
    EXPECT_EQ(filesIn(*event.originalsId).size(), 4u);
    EXPECT_EQ(filesIn(*event.editedId).size(), 4u);

    struct Print {
        const char* name;
        EventController::FramePick pick;
        std::size_t photos;
        const char* sheet;
    };
    // The order matters. The three sheets carry the same time in their names, so the second and
    // the third printed are told apart by "-1" and "-2".
    const Print prints[] = {
        {"one photo", {.builtIn = wedding(), .layout = StripLayout::single4x6}, 1, "Strip 2025-03-07 14.05.09.jpg"},
        {"grid", {.builtIn = wedding(), .layout = StripLayout::grid4x6}, 4, "Strip 2025-03-07 14.05.09-1.jpg"},
        {"slot frame", {.slot = threeSlots}, 3, "Strip 2025-03-07 14.05.09-2.jpg"},
    };
    int printed = 0;
    for (const Print& print : prints) {
        SCOPED_TRACE(print.name);
        waitForTask(booth.chooseFrame(print.pick));
        EXPECT_EQ(booth.needed(), int(print.photos));
        // Taken before the order, so that the check below proves a new job reached the printer and
        // the PDF read is not that of an earlier round.
        const int before = testsupport::newestJobId(testsupport::kPdfPrinter);
        const EventPrintJob& job = printNewest();
        EXPECT_EQ(job.state, EventPrintState::done) << job.error.value_or("").toStdString();
        EXPECT_EQ(job.photos.size(), print.photos);
        ++printed;
        EXPECT_EQ(booth.prints(), printed);
        // With the limit of 10 the rounds leave 9, 8 and 7.
        EXPECT_EQ(booth.printsLeft(), 10 - printed);
        EXPECT_EQ(booth.step(), EventStep::shooting) << "the guest is back at the camera";

        const fs::path sheet = sheets() / print.sheet;
        ASSERT_TRUE(fs::exists(sheet));
        const int jobId = testsupport::newestJobId(testsupport::kPdfPrinter);
        ASSERT_GT(jobId, before);
        const fs::path pdf = testsupport::pdfOfJob(jobId);
        const testsupport::PdfFacts facts = testsupport::readPdf(pdf);
        EXPECT_EQ(facts.pages, 1);
        // PDF sizes are in points, 72 to the inch: 288 x 432 is a page of 4 x 6 inches.
        EXPECT_NEAR(facts.width, 288, 0.5);
        EXPECT_NEAR(facts.height, 432, 0.5);
        // The two never match exactly, as the sheet is a JPEG and both pictures are resampled; 12
        // of 255 leaves room for that.
        EXPECT_LT(differenceFrom(testsupport::renderPdfPage(pdf, 1, 50), sheet), 12) << "the sheet fills the page";
    }
    ASSERT_TRUE(drained());
    std::vector<std::string> onPrints;
    for (const fake_drive::File& file : filesIn(*event.printsId)) onPrints.push_back(file.name);
    std::sort(onPrints.begin(), onPrints.end());
    std::vector<std::string> written{prints[0].sheet, prints[1].sheet, prints[2].sheet};
    // Both lists are sorted, so the order of the uploads does not count. The table's own order
    // would not do: "-" sorts before ".", which puts the "-1" and "-2" sheets ahead of the first
    // one.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(onPrints, written);
    EXPECT_EQ(stored()->prints, 3);
    EXPECT_EQ(leftovers(), QStringList{});

    booth.leave();
    ASSERT_TRUE(eventually([&] { return statsSent().size() == 1; }));
    EXPECT_EQ(statsSent()[0], (nlohmann::json{{"shots", 4}, {"prints", 3}}));
    EXPECT_TRUE(stored()) << "the event goes on after staff leave";
    booth.end();
    ASSERT_TRUE(eventually([&] { return statsSent().size() == 2; }));
    // Each message carries the event's totals, not what was added since the last one, so the
    // second repeats the first.
    EXPECT_EQ(statsSent()[1], (nlohmann::json{{"shots", 4}, {"prints", 3}}));
    EXPECT_FALSE(stored());
    EXPECT_FALSE(booth.event());
}

TEST_F(EventTest, ARestartResumesTheEventsFolderAndAnotherEventNeverTakesIt) {
    startProgram();
    open();
    begin(eventNamed("Lan & Minh"), EventSetup{}, 0);
    shootUntil(3);
    ASSERT_TRUE(drained());
    // The folder and the names are copies, as the controllers they come from are destroyed before
    // they are compared.
    const fs::path folder = *events->sessionFolder();
    const std::vector<std::string> names = namesOf(events->shots());

    // Written out and read back, so the saved event comes from the stored settings and not from
    // what this run still holds in memory.
    SettingsStore::instance().flush();
    SettingsStore::instance().reload();
    remake();
    waitForTask(controller->init());
    const std::optional<SavedEvent> saved = EventController::saved();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->folder, folder);
    open();
    // The folder handed over is what makes this start a resumption; the starts that pass none get
    // a folder of their own.
    begin(saved->event, saved->setup, int(saved->prints), saved->folder);
    EXPECT_EQ(events->sessionFolder(), folder);
    EXPECT_EQ(namesOf(events->shots()), names) << "oldest first";
    EXPECT_EQ(controller->library().folder(), folder);
    ASSERT_TRUE(drained());
    // One file for each name: the resumed event does not upload its earlier shots a second time.
    for (const std::string& name : names) EXPECT_EQ(onDrive(name).size(), 1u) << name;

    // "Lan" is in the first event's name, yet its folder is not this event's.
    open();
    begin(eventNamed("Lan", "ev-2"), EventSetup{}, 0);
    ASSERT_TRUE(events->sessionFolder());
    EXPECT_NE(*events->sessionFolder(), folder);
    EXPECT_TRUE(events->shots().empty());
}

TEST_F(EventTest, AStoredEventThatCannotBeReadIsSetAside) {
    startController();
    SettingsStore& store = SettingsStore::instance();
    // Well-formed JSON, but with a number for the caption, so it is the content that fails to read
    // and not the syntax.
    const QString unreadable = QStringLiteral(R"({"event":{"event":{"id":"ev-1","name":"A"}},"setup":{"caption":7}})");
    store.setString("event.current", unreadable);
    // Made before the read, so that it catches the line the read logs.
    testsupport::LogCapture log;
    EXPECT_FALSE(EventController::saved());
    EXPECT_EQ(store.getString("event.current.broken"), unreadable);
    // The text was moved and not copied: with the key gone, the next start does not stumble over
    // it again.
    EXPECT_FALSE(store.getString("event.current"));
    EXPECT_TRUE(log.contains("[event] session: "));
}

TEST_F(EventTest, ALookTakenOffStaysOffAfterARestart) {
    startController();
    open();
    begin(eventNamed("Lan & Minh"), EventSetup(EventSetup::Fields{.lookId = "bw-classic"}), 0);
    events->style().openStyle();
    ASSERT_TRUE(events->style().styleOpen());
    events->style().chooseLook(QString());
    // Choosing a look only changes the open style panel; applying it closes the panel and writes
    // the setup to the stored event.
    events->applyStyle();
    EXPECT_FALSE(events->style().styleOpen());
    EXPECT_EQ(stored()->setup.lookId(), QString());

    SettingsStore::instance().flush();
    SettingsStore::instance().reload();
    const std::optional<SavedEvent> saved = EventController::saved();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->setup.lookId(), QString());
    open();
    begin(saved->event, saved->setup, 0, saved->folder);
    EXPECT_EQ(events->style().appliedStyle().lookId(), QString());
}

TEST_F(EventTest, EndClosesTheEventsOwnSessionAndLeavesTheCurrentOneOpen) {
    startController();
    open();
    begin(eventNamed("Lan & Minh"), EventSetup{}, 0);
    const fs::path own = *events->sessionFolder();
    // Started after the event's session, so the booth's current session is the walk-in. Ending the
    // event must therefore find its own session by folder and not finish whichever is current.
    const BoothSession walkIn = waitForTask(controller->booth().start(QStringLiteral("Walk-in"), false));
    events->end();
    for (const BoothSession& session : controller->booth().recent()) {
        if (session.folder == own) {
            EXPECT_TRUE(session.finished);
        } else if (session.folder == walkIn.folder) {
            EXPECT_FALSE(session.finished);
        }
    }
    ASSERT_TRUE(controller->booth().current());
    EXPECT_EQ(controller->booth().current()->folder, walkIn.folder);
    EXPECT_FALSE(stored());
    // The ended event's folder no longer has a Drive route.
    EXPECT_EQ(controller->drive().routes().count(own), 0u);
}

// The review of a new shot lasts two seconds of the steady clock; an older shot that is open
// keeps a new shot from starting one, and a shot of another folder is not the event's.
TEST_F(EventTest, ANewShotIsReviewedForTwoSecondsUnlessAnOlderOneIsOpen) {
    startController();
    open();
    begin(eventNamed("Lan & Minh"), EventSetup{}, 0);
    const PhotoPtr first = addShot("a.jpg");
    ASSERT_EQ(events->shots().size(), 1u);
    EXPECT_EQ(events->reviewPhoto(), first);
    // The fixture turns the ticker off, so the review moves on only by these ticks: 1500 ms leave
    // 500, and the next 500 reach the two seconds exactly, which already ends it.
    time.advance(std::chrono::milliseconds(1500));
    events->tick();
    EXPECT_EQ(events->reviewPhoto(), first);
    EXPECT_EQ(events->reviewLeft(), std::chrono::milliseconds(500));
    time.advance(std::chrono::milliseconds(500));
    events->tick();
    EXPECT_FALSE(events->reviewPhoto());

    events->view(first);
    const PhotoPtr second = addShot("b.jpg");
    EXPECT_EQ(events->shots().size(), 2u);
    EXPECT_FALSE(events->reviewPhoto()) << "an older shot is open";
    EXPECT_EQ(events->viewing(), first);

    const fs::path elsewhere = testsupport::makeTempDir("elsewhere") / "c.jpg";
    cv::imwrite(elsewhere.string(), cv::Mat(60, 80, CV_8UC3, cv::Scalar(1, 2, 3)));
    library().add(elsewhere, {.select = false});
    EXPECT_EQ(namesOf(events->shots()), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

// One photo may fill several slots; with every slot full a tap takes a photo out or slides
// the picks along.
TEST_F(EventPrintTest, PicksFillTheSlotsInTurn) {
    startEvent();
    const PhotoPtr c = addShot("c.jpg");
    // A copy of the list, which the references to its first two photos below depend on.
    const std::vector<PhotoPtr> shots = events->shots();
    const PhotoPtr& a = shots[0];
    const PhotoPtr& b = shots[1];
    events->openPrint();
    EXPECT_EQ(events->picks(), std::vector<PhotoPtr>{c}) << "the newest shot first";
    events->chooseLayout(StripLayout::stack4x6x3);
    ASSERT_EQ(events->needed(), 3);
    struct Case {
        std::vector<PhotoPtr> picks;
        PhotoPtr tap;
        std::vector<PhotoPtr> after;
    };
    // With a slot free, a tap adds the photo even if it is picked already. With all three full,
    // tapping a picked photo removes its last place, so a, b, a becomes a, b; tapping another
    // drops the first pick and appends, so a, b, a becomes b, a, c.
    for (const Case& t : {Case{{a, b}, a, {a, b, a}}, Case{{a, b, a}, a, {a, b}}, Case{{a, b, a}, c, {b, a, c}}}) {
        events->clearPicks();
        for (const PhotoPtr& pick : t.picks) events->togglePick(pick);
        events->togglePick(t.tap);
        EXPECT_EQ(events->picks(), t.after);
    }
    // Slots count from 0, so with three picks the last is 2, and 3 changes nothing.
    events->unpickAt(3);
    EXPECT_EQ(events->picks(), (std::vector<PhotoPtr>{b, a, c})) << "no such slot";
    events->unpickAt(0);
    EXPECT_EQ(events->picks(), (std::vector<PhotoPtr>{a, c}));
    events->togglePick(b);
    // The picks are a, c, b here, and the change to one slot cuts them from the end.
    events->chooseLayout(StripLayout::single4x6);
    EXPECT_EQ(events->picks(), std::vector<PhotoPtr>{a}) << "the first pick stays";
    EXPECT_FALSE(events->printsLeft()) << "no limit";
    EXPECT_TRUE(events->canPrint());

    events->closePrint();
    events->view(b);
    // Opening with a photo picks that one in place of the newest, replaces the picks left from
    // before and closes the viewed shot.
    events->openPrint(events->viewing());
    EXPECT_EQ(events->picks(), std::vector<PhotoPtr>{b});
    EXPECT_FALSE(events->viewing());
    EXPECT_EQ(events->step(), EventStep::print);
}

}  // namespace
