// The controller ending while a capture-card live view it started is still starting. The UI
// loop runs on after it, so that an answer resuming into what is gone shows (under the address
// sanitizer above all).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controller_output_fixture.h"

namespace {

using testsupport::startTask;

class ControllerEndTest : public ControllerOutputTest {};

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
