#include "host/print_dialog.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <cmath>

#include "host/cups_printer.h"

namespace host {

std::optional<PrintSettings> RunPrintDialog(QWidget* parent, const std::string& printer,
                                            const std::optional<PrintSettings>& start) {
    QPrinter chosen(QPrinter::HighResolution);
    if (!printer.empty()) chosen.setPrinterName(QString::fromStdString(printer));
    if (start) {
        chosen.setPageLayout(QPageLayout(
            QPageSize(QSizeF(start->width / 100.0, start->height / 100.0), QPageSize::Millimeter, QString(),
                      QPageSize::ExactMatch),
            start->landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
        chosen.setColorMode(start->colorMode == "monochrome" ? QPrinter::GrayScale : QPrinter::Color);
    }
    QPrintDialog dialog(&chosen, parent);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || chosen.printerName().isEmpty()) return std::nullopt;

    const std::string name = chosen.printerName().toStdString();
    const auto cups = CupsPrinter::Open(name);
    PrintSettings settings;
    if (cups) settings = cups->defaults();
    settings.printer = name;
    const QPageLayout layout = chosen.pageLayout();
    const QSizeF millimetres = layout.pageSize().size(QPageSize::Millimeter);
    const int width = int(std::lround(millimetres.width() * 100));
    const int length = int(std::lround(millimetres.height() * 100));
    cups_size_t paper{};
    if (const auto listed = cups ? cups->paperOfSize(width, length) : std::nullopt) {
        paper = *listed;
    } else {
        paper.width = width;
        paper.length = length;
        pwgFormatSizeName(paper.media, sizeof paper.media, "custom", nullptr, width, length, nullptr);
    }
    SetPaper(settings, paper);
    settings.landscape = layout.orientation() == QPageLayout::Landscape;
    settings.colorMode = chosen.colorMode() == QPrinter::GrayScale ? "monochrome" : "color";
    settings.copies = 1;
    return settings;
}

}  // namespace host
