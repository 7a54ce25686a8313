// The thumbnail cache's own renderer: the engine's preview on the low-priority worker.
#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <qcoro/qcorofuture.h>

#include "app/engine/editor_engine.h"
#include "app/engine/engine_worker_pool.h"
#include "app/ui/thumbnail_cache.h"
#include "qt_task.h"
#include "test_environment.h"

namespace {

TEST(ThumbnailCacheEngine, RendersTheEnginesPreviewOnTheLowPriorityWorker) {
    const std::string path = (testsupport::makeTempDir("thumbs") / "IMG_1.JPG").string();
    cv::Mat photo(300, 450, CV_8UC3);
    cv::randu(photo, 0, 256);
    ASSERT_TRUE(cv::imwrite(path, photo));
    EngineWorkerPool& pool = EngineWorkerPool::start(std::nullopt);

    ThumbnailCache cache({.size = 120});
    QFuture<ThumbnailCache::Jpeg> thumbnail = cache.get(path, "none", Adjustments({.exposure = 0.5}));
    EXPECT_EQ(pool.pending(), (std::array<int, EngineWorkerPool::kWorkers>{0, 0, 1}));
    auto awaited = [](QFuture<ThumbnailCache::Jpeg> future) -> QCoro::Task<ThumbnailCache::Jpeg> {
        co_return co_await future;
    }(thumbnail);
    EXPECT_EQ(testsupport::waitForTask(std::move(awaited)),
              EditorEngine::renderPreview(path, Adjustments({.exposure = 0.5}), 120));
}

}  // namespace
