/*
 * Hands out one shared entry per photo version and fills it in the background. analysisOf files
 * the entry before _run starts, so a second request finds it, and _run stores the summary or the
 * error before it emits finished.
 */
#include "app/ui/panels/analysis_cache.h"

AnalysisCache& AnalysisCache::shared() {
    // Lives to the end of the program: an analysis still running then has its entry to finish into.
    static auto* cache = new AnalysisCache;
    return *cache;
}

std::string AnalysisCache::keyOf(const Photo& photo) {
    return photo.path().native() + '#' + std::to_string(photo.revision());
}

std::shared_ptr<PendingAnalysis> AnalysisCache::analysisOf(const PhotoPtr& photo, const AnalyzePhoto& analyze) {
    const std::string key = keyOf(*photo);
    if (const auto found = entries_.find(key); found != entries_.end()) return found->second;
    auto entry = std::make_shared<PendingAnalysis>();
    entries_.emplace(key, entry);
    // The task runs at once: an analysis that never suspends has emitted finished before the
    // caller gets the entry.
    _run(entry, analyze, photo);
    return entry;
}

QCoro::Task<> AnalysisCache::_run(std::shared_ptr<PendingAnalysis> entry, AnalyzePhoto analyze, PhotoPtr photo) {
    try {
        auto analysing = analyze(photo);
        entry->summary_ = co_await analysing;
    } catch (const std::exception& error) {
        entry->error_ = QString::fromUtf8(error.what());
    }
    emit entry->finished();
}
