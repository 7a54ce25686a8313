#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Where the program keeps credentials (refresh tokens): the user's keyring, never a plain
// file. Where no keyring answers, a caller keeps the secret for the run only and says so.
class SecretStore {
public:
    struct Read {
        std::optional<QString> secret;  // none: nothing stored, or no keyring
        bool available = false;         // a keyring answered
    };

    virtual ~SecretStore() = default;
    virtual QCoro::Task<Read> read(QString key) = 0;
    // False when no keyring took it.
    virtual QCoro::Task<bool> write(QString key, QString secret) = 0;
    // Nothing stored under the key afterwards, as far as a keyring answers.
    virtual QCoro::Task<> remove(QString key) = 0;
};

// The user's keyring through QtKeychain (the Secret Service here), entries of the service
// "Orvela".
class Keyring final : public SecretStore {
public:
    static constexpr const char* kService = "Orvela";

    QCoro::Task<Read> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString secret) override;
    QCoro::Task<> remove(QString key) override;
};
