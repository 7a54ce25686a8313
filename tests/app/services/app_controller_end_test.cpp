// The controller ending while work it started is still out: a Drive upload the server has not
// answered, a capture-card live view still starting. The UI loop runs on after it, so that an
// answer resuming into what is gone shows (under the address sanitizer above all).
#include <gtest/gtest.h>

#include <functional>
#include <string>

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

TEST_F(ControllerEndTest, ACaptureCardLiveViewStillStartingEndsWithTheController) {
    const std::shared_ptr<tethra::testing::FakeCard>& card = cards.front();
    struct Stage {
        const char* what;
        std::function<void()> reach;
        std::function<void()> after;
    };
    const Stage stages[] = {
        {"listing the cards", [] {}, [] {}},
        {"waiting for the card's first picture",
         [&] {
             ASSERT_TRUE(eventually([&] { return card->opens() > 0; }));
             card->awaitReaderWaiting();
         },
         [&] {
             card->deliver(cv::Mat(kPictureHeight, kPictureWidth, CV_8UC3, cv::Scalar(20, 40, 60)));
             card->awaitReaderWaiting();
         }},
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.what);
        remake();
        startController();
        ASSERT_EQ(controller->camera().hdmiInput(), "auto");
        const auto starting = startTask(controller->camera().startLiveView(false));
        stage.reach();
        controller.reset();
        stage.after();
        testsupport::drainUiQueue();
    }
}

}  // namespace
