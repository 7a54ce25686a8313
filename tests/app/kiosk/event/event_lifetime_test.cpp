// A controller disposed or destroyed while its print jobs run: a disposed one stays until its
// last job ends, a failing job gives its count to the event's live controller or stored
// record, and a destroyed one leaves its jobs nothing to touch.
#include <gtest/gtest.h>

#include "event_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST_F(EventPrintTest, AJobFailingAfterDisposeGivesItsCountToTheStoredEvent) {
    startEvent();
    usePrinter(testsupport::kStoppedPrinter);
    order();
    const QPointer<EventController> closed = events;
    events->dispose();
    events = nullptr;
    EXPECT_TRUE(closed) << "kept while its job runs";
    EXPECT_EQ(stored()->prints, 1);
    ASSERT_TRUE(eventually([&] { return closed.isNull(); }));
    EXPECT_EQ(stored()->prints, 0);
}

TEST_F(EventPrintTest, AJobFailingAfterDisposeGivesItsCountToTheControllerOfItsEvent) {
    startEvent();
    usePrinter(testsupport::kStoppedPrinter);
    order();
    const QPointer<EventController> closed = events;
    closed->dispose();
    events = new EventController(*controller, {.steady = &time.steady(), .ticker = false});
    begin(event, stored()->setup, int(stored()->prints), stored()->folder);
    EXPECT_EQ(events->prints(), 1);
    ASSERT_TRUE(eventually([&] { return closed.isNull(); }));
    EXPECT_EQ(events->prints(), 0);
    EXPECT_EQ(stored()->prints, 0);
}

// Destroyed while a sheet is composed, or while it prints, the controller's job stops.
TEST_F(EventPrintTest, TheControllerDestroyedMidJobLeavesItsJobsHarmless) {
    for (const bool midPrint : {false, true}) {
        SCOPED_TRACE(midPrint ? "printing" : "composing");
        clock.at = clock.at.addSecs(60);
        remake();
        startEvent();
        if (midPrint) usePrinter(testsupport::kStoppedPrinter);
        const fs::path folder = *events->sessionFolder();
        order();
        if (midPrint) {
            ASSERT_TRUE(eventually([&] { return events->jobs().back().state == EventPrintState::printing; }));
        }
        delete events.data();
        // The composition and the print go on to their ends without it.
        ASSERT_TRUE(eventually([&] { return !sheetNamesIn(folder).isEmpty(); }));
        ASSERT_TRUE(eventually([&] { return controller->print().busy() == 0; }));
        testsupport::drainUiQueue();
        usePrinter(testsupport::kPdfPrinter);
    }
}

}  // namespace
