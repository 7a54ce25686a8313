#pragma once

#include <qcoro/qcorotask.h>

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/models/adjustments.h"

// Small renders of photos under different recipes for a screen full of tiles: each picture is
// rendered once in the background, at most `concurrency` renders run at a time, every caller
// asking for the same picture gets the same pending or finished result, and beyond `capacity`
// pictures the least recently used is forgotten. Lives on the UI thread and with the screen
// that made it.
class ThumbnailCache : public QObject {
    Q_OBJECT

public:
    using Jpeg = std::vector<std::uint8_t>;
    // Renders the photo at `path` with `adjustments`, `size` pixels on its longer side, as
    // JPEG bytes.
    using Renderer =
        std::function<QCoro::Task<Jpeg>(std::string path, Adjustments adjustments, int size)>;

    struct Options {
        // The size handed to the renderer.
        int size = 360;
        // The most renders running at once.
        int concurrency = 3;
        // The most pictures remembered.
        int capacity = 120;
    };

    // The photo engine's preview, on the worker pool's low-priority worker so that thumbnails
    // never hold up the renders of the photo being edited.
    static Renderer engineRenderer();

    explicit ThumbnailCache(Options options, Renderer renderer = engineRenderer(), QObject* parent = nullptr);

    // The photo at `path` rendered with `adjustments`. `variant`, with the path, must tell
    // apart every recipe the caller asks for: the recipe is never looked at for the key. A
    // failed render reaches every holder of its result and is forgotten, so the next request
    // renders again.
    QFuture<Jpeg> get(const std::string& path, const std::string& variant,
                      const Adjustments& adjustments);

    // Waits for a result of `get`: its picture, or none when the cache dropped the render
    // unstarted (its owner closed), whose future ends without a result; a failed render
    // throws its failure.
    static QCoro::Task<std::optional<Jpeg>> settled(QFuture<Jpeg> rendering);

private:
    struct Job {
        std::string key;
        std::uint64_t id;
        std::string path;
        Adjustments adjustments;
        std::shared_ptr<QPromise<Jpeg>> result;
    };
    struct Entry {
        std::string key;
        // Which request made the result: a forgotten key asked again gets a new one.
        std::uint64_t id;
        QFuture<Jpeg> result;
    };

    // Starts waiting jobs while slots are free.
    void _pump();
    // Renders and settles the job's result; the cache may be gone by the time it ends.
    static QCoro::Task<> _run(QPointer<ThumbnailCache> cache, Job job);
    // Forgets the key when it still holds the result of request `id`.
    void _forget(const std::string& key, std::uint64_t id);

    Options options_;
    Renderer renderer_;
    // Least recently used first.
    std::list<Entry> entries_;
    std::unordered_map<std::string, std::list<Entry>::iterator> byKey_;
    std::deque<Job> queue_;
    int running_ = 0;
    std::uint64_t lastId_ = 0;
};
