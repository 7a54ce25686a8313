#include "app/ui/studio/shared_renders.h"

#include <QFuture>
#include <QPromise>
#include <algorithm>
#include <exception>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <utility>
#include <vector>

namespace viewer {

namespace {

using Jpeg = PhotoViewer::Jpeg;

// A render's end as every caller joined to it sees it: the failure travels beside the bytes.
struct Outcome {
    std::optional<Jpeg> jpeg;
    std::exception_ptr error;
};

struct Running {
    std::string path;
    Adjustments adjustments;
    int size;
    std::shared_ptr<QPromise<Outcome>> outcome;
};

// Touched on the UI thread only, as the viewer's renders are asked.
using RunningRenders = std::vector<Running>;

Jpeg bytesOf(Outcome outcome) {
    if (outcome.error) std::rethrow_exception(outcome.error);
    return std::move(*outcome.jpeg);
}

// Takes everything by value: the caller's renderer may be gone before the render ends.
QCoro::Task<Jpeg> renderShared(PhotoViewer::Renderer render, std::shared_ptr<RunningRenders> running,
                               std::string path, Adjustments adjustments, int size) {
    const auto same = std::find_if(running->begin(), running->end(), [&](const Running& other) {
        return other.size == size && other.path == path && other.adjustments == adjustments;
    });
    if (same != running->end()) {
        QFuture<Outcome> joined = same->outcome->future();
        Outcome outcome = co_await joined;
        co_return bytesOf(std::move(outcome));
    }
    auto outcome = std::make_shared<QPromise<Outcome>>();
    outcome->start();
    running->push_back({path, adjustments, size, outcome});
    Outcome ended;
    try {
        auto rendering = render(path, adjustments, size, std::nullopt);
        ended.jpeg = co_await rendering;
    } catch (...) {
        ended.error = std::current_exception();
    }
    std::erase_if(*running, [&](const Running& entry) { return entry.outcome == outcome; });
    outcome->addResult(ended);
    outcome->finish();
    co_return bytesOf(std::move(ended));
}

}  // namespace

PhotoViewer::Renderer sharingRenders(PhotoViewer::Renderer render) {
    auto running = std::make_shared<RunningRenders>();
    return [render = std::move(render), running](std::string path, Adjustments adjustments, int size,
                                                 std::optional<LiquifyField> liquify) -> QCoro::Task<Jpeg> {
        // A field changes under the brush: its renders are never the same twice.
        if (liquify) return render(std::move(path), std::move(adjustments), size, std::move(liquify));
        return renderShared(render, running, std::move(path), std::move(adjustments), size);
    };
}

}  // namespace viewer
