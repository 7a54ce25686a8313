#include "host/program.h"

#include <QApplication>
#include <QMetaObject>
#include <QScreen>
#include <exception>
#include <iostream>

#include "app/main/main.h"
#include "channels/plugin_registrar.h"
#include "host/host_window.h"
#include "host/initial_placement.h"
#include "tethra_plugin_c_api.h"

namespace host {
namespace {

// File dialogs, drag and drop, the printer chooser, sharing and opening addresses come from
// Qt where they are used: the camera plug-in alone registers.
void RegisterPlugins(channels::PluginRegistry& registry) {
    TethraPluginCApiRegisterWithRegistrar(&registry.registrarFor("TethraPluginCApi"));
}

// Runs the application's entry and shows the window once it is done. An entry that fails
// leaves no window to close, so the program ends with code 1 and the reason on stderr.
QCoro::Task<> startApplication(const Entry& entry, channels::BinaryMessenger& messenger, HostWindow& window) {
    try {
        QCoro::Task<> started = entry(messenger, window);
        co_await std::move(started);
        window.show();
        co_return;
    } catch (const std::exception& error) {
        std::cerr << "orvela: the application could not start: " << error.what() << std::endl;
    } catch (...) {
        std::cerr << "orvela: the application could not start" << std::endl;
    }
    // Queued: the entry may fail before the event loop runs, when exit would do nothing.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

}  // namespace

int runProgram(const Entry& entry) {
    const channels::TaskPoster postToUi = startup::uiTaskPoster();
    channels::MessageHub hub(postToUi);
    channels::PluginRegistry plugins(hub.nativeEnd(), postToUi);

    HostWindow window(hub.nativeEnd());
    placeInitially(window, *QGuiApplication::primaryScreen());
    if (!window.createNativeWindow()) return 1;
    QObject::connect(&window, &HostWindow::closed, QCoreApplication::instance(), &QCoreApplication::quit);
    RegisterPlugins(plugins);

    QCoro::Task<> running = startApplication(entry, hub.appEnd(), window);
    return QApplication::exec();
}

}  // namespace host
