// The controller ending while a Drive upload the server has not answered is out. The UI loop
// runs on after it, and the upload stays queued for the next run. Not under the leak checker:
// a request dropped unanswered with its client leaves the coroutine that awaited it suspended,
// which the program accepts at its end alone, and the checker counts its frames as lost.
#include <gtest/gtest.h>

#include "controller_output_fixture.h"

namespace {

using testsupport::startTask;

class ControllerEndTest : public ControllerOutputTest {};

TEST_F(ControllerEndTest, AnUploadTheServerHasNotAnsweredEndsWithTheController) {
    startController();
    const PhotoPtr photo = addPhoto("a.jpg");
    fake.inject({.method = "PUT", .pathPrefix = "/upload/", .hold = true});
    startTask(controller->drive().enqueue(photo->path()));
    ASSERT_TRUE(passTimeUntil([&] { return fake.holding(); })) << "the upload never went out";

    controller.reset();
    fake.release();
    ASSERT_TRUE(eventually([&] { return !fake.holding(); }));
    testsupport::drainUiQueue();
    // Still queued for the next run: the end lost nothing.
    const QStringList queue = SettingsStore::instance().getStringList("drive.queue").value_or(QStringList());
    EXPECT_EQ(queue.size(), 1);
}

}  // namespace
