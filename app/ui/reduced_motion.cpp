/*
 * Sends one non-blocking D-Bus call to the desktop portal and runs the callback only on a clear
 * answer that animations are disabled. The call's watcher is a child of the context, so destroying
 * the context drops the pending answer and the callback with it.
 */
#include "app/ui/reduced_motion.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

// The portal wraps the setting's value in a variant of its own (older portals twice).
QVariant unwrapped(QVariant value) {
    while (value.userType() == qMetaTypeId<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    return value;
}

}  // namespace

void askReducedMotionWithin(std::chrono::milliseconds timeout, QObject* context, std::function<void()> whenReduced) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage read = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    read << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, static_cast<int>(timeout.count())), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, whenReduced = std::move(whenReduced)] {
                         // Deferred, because the watcher is still emitting the signal that runs
                         // this lambda and its reply is read next.
                         watcher->deleteLater();
                         const QDBusPendingReply<QVariant> reply = *watcher;
                         if (reply.isError()) return;
                         const QVariant enabled = unwrapped(reply.value());
                         // The type is checked first: toBool gives false for an invalid variant
                         // too, which would pass for animations being off.
                         if (enabled.typeId() == QMetaType::Bool && !enabled.toBool()) whenReduced();
                     });
}
