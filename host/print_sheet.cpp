#include "host/print_sheet.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>

namespace host {

namespace {

// The scaler works in bands of at most this many rows.
constexpr int kBandRows = 256;

int devicePixels(int hundredthsOfMm, int dpi) { return int(std::lround(hundredthsOfMm * double(dpi) / 2540.0)); }

std::string paperInches(double inches) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", inches);
    return text;
}

}  // namespace

PageMetrics MetricsOf(const PrintSettings& settings, const cups_size_t& paper) {
    const int dpi = std::max(settings.resolution, 1);
    // Landscape turns the content a quarter counter-clockwise on the paper: the paper's
    // bottom edge becomes the page's left one.
    const int width = settings.landscape ? settings.height : settings.width;
    const int height = settings.landscape ? settings.width : settings.height;
    const int left = settings.landscape ? paper.bottom : paper.left;
    const int top = settings.landscape ? paper.left : paper.top;
    const int right = settings.landscape ? paper.top : paper.right;
    const int bottom = settings.landscape ? paper.right : paper.bottom;
    PageMetrics page;
    page.dpi = dpi;
    page.physicalWidth = devicePixels(width, dpi);
    page.physicalHeight = devicePixels(height, dpi);
    page.offsetX = devicePixels(left, dpi);
    page.offsetY = devicePixels(top, dpi);
    page.printableWidth = devicePixels(width - left - right, dpi);
    page.printableHeight = devicePixels(height - top - bottom, dpi);
    return page;
}

SheetArea GetSheetArea(const PageMetrics& page) {
    const bool implausible = page.physicalWidth <= 0 || page.physicalHeight <= 0 || page.offsetX < 0 ||
                             page.offsetY < 0 || page.offsetX + page.printableWidth > page.physicalWidth ||
                             page.offsetY + page.printableHeight > page.physicalHeight ||
                             page.physicalWidth > page.printableWidth * 3 / 2 ||
                             page.physicalHeight > page.printableHeight * 3 / 2;
    if (implausible && page.printableWidth > 0 && page.printableHeight > 0)
        return {page.printableWidth, page.printableHeight, 0, 0};
    return {page.physicalWidth, page.physicalHeight, page.offsetX, page.offsetY};
}

bool IsTwoUp(int photoWidth, int photoHeight, double paperWidth, double paperHeight) {
    if (photoWidth <= 0 || photoHeight <= 0) return false;
    const bool strip = double(photoHeight) / photoWidth > 2.5 || double(photoWidth) / photoHeight > 2.5;
    const double shorter = std::min(paperWidth, paperHeight);
    const double longer = std::max(paperWidth, paperHeight);
    return strip && std::abs(shorter - 4) < 0.2 && std::abs(longer - 6) < 0.2;
}

std::vector<PrintSheetCell> SheetCells(int width, int height, bool twoUp) {
    if (!twoUp) return {{0, 0, width, height}};
    if (height < width) return {{0, 0, width, height / 2}, {0, height / 2, width, height - height / 2}};
    return {{0, 0, width / 2, height}, {width / 2, 0, width - width / 2, height}};
}

CoverPlan PlanCover(int photoWidth, int photoHeight, int width, int height) {
    CoverPlan plan;
    const bool photoLandscape = photoHeight < photoWidth;
    const bool cellLandscape = height < width;
    plan.turned = photoLandscape != cellLandscape && photoWidth != photoHeight;
    const int pw = plan.turned ? photoHeight : photoWidth;
    const int ph = plan.turned ? photoWidth : photoHeight;
    const double scale = std::max(double(height) / ph, double(width) / pw);
    plan.cropWidth = std::clamp(int(std::lround(width / scale)), 1, pw);
    plan.cropHeight = std::clamp(int(std::lround(height / scale)), 1, ph);
    plan.cropLeft = (pw - plan.cropWidth) / 2;
    plan.cropTop = (ph - plan.cropHeight) / 2;
    return plan;
}

