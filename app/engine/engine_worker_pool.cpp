#include "app/engine/engine_worker_pool.h"

#include <QCoreApplication>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "app/engine/worker_state.h"
#include "app/l10n/tr.h"

namespace {

EngineWorkerPool* _current = nullptr;

}  // namespace

// One worker's thread and request queue. The thread makes its handler (and with it the
// worker's state) itself, so that state never leaves it.
class EngineWorkerPool::Worker {
public:
    using Reply = std::function<void(int id, JobReply reply)>;

    Worker(HandlerFactory makeHandler, Reply reply)
        : thread_([this, makeHandler = std::move(makeHandler), reply = std::move(reply)] {
              _main(makeHandler, reply);
          }) {}

    ~Worker() { stop(); }

    void send(int id, EngineJob job) {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back({id, std::move(job)});
        }
        wake_.notify_one();
    }

    // Drops the queued jobs, lets the current one finish and joins.
    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

private:
    struct Message {
        int id;
        EngineJob job;
    };

    void _main(const HandlerFactory& makeHandler, const Reply& reply) {
        const Handler handle = makeHandler();
        for (;;) {
            std::optional<Message> message;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                message.emplace(std::move(queue_.front()));
                queue_.pop_front();
            }
            reply(message->id, answerJob([&] { return handle(message->job); }));
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Message> queue_;
    bool stopping_ = false;
    // Last: it starts once the queue exists.
    std::thread thread_;
};

EngineWorkerPool& EngineWorkerPool::start(std::optional<std::string> modelsFolder) {
    return startWith([modelsFolder = std::move(modelsFolder)]() -> Handler {
        auto state = std::make_shared<WorkerState>(modelsFolder);
        return [state](const EngineJob& job) { return state->handle(job); };
    });
}

EngineWorkerPool& EngineWorkerPool::startWith(HandlerFactory makeHandler) {
    if (!_current) _current = new EngineWorkerPool(makeHandler);
    return *_current;
}

EngineWorkerPool* EngineWorkerPool::current() { return _current; }

EngineWorkerPool::EngineWorkerPool(const HandlerFactory& makeHandler) : QObject(QCoreApplication::instance()) {
    for (int index = 0; index < kWorkers; ++index) {
        workers_[index] = std::make_unique<Worker>(makeHandler, [this, index](int id, JobReply reply) {
            // Queued to this object, so it runs on the UI thread, and not at all once the
            // pool is gone.
            auto shared = std::make_shared<JobReply>(std::move(reply));
            QMetaObject::invokeMethod(
                this, [this, index, id, shared] { _deliver(index, id, std::move(*shared)); }, Qt::QueuedConnection);
        });
    }
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &EngineWorkerPool::_shutDown);
}

EngineWorkerPool::~EngineWorkerPool() {
    _shutDown();
}

std::array<int, EngineWorkerPool::kWorkers> EngineWorkerPool::pending() const {
    std::array<int, kWorkers> counts{};
    for (int index = 0; index < kWorkers; ++index) counts[index] = int(waiting_[index].size());
    return counts;
}

EngineWorkerPool::ReplyAwaiter EngineWorkerPool::_send(EngineJob job, bool lowPriority) {
    auto waiting = std::make_shared<Waiting>();
    if (stopped_) {
        waiting->reply = JobReply{false, {}, l10n::tr("Engine not started").toStdString()};
        return {waiting};
    }
    const int index = lowPriority ? kLowPriority : waiting_[1].size() < waiting_[0].size() ? 1 : 0;
    const int id = nextId_[index]++;
    waiting_[index].emplace(id, waiting);
    workers_[index]->send(id, std::move(job));
    return {waiting};
}

void EngineWorkerPool::_deliver(int index, int id, JobReply reply) {
    const auto entry = waiting_[index].find(id);
    if (entry == waiting_[index].end()) return;
    const std::shared_ptr<Waiting> waiting = entry->second;
    waiting_[index].erase(entry);
    waiting->reply = std::move(reply);
    if (waiting->resume) waiting->resume.resume();
}

void EngineWorkerPool::_shutDown() {
    if (stopped_) return;
    stopped_ = true;
    if (_current == this) _current = nullptr;
    for (auto& worker : workers_) worker->stop();
    for (auto& waiting : waiting_) waiting.clear();
}
