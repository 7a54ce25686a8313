#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The desktop's protected credential store (the Secret Service, through QtKeychain), where
// the program keeps its secrets under the service "Orvela". Never falls back to a file: with
// no keyring a secret is simply not kept. UI thread only.
namespace keyring {

struct Read {
    // False when no keyring answered (none running, locked, refused).
    bool available = false;
    // What the keyring holds under the key; absent when it holds nothing.
    std::optional<QString> value;
};

QCoro::Task<Read> read(QString key);
// True when the keyring now holds `value` under `key`.
QCoro::Task<bool> write(QString key, QString value);

}  // namespace keyring
