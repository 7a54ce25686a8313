#pragma once

#include <QFuture>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/channels/method_channel_client.h"
#include "channels/binary_messenger.h"

// This computer's identifier, as the host program reports it on the window channel; the
// studio server client sends it with its requests.
class MachineId {
public:
    // `messenger` is the application's end of the channels; it must outlive this object.
    explicit MachineId(channels::BinaryMessenger& messenger);

    // The identifier, or absent when the host has none or does not offer it. The host is
    // asked once per run, on the first call; every caller gets that one answer (or failure).
    QCoro::Task<std::optional<QString>> get();

private:
    QCoro::Task<std::optional<QString>> _read();

    MethodChannelClient window_;
    std::optional<QFuture<std::optional<QString>>> answer_;
};
