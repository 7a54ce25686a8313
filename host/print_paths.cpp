#include "host/print_paths.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <opencv2/imgcodecs.hpp>
#include <optional>

#include "host/cups_printer.h"
#include "host/print_sheet.h"

namespace host {

namespace {

// Larger sheets are left to the banded path.
constexpr int64_t kMaxSheetPixels = 54'000'000;

// Everything a path knows before it draws.
struct SheetJob {
    cv::Mat photo;
    std::optional<CupsPrinter> printer;
    PrintSettings settings;
    PageMetrics page;
    SheetArea sheet;
    bool twoUp = false;
};

// Reads the photo, opens the printer, works out the sheet and writes the info line; the
// error text when one of these fails. `openStep` names the opening in that text.
std::string prepare(const PrintRequest& request, const char* label, const char* openStep, SheetJob& job,
                    std::string& info) {
    // The geometry works on the pixels as stored, never turned by their orientation tag.
    job.photo = cv::imread(request.path, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
    if (job.photo.empty()) return "Cannot read the photo (" + request.path + ")";
    job.printer = CupsPrinter::Open(request.printer);
    if (!job.printer) return StepFailed(openStep);
    const auto given = ParseDevMode(request.devmode);
    job.settings = given ? *given : job.printer->defaults();
    cups_size_t paper{};
    if (const auto listed = job.printer->paper(job.settings.media)) paper = *listed;
    job.page = MetricsOf(job.settings, paper);
    job.sheet = GetSheetArea(job.page);
    job.twoUp = IsTwoUp(job.photo.cols, job.photo.rows, request.paperWidth, request.paperHeight);
    PrintInfo line;
    line.label = label;
    line.page = job.page;
    line.sheet = job.sheet;
    if (given) {
        line.settings = &job.settings;
        line.paperName = job.printer->displayName(paper);
        line.devModeBytes = request.devmode.size();
    }
    line.photoWidth = job.photo.cols;
    line.photoHeight = job.photo.rows;
    line.paperWidth = request.paperWidth;
    line.paperHeight = request.paperHeight;
    info = FormatPrintInfo(line);
    if (job.sheet.width < 1 || job.sheet.height < 1) return "The printer reports no page size";
    return {};
}

int sheetCount(const PrintRequest& request) { return std::max(request.copies, 1); }

QPageLayout layoutOf(const PrintSettings& settings) {
    const QPageSize size(QSizeF(settings.width / 100.0, settings.height / 100.0), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    return QPageLayout(size, settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

}  // namespace

PrintAttempt PrintWithGdi(const PrintRequest& request, std::string& info, const JobTiming& timing, JobWaits& waits) {
    SheetJob job;
    if (std::string error = prepare(request, "gdi", "CreateDC", job, info); !error.empty()) return {error};

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("print.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setDocName(QString::fromStdString(request.documentName));
        printer.setCreator(QStringLiteral("Orvela"));
        printer.setResolution(job.page.dpi);
        printer.setFullPage(true);
        printer.setPageLayout(layoutOf(job.settings));
        printer.setColorMode(job.settings.colorMode == "monochrome" ? QPrinter::GrayScale : QPrinter::Color);
        QPainter painter;
        if (!folder.isValid() || !painter.begin(&printer)) return {"StartDoc failed (cannot write " + pdf.toStdString() + ")"};
        painter.setRenderHint(QPainter::LosslessImageRendering);
        // Full-page mode puts the origin at the sheet's corner; the drawing below counts
        // from the printable area's, as the sheet area's offsets do.
        painter.translate(job.page.offsetX, job.page.offsetY);
        const SheetArea& sheet = job.sheet;
        const std::vector<PrintSheetCell> cells = SheetCells(sheet.width, sheet.height, job.twoUp);
        for (int copy = 0; copy < sheetCount(request); ++copy) {
            if (copy > 0 && !printer.newPage()) return {"StartPage failed (cannot add a page)"};
            painter.fillRect(-sheet.offsetX, -sheet.offsetY, sheet.width, sheet.height, Qt::white);
            for (const PrintSheetCell& cell : cells) {
                try {
                    DrawPhotoCover(painter, job.photo, cell.x - sheet.offsetX, cell.y - sheet.offsetY, cell.width,
                                   cell.height);
                } catch (const cv::Exception& error) {
                    return {"Cannot draw the photo (" + error.msg + ")"};
                }
            }
        }
        if (!painter.end()) return {"EndDoc failed (cannot finish " + pdf.toStdString() + ")"};
    }
    return PrintPdf(*job.printer, job.settings, pdf.toStdString(), request.documentName, "print job", timing, waits);
}

PrintAttempt PrintWithXps(const PrintRequest& request, std::string& info, const JobTiming& timing, JobWaits& waits) {
    SheetJob job;
    if (std::string error = prepare(request, "xps", "CreateIC", job, info); !error.empty()) return {error};
    const int width = job.sheet.width;
    const int height = job.sheet.height;
    if (int64_t(width) * height > kMaxSheetPixels) return {"The printer reports a page too large to draw"};

    cv::Mat sheet;
    try {
        sheet = RenderSheet(job.photo, width, height, job.twoUp);
    } catch (const cv::Exception& error) {
        return {"Cannot draw the photo (" + error.msg + ")"};
    }
    job.photo.release();
    // One image for every page: the PDF holds it once.
    const QImage image(sheet.data, width, height, int(sheet.step), QImage::Format_BGR888);

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("sheet.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setTitle(QString::fromStdString(request.documentName));
        writer.setCreator(QStringLiteral("Orvela"));
        writer.setResolution(job.page.dpi);
        const double dpi = job.page.dpi;
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(width / dpi, height / dpi), QPageSize::Inch, QString(),
                                                   QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!folder.isValid() || !painter.begin(&writer))
            return {"Cannot write the XPS document (" + pdf.toStdString() + ")"};
        painter.setRenderHint(QPainter::LosslessImageRendering);
        for (int copy = 0; copy < sheetCount(request); ++copy) {
            if (copy > 0 && !writer.newPage()) return {"Cannot write the XPS document (cannot add a page)"};
            painter.drawImage(QRect(0, 0, width, height), image);
        }
        if (!painter.end()) return {"Cannot write the XPS document (cannot finish " + pdf.toStdString() + ")"};
    }
    return PrintPdf(*job.printer, job.settings, pdf.toStdString(), request.documentName, "XPS job", timing, waits);
}

}  // namespace host
