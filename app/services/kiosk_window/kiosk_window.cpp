#include "app/services/kiosk_window/kiosk_window.h"

#include <QDebug>
#include <QString>

#include "app/channels/channel_exceptions.h"

namespace {

QCoro::Task<> settle(QCoro::Task<channels::EncodableValue> answer) {
    try {
        co_await std::move(answer);
    } catch (const MissingPluginException&) {
        // A host without the window lock: the booth runs in an ordinary window.
    } catch (const PlatformException& error) {
        qDebug().noquote() << QStringLiteral("Kiosk window: ") + QString::fromStdString(error.message());
    }
}

}  // namespace

KioskWindow::KioskWindow(channels::BinaryMessenger& messenger) : window_(messenger, "orvela/window") {}

QCoro::Task<> KioskWindow::lock(bool on) const { return settle(window_.invoke("setKiosk", channels::EncodableValue(on))); }
