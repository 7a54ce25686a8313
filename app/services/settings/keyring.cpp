#include "app/services/settings/keyring.h"

#include <memory>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace keyring {
namespace {

const QString kService = QStringLiteral("Orvela");

// A job is deleted by the event loop, after its finished signal has been handled.
struct Later {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};
template <class Job>
using JobPtr = std::unique_ptr<Job, Later>;

template <class Job>
JobPtr<Job> makeJob(const QString& key) {
    JobPtr<Job> job(new Job(kService));
    job->setAutoDelete(false);
    // Never the plain-text fallback: a secret not kept is better than one kept in the clear.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

QCoro::Task<QKeychain::Error> run(QKeychain::Job& job) {
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    co_return job.error();
}

}  // namespace

QCoro::Task<Read> read(QString key) {
    const auto job = makeJob<QKeychain::ReadPasswordJob>(key);
    const QKeychain::Error error = co_await run(*job);
    if (error == QKeychain::NoError) co_return Read{.available = true, .value = job->textData()};
    co_return Read{.available = error == QKeychain::EntryNotFound, .value = std::nullopt};
}

QCoro::Task<bool> write(QString key, QString value) {
    const auto job = makeJob<QKeychain::WritePasswordJob>(key);
    job->setTextData(value);
    const QKeychain::Error error = co_await run(*job);
    co_return error == QKeychain::NoError;
}

}  // namespace keyring
