#pragma once

#include <QObject>
#include <array>
#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "app/engine/engine_jobs.h"

// The three long-lived background workers that do the heavy image work: two general ones,
// the less busy taking each job, and one for low-priority work (thumbnails), so a long run of
// thumbnails never waits in front of the photo being edited. Each worker is a thread with its
// own queue and its own state; a job crosses to it as a value and its reply comes back to the
// UI thread as a value. The pool itself is used only on the UI thread.
//
// At the application's aboutToQuit the pool takes no new jobs, lets each worker finish the
// job it is on, drops the jobs still queued and joins the threads; the operations still
// waiting are never resumed, and `current` becomes null.
class EngineWorkerPool : public QObject {
    Q_OBJECT

public:
    // Carries out jobs on one worker's thread; made on that thread, used only there.
    using Handler = std::function<JobPayload(const EngineJob&)>;
    using HandlerFactory = std::function<Handler()>;

    static constexpr int kWorkers = 3;
    static constexpr int kLowPriority = 2;

    // Starts the workers with the models folder (none: no AI models) and makes the pool
    // `current`, owned by the application. Called once per run.
    static EngineWorkerPool& start(std::optional<std::string> modelsFolder);
    // The same with every worker's jobs handled by what `makeHandler` makes.
    static EngineWorkerPool& startWith(HandlerFactory makeHandler);
    // The running pool; null before `start` and after the application began to quit.
    static EngineWorkerPool* current();

    ~EngineWorkerPool() override;

    // Sends the job to the low-priority worker, or to the general worker with fewer waiting
    // operations (the first on a tie), and answers its result. A failure of the job is thrown
    // as std::runtime_error with the worker's message; a pool that has stopped throws
    // "Engine not started".
    template <typename Job>
    QCoro::Task<typename Job::Result> run(Job job, bool lowPriority = false) {
        auto waiting = _send(EngineJob(std::move(job)), lowPriority);
        JobReply reply = co_await waiting;
        if (!reply.ok) throw std::runtime_error(reply.error);
        if constexpr (!std::is_void_v<typename Job::Result>) {
            co_return std::get<typename Job::Result>(std::move(reply.payload));
        }
    }

    // The operations waiting on each worker, in the order general, general, low priority.
    std::array<int, kWorkers> pending() const;

private:
    class Worker;

    // One operation waiting for its reply on the UI thread.
    struct Waiting {
        std::optional<JobReply> reply;
        std::coroutine_handle<> resume;
    };
    struct ReplyAwaiter {
        std::shared_ptr<Waiting> waiting;
        bool await_ready() const { return waiting->reply.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { waiting->resume = handle; }
        JobReply await_resume() { return std::move(*waiting->reply); }
    };

    explicit EngineWorkerPool(const HandlerFactory& makeHandler);

    ReplyAwaiter _send(EngineJob job, bool lowPriority);
    // On the UI thread: the reply of job `id` of worker `index`; dropped when nobody waits.
    void _deliver(int index, int id, JobReply reply);
    void _shutDown();

    std::array<std::unique_ptr<Worker>, kWorkers> workers_;
    // Per worker: the waiting operations by job id, and the next id.
    std::array<std::map<int, std::shared_ptr<Waiting>>, kWorkers> waiting_;
    std::array<int, kWorkers> nextId_{};
    bool stopped_ = false;
};
