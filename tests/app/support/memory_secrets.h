#pragma once

#include <QString>
#include <map>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/support/secret_store.h"

namespace testsupport {

// A keyring that is always there, for the tests that are not about the keyring.
class MemorySecrets final : public SecretStore {
public:
    QCoro::Task<Read> read(QString key) override {
        const auto found = secrets.find(key);
        co_return Read{found == secrets.end() ? std::nullopt : std::optional<QString>(found->second), true};
    }
    QCoro::Task<bool> write(QString key, QString secret) override {
        secrets[key] = secret;
        co_return true;
    }
    QCoro::Task<> remove(QString key) override {
        secrets.erase(key);
        co_return;
    }
    std::map<QString, QString> secrets;
};

}  // namespace testsupport
