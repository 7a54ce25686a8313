// Prints that fail give their count back, and the limit holds: the failures of composing,
// printing and the dialog, Drive away while printing, frames that do not get ready, and picks
// that do not fit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintDialog>
#include <QTimer>

#include "event_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::waitForTask;

// Answers the print dialog as soon as it shows, as an operator would.
class DialogAnswer {
public:
    // Polls every 10 ms rather than answering once, because the dialog opens at some later moment.
    // The timer also fires inside the event loop a modal dialog runs, so code blocked in that
    // dialog still gets its answer.
    explicit DialogAnswer(bool accept) {
        QObject::connect(&timer_, &QTimer::timeout, [accept] {
            // The test has no pointer to the dialog, so the top-level widgets are searched. The
            // visibility check passes over a dialog that exists but is not shown, such as one
            // already closed.
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QPrintDialog*>(widget);
                if (dialog && dialog->isVisible()) accept ? dialog->accept() : dialog->reject();
            }
        });
        timer_.start(10);
    }

private:
    // Held by value: destroying the object stops the timer and drops its connection, so no later
    // dialog is answered.
    QTimer timer_;
};

TEST_F(EventPrintTest, AFailedPrintSaysWhyAndGivesItsCountBack) {
    struct Case {
        const char* name;
        // Before the order, and while its job runs.
        std::function<void()> before;
        // Left null when the job fails without help once it is ordered.
        std::function<void()> during;
        // Only the start is compared, because the rest of a message can vary, as after "XPS job ".
        const char* error;  // the start of the job's error
        bool sheet;         // the sheet was made and goes to Drive
    };
    const Case cases[] = {
        {"queue stopped", [this] { usePrinter(testsupport::kStoppedPrinter); }, nullptr,
         "The printer did not take the XPS job in 5 minutes", true},
        {"cancelled in CUPS", [this] { usePrinter(testsupport::kStoppedPrinter); },
         [this] {
             // The id must be above stoppedBefore, so a job left in the queue by an earlier case
             // is never the one cancelled. A failed ASSERT_TRUE here leaves only this lambda; the
             // test body goes on to its own checks.
             int job = 0;
             ASSERT_TRUE(eventually([&] {
                 job = testsupport::newestJobId(testsupport::kStoppedPrinter);
                 return events->jobs().back().state == EventPrintState::printing && job > stoppedBefore &&
                        testsupport::jobState(job) == "pending";
             }));
             testsupport::cancelJob(job);
         },
         "XPS job ", true},
        {"dialog cancelled", [this] { askEachTime(true); }, nullptr,
         "The print was cancelled.", true},
        {"slot frame's file deleted",
         [this] {
             // The choice is waited for before the file is deleted, so the setup already holds the
             // frame and it is the ordered job that finds the file gone.
             const SlotFrame frame = slotFrame(1);
             waitForTask(events->chooseFrame({.slot = frame}));
             fs::remove(frame.path()->toStdString());
         },
         nullptr, "The frame is not on this computer", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A minute's step per case keeps apart names that carry the time, such as the "Strip
        // 2025-03-07 14.05.09.jpg" expected further down.
        clock.at = clock.at.addSecs(60);
        remake();
        event = eventNamed(std::string("Event of ") + c.name);
        startEvent();
        // Must be read before the order, since it marks the newest job that does not belong to
        // this case.
        stoppedBefore = testsupport::newestJobId(testsupport::kStoppedPrinter);
        c.before();
        // Created before the order so that it is already polling when the dialog shows, and kept
        // to the end of the case. It is picked by the row's name, so renaming that row means
        // changing this string too.
        std::unique_ptr<DialogAnswer> cancel =
            std::string(c.name) == "dialog cancelled" ? std::make_unique<DialogAnswer>(false) : nullptr;
        order();
        // The count goes up within the order itself, before any job has ended; the same count is
        // back at 0 after the failure.
        EXPECT_EQ(events->prints(), 1) << "counted at the order";
        if (c.during) c.during();
        ASSERT_TRUE(eventually([&] { return events->printing() == 0; }));
        // A copy, so the checks below do not depend on what happens to the job list.
        const EventPrintJob job = events->jobs().back();
        EXPECT_EQ(job.state, EventPrintState::failed);
        EXPECT_TRUE(job.error && job.error->startsWith(c.error)) << job.error.value_or("(none)").toStdString();
        EXPECT_EQ(events->lastFailed()->error, job.error);
        EXPECT_EQ(events->prints(), 0);
        EXPECT_EQ(stored()->prints, 0);
        EXPECT_EQ(leftovers(), QStringList{});
        // A failure in printing or in the dialog comes after the sheet is written, so the sheet
        // stays; a missing frame fails the job before there is one.
        EXPECT_EQ(!sheetNames().isEmpty(), c.sheet);
        if (c.sheet) {
            EXPECT_TRUE(sheetOnDrive());
        }
        events->clearFailed();
        EXPECT_FALSE(events->lastFailed());
        // Undoes what a case's before step may have set, so the next case does not inherit the
        // dialog or the stopped printer.
        askEachTime(false);
        usePrinter(testsupport::kPdfPrinter);
    }
}

TEST_F(EventPrintTest, ABuiltInFrameWhosePictureIsMissingFailsItsJob) {
    // Neither directory is given a picture, so the event starts normally and the lack shows only
    // when the job composes its sheet.
    const fs::path bundle = testsupport::makeTempDir("bundle");
    startEvent({}, {.frames = BoothFrameFiles{bundle, testsupport::makeTempDir("builtin")}});
    order();
    ASSERT_TRUE(eventually([&] { return events->printing() == 0; }));
    EXPECT_EQ(events->jobs().back().state, EventPrintState::failed);
    EXPECT_TRUE(events->jobs().back().error);
    EXPECT_EQ(events->prints(), 0);
    EXPECT_EQ(sheetNames(), QStringList{}) << "no sheet";
    EXPECT_EQ(leftovers(), QStringList{});
}

TEST_F(EventPrintTest, WithDriveAwayTheSheetPrintsAndArrivesOnceDriveIsBack) {
    startEvent();
    // Injected after the event has started, so only the order onwards meets the 503 answers. The
    // large repeat count keeps the fault up until it is cleared below.
    fake.inject({.method = "", .pathPrefix = "/", .times = 100000, .status = 503});
    order();
    ASSERT_TRUE(eventually([&] { return events->printing() == 0; }));
    const EventPrintJob& job = events->jobs().back();
    EXPECT_EQ(job.state, EventPrintState::done) << job.error.value_or("").toStdString();
    // An upload still waiting does not cost the print its place: the count stays at 1, unlike
    // after a failed print.
    EXPECT_EQ(events->prints(), 1);
    fake.clearFaults();
    // The uploader's retries, at most five minutes apart.
    ASSERT_TRUE(passTimeUntil([&] {
        // Each check moves the steady clock by 30 seconds, so a five-minute gap between retries
        // passes in ten checks.
        time.advance(std::chrono::seconds(30));
        return controller->drive().queue().isEmpty() && !controller->drive().current();
    }, std::chrono::minutes(30)));
    // Exactly one of each file: the repeated attempts must not leave duplicates.
    EXPECT_EQ(filesIn(*event.printsId).size(), 1u);
    EXPECT_EQ(onDrive("a.jpg").size(), 1u);
    EXPECT_EQ(onDrive("b.jpg").size(), 1u);
}

TEST_F(EventPrintTest, AStudioFrameThatCannotBeDownloadedLeavesTheSetupAsItWas) {
    startEvent();
    const EventSetup before = events->setup();
    // Without a local path the frame has to be fetched from its image address before it can be
    // used.
    const SlotFrame studioFrame({.id = "gone", .name = "Gone", .category = "Other", .width = 60, .height = 90,
                                 .slotRects = {QRectF(10, 10, 40, 30)}, .tilts = {}, .source = SlotFrameSource::studio,
                                 .imageUrl = QString::fromStdString(studio.origin() + "/frames/gone.png"),
                                 .path = std::nullopt});
    waitForTask(events->chooseFrame({.slot = studioFrame}));
    EXPECT_TRUE(events->frameError());
    EXPECT_FALSE(events->preparingFrame());
    EXPECT_EQ(events->setup(), before);
}

TEST_F(EventPrintTest, PicksMustFitTheFrameAndAnOrderKeepsItsFrame) {
    startEvent();
    const PhotoPtr a = events->shots()[0];
    const PhotoPtr b = events->shots()[1];
    // This layout takes three photos, so the two picks made next are one short.
    waitForTask(events->chooseFrame({.builtIn = *BoothFrameStyle::byId("wedding"), .layout = StripLayout::stack4x6x3}));
    events->openPrint(a);
    events->togglePick(b);
    EXPECT_EQ(events->picks().size(), 2u);
    events->printNow();
    EXPECT_TRUE(events->jobs().empty()) << "too few picks order nothing";
    EXPECT_EQ(events->prints(), 0);

    // Picking a photo that is already picked adds it again instead of removing it, which makes the
    // order a, b, a.
    events->togglePick(a);
    events->printNow();
    ASSERT_EQ(events->jobs().size(), 1u);
    EXPECT_EQ(events->jobs()[0].layout, StripLayout::stack4x6x3);
    EXPECT_EQ(events->jobs()[0].photos, (std::vector<PhotoPtr>{a, b, a}));
    // Another frame, chosen while the sheet is made, is the next print's.
    waitForTask(events->chooseFrame({.slot = slotFrame(1)}));
    ASSERT_TRUE(eventually([&] { return events->printing() == 0; }));
    ASSERT_EQ(events->jobs().back().state, EventPrintState::done) << events->jobs().back().error.value_or("").toStdString();
    // The job keeps the frame it was ordered with, so the slot frame chosen meanwhile does not
    // appear in it.
    EXPECT_FALSE(events->jobs().back().slotFrame);
    const fs::path sheet = sheets() / "Strip 2025-03-07 14.05.09.jpg";
    // imread gives an empty image when the file cannot be read, so a missing sheet shows up here
    // as a width and height of 0.
    const cv::Mat written = cv::imread(sheet.string());
    EXPECT_EQ(written.cols, 2 * 1200);
    EXPECT_EQ(written.rows, 2 * 1800);
}

TEST_F(EventPrintTest, TheLimitHoldsAndAFailureFreesOne) {
    // Starts at 8 of 10: the two orders take the count to 9 and 10, and their failures bring it
    // back to 8, leaving 2.
    startEvent(EventSetup(EventSetup::Fields{.printLimit = 10}), {}, 8);
    usePrinter(testsupport::kStoppedPrinter);
    order();
    order();
    EXPECT_EQ(events->prints(), 10) << "two quick orders both count";
    EXPECT_EQ(events->printsLeft(), 0);
    EXPECT_FALSE(events->canPrint());
    events->openPrint();
    // The limit is held by the order itself, so calling it directly adds neither a job nor a
    // count.
    events->printNow();
    EXPECT_EQ(events->jobs().size(), 2u) << "10 of 10 orders nothing";
    EXPECT_EQ(events->prints(), 10);
    ASSERT_TRUE(eventually([&] { return events->printing() == 0; }));
    EXPECT_EQ(events->printsLeft(), 2);
    EXPECT_TRUE(events->canPrint());
    EXPECT_EQ(stored()->prints, 8);
}

}  // namespace
