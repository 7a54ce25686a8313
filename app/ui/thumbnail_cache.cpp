/*
 * Hands out futures for thumbnails and renders them through a queue with limited slots. A request
 * for a known key returns the stored future; a new one is remembered, queued and started by _pump
 * as soon as a slot is free. Each finished job frees its slot and pumps again.
 */
#include "app/ui/thumbnail_cache.h"

#include <qcoro/qcorosignal.h>

#include <QFutureWatcher>
#include <exception>
#include <utility>

#include "app/engine/editor_engine.h"

ThumbnailCache::Renderer ThumbnailCache::engineRenderer() {
    return [](std::string path, Adjustments adjustments, int size) {
        return EditorEngine::renderPreviewInBackground(std::move(path), std::move(adjustments), size, nullptr,
                                                       true);
    };
}

ThumbnailCache::ThumbnailCache(Options options, Renderer renderer, QObject* parent)
    : QObject(parent), options_(options), renderer_(std::move(renderer)) {}

QFuture<ThumbnailCache::Jpeg> ThumbnailCache::get(const std::string& path,
                                                  const std::string& variant,
                                                  const Adjustments& adjustments) {
    std::string key = path + "|" + variant;
    if (const auto known = byKey_.find(key); known != byKey_.end()) {
        // Splicing moves the entry to the most recently used end without invalidating the iterator
        // kept in byKey_.
        entries_.splice(entries_.end(), entries_, known->second);
        return known->second->result;
    }
    auto result = std::make_shared<QPromise<Jpeg>>();
    result->start();
    const std::uint64_t id = ++lastId_;
    entries_.push_back({key, id, result->future()});
    byKey_[key] = std::prev(entries_.end());
    // A forgotten key's job still runs and still delivers to whoever holds its result.
    while (entries_.size() > std::size_t(options_.capacity)) {
        // The map entry goes first, because the key it is looked up by lives in the list entry.
        // With a capacity of 120, the 121st picture pushes out the front one.
        byKey_.erase(entries_.front().key);
        entries_.pop_front();
    }
    const QFuture<Jpeg> future = result->future();
    queue_.push_back({std::move(key), id, path, adjustments, std::move(result)});
    _pump();
    return future;
}

void ThumbnailCache::_pump() {
    while (running_ < options_.concurrency && !queue_.empty()) {
        Job job = std::move(queue_.front());
        queue_.pop_front();
        // Counted before the start, since a job that ends without suspending lowers the count and
        // pumps again inside this call.
        ++running_;
        _run(this, std::move(job));
    }
}

// The renderer is asked before the first suspension, while the cache surely exists.
QCoro::Task<> ThumbnailCache::_run(QPointer<ThumbnailCache> cache, Job job) {
    std::exception_ptr failure;
    try {
        QCoro::Task<Jpeg> rendering =
            cache->renderer_(job.path, job.adjustments, cache->options_.size);
        Jpeg bytes = co_await std::move(rendering);
        job.result->addResult(std::move(bytes));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Forgotten before the failure is published, so a holder that reacts by asking again gets
        // a new render.
        if (cache) cache->_forget(job.key, job.id);
        job.result->setException(failure);
    }
    job.result->finish();
    if (cache) {
        --cache->running_;
        cache->_pump();
    }
}

void ThumbnailCache::_forget(const std::string& key, std::uint64_t id) {
    const auto known = byKey_.find(key);
    // The key may have been dropped and requested again meanwhile; the newer entry then has
    // another id and must stay.
    if (known == byKey_.end() || known->second->id != id) return;
    entries_.erase(known->second);
    byKey_.erase(known);
}

QCoro::Task<std::optional<ThumbnailCache::Jpeg>> ThumbnailCache::settled(QFuture<Jpeg> rendering) {
    // Through a watcher: reading the result that co_await on the future reads would not
    // survive a dropped render.
    QFutureWatcher<Jpeg> watcher;
    watcher.setFuture(rendering);
    if (!rendering.isFinished()) co_await qCoro(&watcher, &QFutureWatcherBase::finished);
    // A promise destroyed unfinished cancels its future, which then ends with no result and no
    // exception.
    if (rendering.resultCount() == 0) {
        rendering.waitForFinished();  // throws the render's failure
        co_return std::nullopt;
    }
    co_return rendering.result();
}
