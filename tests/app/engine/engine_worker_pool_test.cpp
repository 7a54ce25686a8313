// The worker pool: routing, replies and failures, the jobs on real files, and the quit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <future>
#include <opencv2/imgcodecs.hpp>
#include <sys/stat.h>
#include <thread>

#include "app/engine/ai/smart_color.h"
#include "app/engine/editor_engine.h"
#include "app/engine/engine_worker_pool.h"
#include "app/engine/liquify_field.h"
#include "app/l10n/tr.h"
#include "qt_task.h"
#include "test_environment.h"

namespace {

namespace fs = std::filesystem;
using testsupport::startTask;
using testsupport::waitForTask;
using Pending = std::array<int, EngineWorkerPool::kWorkers>;

std::string failureOf(const std::shared_ptr<testsupport::TaskEnd>& outcome) {
    const auto error = outcome->thrown<std::runtime_error>();
    return error ? error->what() : "no failure";
}

class WorkerPool : public testing::Test {
protected:
    void SetUp() override { l10n::setVietnamese(false); }

    std::string photo(const std::string& name = "IMG_1.JPG") const {
        cv::Mat image(400, 600, CV_8UC3);
        cv::randu(image, 0, 256);
        const std::string path = (folder / name).string();
        EXPECT_TRUE(cv::imwrite(path, image));
        return path;
    }

    fs::path folder = testsupport::makeTempDir("pool");
};

TEST_F(WorkerPool, TheLessBusyGeneralWorkerTakesEachJobAndLowPriorityGoesToTheThird) {
    // Replies are taken in only while the UI loop runs, so the counts below do not depend on
    // how fast the workers are.
    EngineWorkerPool& pool = EngineWorkerPool::startWith([] {
        return [](const EngineJob&) -> JobPayload { return std::vector<double>{1, 2}; };
    });
    const auto send = [&](bool lowPriority) { return startTask(pool.run(LabStatsJob{"x"}, lowPriority)); };
    EXPECT_EQ(pool.pending(), (Pending{0, 0, 0}));
    const auto first = send(true);  // even with both general workers idle
    EXPECT_EQ(pool.pending(), (Pending{0, 0, 1}));
    const auto second = send(false);
    EXPECT_EQ(pool.pending(), (Pending{1, 0, 1}));
    const auto third = send(false);
    EXPECT_EQ(pool.pending(), (Pending{1, 1, 1}));
    const auto fourth = send(false);
    EXPECT_EQ(pool.pending(), (Pending{2, 1, 1}));

    for (const auto& outcome : {first, second, third, fourth}) {
        ASSERT_TRUE(outcome->waitUntilDone());
        EXPECT_EQ(outcome->value, (std::vector<double>{1, 2}));
    }
    EXPECT_EQ(pool.pending(), (Pending{0, 0, 0}));
}

TEST_F(WorkerPool, AFailingJobIsAnsweredWithItsMessageAndTheWorkerGoesOn) {
    EngineWorkerPool& pool = EngineWorkerPool::start(std::nullopt);
    const std::string path = photo();
    const auto missing = testsupport::outcomeOf(pool.run(LabStatsJob{(folder / "missing.jpg").string()}));
    EXPECT_EQ(failureOf(missing), "Cannot read reference photo");
    const auto unreadable = testsupport::outcomeOf(pool.run(AutoColorJob{(folder / "missing.jpg").string(), {}}));
    EXPECT_EQ(failureOf(unreadable), "Unsupported or unreadable image");

    // The same worker serves the next job.
    const cv::Mat quarter = cv::imread(path, cv::IMREAD_REDUCED_COLOR_4);
    EXPECT_EQ(waitForTask(pool.run(LabStatsJob{path})), SmartColor::labStats(quarter));
    EXPECT_EQ(waitForTask(pool.run(AutoColorJob{path, Adjustments({.vibrance = 0.4})})),
              SmartColor::autoColor(quarter, Adjustments({.vibrance = 0.4})));
}

TEST(JobAnswers, AFailureBecomesItsMessageAndAFailedAllocationInsufficientMemory) {
    l10n::setVietnamese(false);
    const auto errorOf = [](auto work) { return answerJob(work).error; };
    EXPECT_EQ(errorOf([]() -> JobPayload { throw std::bad_alloc(); }), "Insufficient memory");
    EXPECT_EQ(errorOf([]() -> JobPayload { throw std::runtime_error("No face found"); }), "No face found");
    EXPECT_EQ(errorOf([]() -> JobPayload { throw 42; }), "Unexpected failure in the photo engine");
    const JobReply done = answerJob([]() -> JobPayload { return std::vector<double>{3}; });
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(std::get<std::vector<double>>(done.payload), std::vector<double>{3});
}

TEST_F(WorkerPool, AWorkerOutOfMemoryAnswersSoAndServesTheNextJob) {
    std::atomic<int> jobs{0};
    EngineWorkerPool& pool = EngineWorkerPool::startWith([&] {
        return [&](const EngineJob&) -> JobPayload {
            if (jobs++ == 0) throw std::bad_alloc();
            return {};
        };
    });
    EXPECT_EQ(failureOf(testsupport::outcomeOf(pool.run(ExportJob{}))), "Insufficient memory");
    EXPECT_NO_THROW(waitForTask(pool.run(ExportJob{})));
}

// A look that is a pipe or a device fails its preview at once; the worker is not left waiting
// on it and serves the next render.
TEST_F(WorkerPool, ALookFileThatIsNoRegularFileFailsItsPreviewAndTheWorkerServesTheNext) {
    EngineWorkerPool::start(std::nullopt);
    const std::string path = photo();
    const std::string pipe = (folder / "pipe.cube").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const auto& [look, message] : {std::pair{pipe, "Not a 3D .cube file"},
                                        std::pair<std::string, const char*>{"/dev/zero", "Not a Orvela look file"}}) {
        SCOPED_TRACE(look);
        const auto failed = testsupport::outcomeOf(
            EditorEngine::renderPreviewInBackground(path, Adjustments({.lut = look, .lutAmount = 1.0}), 300));
        EXPECT_EQ(failureOf(failed), message);
        EXPECT_EQ(waitForTask(EditorEngine::renderPreviewInBackground(path, {}, 300)),
                  EditorEngine::renderPreview(path, {}, 300));
    }
}