void ScaleCoverRows(const cv::Mat& photo, const CoverPlan& plan, int width, int height, int firstRow, cv::Mat& rows) {
    // Each output pixel (dx, dy) samples the turned photo at the centre-aligned position
    // u = cropLeft + sx (dx + 0.5) - 0.5, v = cropTop + sy (dy + 0.5) - 0.5, as a plain
    // resize of the crop would; a quarter turn clockwise reads the photo at (v, H - 1 - u).
    const double sx = double(plan.cropWidth) / width;
    const double sy = double(plan.cropHeight) / height;
    const double u0 = plan.cropLeft + 0.5 * sx - 0.5;
    const double v0 = plan.cropTop + sy * (firstRow + 0.5) - 0.5;
    cv::Matx23d toPhoto;
    if (plan.turned)
        toPhoto = cv::Matx23d(0, sy, v0, -sx, 0, photo.rows - 1 - u0);
    else
        toPhoto = cv::Matx23d(sx, 0, u0, 0, sy, v0);
    cv::warpAffine(photo, rows, toPhoto, rows.size(), cv::INTER_CUBIC | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
}

void DrawPhotoCover(QPainter& painter, const cv::Mat& photo, int x, int y, int width, int height) {
    if (width < 1 || height < 1) return;
    const CoverPlan plan = PlanCover(photo.cols, photo.rows, width, height);
    cv::Mat scaled(std::min(kBandRows, height), width, CV_8UC3);
    QImage band(width, scaled.rows, QImage::Format_RGB888);
    for (int top = 0; top < height; top += kBandRows) {
        const int count = std::min(kBandRows, height - top);
        cv::Mat rows = scaled.rowRange(0, count);
        ScaleCoverRows(photo, plan, width, height, top, rows);
        cv::Mat rgb(count, width, CV_8UC3, band.bits(), size_t(band.bytesPerLine()));
        cv::cvtColor(rows, rgb, cv::COLOR_BGR2RGB);
        painter.drawImage(QRect(x, y + top, width, count), band, QRect(0, 0, width, count));
    }
}

cv::Mat RenderSheet(const cv::Mat& photo, int width, int height, bool twoUp) {
    cv::Mat sheet(height, width, CV_8UC3, cv::Scalar::all(255));
    for (const PrintSheetCell& cell : SheetCells(width, height, twoUp)) {
        if (cell.width < 1 || cell.height < 1) continue;
        cv::Mat target = sheet(cv::Rect(cell.x, cell.y, cell.width, cell.height));
        ScaleCoverRows(photo, PlanCover(photo.cols, photo.rows, cell.width, cell.height), cell.width, cell.height, 0,
                       target);
    }
    return sheet;
}

std::string FormatPrintInfo(const PrintInfo& info) {
    const PageMetrics& page = info.page;
    std::string line = info.label + " page " + std::to_string(page.physicalWidth) + "x" +
                       std::to_string(page.physicalHeight) + " offset " + std::to_string(page.offsetX) + "," +
                       std::to_string(page.offsetY) + " printable " + std::to_string(page.printableWidth) + "x" +
                       std::to_string(page.printableHeight) + " dpi " + std::to_string(page.dpi) + "x" +
                       std::to_string(page.dpi) + " sheet " + std::to_string(info.sheet.width) + "x" +
                       std::to_string(info.sheet.height);
    if (info.settings)
        line += " paper " + info.settings->media + " \"" + info.paperName + "\" orientation " +
                (info.settings->landscape ? "2" : "1") + " devmode " + std::to_string(info.devModeBytes) + "+0";
    line += " photo " + std::to_string(info.photoWidth) + "x" + std::to_string(info.photoHeight) + " paperIn " +
            paperInches(info.paperWidth) + "x" + paperInches(info.paperHeight);
    return line;
}

}  // namespace host
