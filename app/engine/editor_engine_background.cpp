// The UI side's door to the renders: jobs for the worker pool, or one-off background tasks
// before the pool has started.
#include <stdexcept>

#include "app/engine/editor_engine.h"
#include "app/engine/engine_worker_pool.h"
#include "app/engine/liquify_field.h"
#include "app/l10n/tr.h"
#include "app/support/off_thread.h"

QCoro::Task<std::vector<std::uint8_t>> EditorEngine::renderPreviewInBackground(std::string path,
                                                                               Adjustments adjustments, int size,
                                                                               const LiquifyField* liquify,
                                                                               bool lowPriority) {
    // The caller goes on changing its own field while this one renders.
    std::shared_ptr<const LiquifyField> field;
    if (liquify) field = std::make_shared<const LiquifyField>(liquify->copy());
    if (EngineWorkerPool* pool = EngineWorkerPool::current()) {
        auto rendered = pool->run(PreviewJob{std::move(path), std::move(adjustments), size, std::move(field)},
                                  lowPriority);
        co_return co_await rendered;
    }
    auto rendered = offThread([path = std::move(path), adjustments = std::move(adjustments), size, field] {
        return renderPreview(path, adjustments, size, field.get());
    });
    co_return co_await rendered;
}

QCoro::Task<> EditorEngine::exportFileInBackground(std::string path, Adjustments adjustments, std::string outPath,
                                                   int maxSide, std::optional<std::string> tracePath,
                                                   std::shared_ptr<const Watermark> watermark,
                                                   std::shared_ptr<const PhotoMetadata> metadata) {
    if (EngineWorkerPool* pool = EngineWorkerPool::current()) {
        auto exported = pool->run(ExportJob{std::move(path), std::move(adjustments), std::move(outPath),
                                            std::move(watermark), maxSide, std::move(tracePath), std::move(metadata)});
        co_await exported;
        co_return;
    }
    auto exported = offThread([=] {
        exportFile(path, adjustments, outPath, maxSide, tracePath, watermark.get(), {}, metadata.get());
        return true;
    });
    co_await exported;
}

QCoro::Task<std::vector<double>> EditorEngine::editedStatsInBackground(std::string path, Adjustments adjustments) {
    EngineWorkerPool* pool = EngineWorkerPool::current();
    if (!pool) throw std::runtime_error(l10n::tr("Engine not started").toStdString());
    auto stats = pool->run(EditedStatsJob{std::move(path), std::move(adjustments)});
    co_return co_await stats;
}
