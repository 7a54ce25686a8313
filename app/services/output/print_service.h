#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "app/channels/method_channel_client.h"
#include "app/services/settings/settings_store.h"
#include "channels/binary_messenger.h"

class QWidget;

// The paper sizes a photo is printed on, in this order.
enum class PrintSize { in4x6, in2x6, in5x7, a6, a5, a4 };

struct PrintSizeInfo {
    PrintSize size;
    QString name;  // stored and compared by it
    double width;  // points (1/72 inch)
    double height;
};
const std::vector<PrintSizeInfo>& printSizes();
const PrintSizeInfo& printSizeInfo(PrintSize size);
std::optional<PrintSize> printSizeNamed(const QString& name);
// What the operator reads, e.g. "4×6 in (10×15 cm)"; the A sizes are not translated.
QString printSizeLabel(PrintSize size);

// The application's printing: its settings (paper, copies, printer, asking each time,
// automatic printing, print path), printing an image file through the host's print channel
// "orvela/print", and the printer settings the host used last, sent again for the next
// print of the same size on the same printer so it needs no dialog.
class PrintService : public QObject {
    Q_OBJECT
public:
    // `messenger` is the application's end of the channels; it must outlive the service.
    explicit PrintService(channels::BinaryMessenger& messenger, QObject* parent = nullptr);

    PrintSize size() const { return size_; }
    int copies() const { return copies_; }
    bool autoPrint() const { return autoPrint_; }
    bool askEachTime() const { return askEachTime_; }
    const std::optional<QString>& printerUrl() const { return printerUrl_; }
    const std::optional<QString>& printerName() const { return printerName_; }
    int busy() const { return busy_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    // "xps" or "gdi": the print path the host tries first.
    const QString& engine() const { return engine_; }
    const std::optional<QString>& info() const { return info_; }

    // Keeps `store` and reads every print setting from it, then notifies.
    QCoro::Task<> load(SettingsStore& store = SettingsStore::instance());

    // Values left unset keep their current ones. Copies are kept within 1 to 99; the
    // engine is taken as it is.
    struct Update {
        std::optional<bool> askEachTime;
        std::optional<bool> autoPrint;
        std::optional<int> copies;
        std::optional<QString> engine;
        std::optional<PrintSize> size;
    };
    void update(const Update& values);

    // The system's printer chooser, titled "Choose a printer", over `context`; false when
    // the operator chose none.
    bool choosePrinter(QWidget* context);

    // Prints the image file; true printed, false the print dialog was cancelled. A failed
    // print throws, its text also kept as lastError and the host's info line as info.
    // Copies (default: the setting) are kept within 1 to 99.
    QCoro::Task<bool> printImage(const QString& path, std::optional<int> copies = std::nullopt);

    // Draws a test page of the current paper at 300 dots per inch, keeps it as a PNG in a
    // new "orvela-test-print…" folder of the temporary folder, and prints it once.
    QCoro::Task<bool> printTestPage();

signals:
    void changed();

private:
    QCoro::Task<bool> _printWindows(const QString& path, int copies);
    void _save();

    MethodChannelClient channel_;
    PrintSize size_ = PrintSize::in4x6;
    int copies_ = 1;
    bool autoPrint_ = false;
    bool askEachTime_ = false;
    std::optional<QString> printerUrl_;
    std::optional<QString> printerName_;
    int busy_ = 0;
    std::optional<QString> lastError_;
    QString engine_ = QStringLiteral("xps");
    std::optional<QString> info_;
    SettingsStore* store_ = nullptr;
    std::optional<QString> driverSettings_;
    std::optional<QString> driverPrinter_;
    std::optional<QString> driverSize_;
};
