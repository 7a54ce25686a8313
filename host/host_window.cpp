#include "host/host_window.h"

#include <QCloseEvent>
#include <QWindow>

#include "host/print_channel.h"
#include "host/title_bar_theme.h"
#include "host/window_channel.h"

namespace host {

HostWindow::HostWindow(channels::BinaryMessenger& messenger, std::vector<std::filesystem::path> machineIdFiles)
    : windowChannel_(std::make_unique<WindowChannel>(messenger, *this, std::move(machineIdFiles))),
      printChannel_(std::make_unique<PrintChannel>(messenger, *this)) {
    setWindowTitle(QStringLiteral("Orvela"));
}

HostWindow::~HostWindow() = default;

bool HostWindow::createNativeWindow() {
    create();
    return windowHandle() && windowHandle()->handle();
}

void HostWindow::setKiosk(bool on) {
    if (!windowHandle() || on == kiosk_) return;
    kiosk_ = on;
    if (on) {
        savedFlags_ = windowFlags();
        savedState_ = windowState();
        savedGeometry_ = normalGeometry();
        setWindowFlags(savedFlags_ | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        showFullScreen();
    } else {
        // New flags hide the window; it comes back in the state it had, and a maximised
        // one still knows its normal geometry.
        setWindowFlags(savedFlags_);
        setWindowState(Qt::WindowNoState);
        setGeometry(savedGeometry_);
        setWindowState(savedState_);
        show();
    }
    raise();
    activateWindow();
    if (QWidget* root = centralWidget()) root->setFocus();
}

bool HostWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WinIdChange:
    case QEvent::ThemeChange:
    case QEvent::PaletteChange:
        ApplyTitleBarTheme(*this);
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

void HostWindow::closeEvent(QCloseEvent* event) {
    if (kiosk_) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    emit closed();
}

}  // namespace host
