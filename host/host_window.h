#pragma once

#include <QMainWindow>
#include <QRect>
#include <filesystem>
#include <memory>
#include <vector>

#include "channels/binary_messenger.h"
#include "host/machine_id.h"

namespace host {

class WindowChannel;
class PrintChannel;

// The program's main window, titled "Orvela": it carries the application's root and the
// host's channels, and can be locked for self-service (kiosk) use.
class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    // Serves the window and print channels on `messenger`; "machineId" is derived from the
    // first of `machineIdFiles` that holds a machine id.
    explicit HostWindow(channels::BinaryMessenger& messenger,
                        std::vector<std::filesystem::path> machineIdFiles = systemMachineIdFiles());
    ~HostWindow() override;

    // Makes the native window, still hidden; false when the window system refuses it.
    bool createNativeWindow();

    // Locked: full screen over the whole monitor the window is on, above other windows,
    // without a frame, and closing is refused. Unlocking gives back the flags, state and
    // geometry of before and closes normally again. Nothing changes without a native
    // window, nor when the window is already in the state asked for.
    void setKiosk(bool on);
    bool isKiosk() const { return kiosk_; }

signals:
    // The window has closed for good: the program ends.
    void closed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<WindowChannel> windowChannel_;
    std::unique_ptr<PrintChannel> printChannel_;
    bool kiosk_ = false;
    Qt::WindowFlags savedFlags_;
    Qt::WindowStates savedState_;
    QRect savedGeometry_;
};

}  // namespace host