TEST_F(WorkerPool, PreviewsAndExportsGiveWhatTheDirectCallsGive) {
    EngineWorkerPool::start(std::nullopt);
    const std::string path = photo();
    const Adjustments recipe({.exposure = 0.4, .grain = 0.0, .vignette = 0.3});
    EXPECT_EQ(waitForTask(EditorEngine::renderPreviewInBackground(path, recipe, 300)),
              EditorEngine::renderPreview(path, recipe, 300));
    EXPECT_EQ(waitForTask(EditorEngine::renderPreviewInBackground(path, recipe, 300, nullptr, true)),
              EditorEngine::renderPreview(path, recipe, 300));

    const std::string out = (folder / "out.jpg").string();
    waitForTask(EditorEngine::exportFileInBackground(path, recipe, out, 500));
    EXPECT_EQ(cv::imread(out).size(), cv::Size(500, 333));
}

TEST_F(WorkerPool, APreviewRendersTheFieldAsItWasWhenAsked) {
    EngineWorkerPool::start(std::nullopt);
    const std::string path = photo();
    LiquifyField field = LiquifyField::forAspect(1.5);
    field.dab(LiquifyTool::bloat, 0.5, 0.5, 0.5, 0, 0, 1, 0.2, 10);
    const std::vector<std::uint8_t> asked = EditorEngine::renderPreview(path, {}, 300, &field);

    auto rendered = startTask(EditorEngine::renderPreviewInBackground(path, {}, 300, &field));
    field.dab(LiquifyTool::twirl, 0.5, 0.5, 0.5, 0, 0, 1, 0.3, 10);  // the panel goes on
    ASSERT_TRUE(rendered->waitUntilDone());
    EXPECT_EQ(rendered->value, asked);
}

TEST_F(WorkerPool, EditedStatisticsMeasureTheEditWithoutItsOwnColourMatch) {
    const std::string path = photo();
    const auto before = testsupport::outcomeOf(EditorEngine::editedStatsInBackground(path, {}));
    EXPECT_EQ(failureOf(before), "Engine not started");

    EngineWorkerPool::start(std::nullopt);
    const Adjustments matched({.exposure = 0.5, .matchStats = {50, 10, 0, 5, 0, 5}, .matchStrength = 1.0});
    const cv::Mat quarter = cv::imread(path, cv::IMREAD_REDUCED_COLOR_4);
    EXPECT_EQ(waitForTask(EditorEngine::editedStatsInBackground(path, matched)),
              SmartColor::labStats(EditorEngine::apply(quarter, Adjustments({.exposure = 0.5}))));
}

TEST_F(WorkerPool, BeforeThePoolStartsPreviewsAndExportsRunInOneOffTasks) {
    const std::string path = photo();
    EXPECT_EQ(EngineWorkerPool::current(), nullptr);
    EXPECT_EQ(waitForTask(EditorEngine::renderPreviewInBackground(path, {}, 200)),
              EditorEngine::renderPreview(path, {}, 200));
    const std::string out = (folder / "out.jpg").string();
    waitForTask(EditorEngine::exportFileInBackground(path, {}, out, 0));
    EXPECT_EQ(cv::imread(out).size(), cv::Size(600, 400));
}

TEST_F(WorkerPool, AtQuitTheJobInFlightFinishesTheWorkersAreJoinedAndWaitingOperationsDropped) {
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> finished{false};
    std::atomic<int> handled{0};
    // The releaser starts only once the application quits, so the job is still running then.
    std::thread releaser;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] {
        releaser = std::thread([&] { release.set_value(); });
    });
    EngineWorkerPool& pool = EngineWorkerPool::startWith([&] {
        return [&](const EngineJob&) -> JobPayload {
            if (handled++ == 0) {
                started.set_value();
                released.wait();
                finished = true;
            }
            return {};
        };
    });
    const auto inFlight = startTask(pool.run(ExportJob{}));
    started.get_future().wait();

    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    releaser.join();

    EXPECT_TRUE(finished);  // joined only after its job had ended
    EXPECT_EQ(EngineWorkerPool::current(), nullptr);
    QCoreApplication::processEvents();  // the reply, had it been queued, is dropped
    EXPECT_FALSE(inFlight->done);
    const auto refused = testsupport::outcomeOf(pool.run(ExportJob{}));
    EXPECT_EQ(failureOf(refused), "Engine not started");
    EXPECT_EQ(handled, 1);
}

}  // namespace
