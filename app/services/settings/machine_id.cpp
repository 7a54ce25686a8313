#include "app/services/settings/machine_id.h"

#include <QDebug>
#include <QPromise>
#include <memory>
#include <qcoro/qcorofuture.h>

#include "app/channels/channel_exceptions.h"

namespace {

using Answer = std::optional<QString>;

// Settles `promise` with the outcome of `read`, so that any number of callers can await it.
QCoro::Task<> settle(std::shared_ptr<QPromise<Answer>> promise, QCoro::Task<Answer> read) {
    try {
        promise->addResult(co_await std::move(read));
    } catch (...) {
        promise->setException(std::current_exception());
    }
    promise->finish();
}

}  // namespace

MachineId::MachineId(channels::BinaryMessenger& messenger) : window_(messenger, "orvela/window") {}

QCoro::Task<Answer> MachineId::get() {
    if (!answer_) {
        auto promise = std::make_shared<QPromise<Answer>>();
        answer_ = promise->future();
        promise->start();
        settle(promise, _read());
    }
    co_return co_await *answer_;
}

QCoro::Task<Answer> MachineId::_read() {
    try {
        const channels::EncodableValue answer = co_await window_.invoke("machineId");
        const std::string* text = answer.as<std::string>();
        const QString id = text ? QString::fromStdString(*text).trimmed() : QString();
        co_return id.isEmpty() ? Answer() : Answer(id);
    } catch (const MissingPluginException&) {
        co_return std::nullopt;
    } catch (const PlatformException& error) {
        qDebug().noquote() << "Machine id: " + QString::fromStdString(error.message());
        co_return std::nullopt;
    }
}
