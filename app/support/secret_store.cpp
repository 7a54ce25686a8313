#include "app/support/secret_store.h"

#include <memory>
#include <QFuture>
#include <QPromise>
#include <qcoro/qcorofuture.h>
#include <qt6keychain/keychain.h>

namespace {

struct LaterDelete {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

template <class Job>
std::unique_ptr<Job, LaterDelete> makeJob(const QString& key) {
    std::unique_ptr<Job, LaterDelete> job(new Job(QString::fromLatin1(Keyring::kService)));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Connected before the start: a job may finish within it.
QCoro::Task<> run(QKeychain::Job& job) {
    auto finished = std::make_shared<QPromise<void>>();
    finished->start();
    QObject::connect(&job, &QKeychain::Job::finished, &job, [finished] { finished->finish(); });
    job.start();
    QFuture<void> done = finished->future();
    co_await done;
}

}  // namespace

QCoro::Task<SecretStore::Read> Keyring::read(QString key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(key);
    auto done = run(*job);
    co_await done;
    switch (job->error()) {
    case QKeychain::NoError: co_return Read{job->textData(), true};
    case QKeychain::EntryNotFound: co_return Read{std::nullopt, true};
    default: co_return Read{std::nullopt, false};
    }
}

QCoro::Task<bool> Keyring::write(QString key, QString secret) {
    auto job = makeJob<QKeychain::WritePasswordJob>(key);
    job->setTextData(secret);
    auto done = run(*job);
    co_await done;
    co_return job->error() == QKeychain::NoError;
}

QCoro::Task<> Keyring::remove(QString key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(key);
    auto done = run(*job);
    co_await done;
}
