#pragma once

#include <cups/cups.h>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "host/print_settings.h"

class QPainter;

namespace host {

// What the printer's chosen paper gives, in device pixels at the printer's resolution: the
// whole sheet, where its printable area begins and how large that area is.
struct PageMetrics {
    int physicalWidth = 0;
    int physicalHeight = 0;
    int offsetX = 0;
    int offsetY = 0;
    int printableWidth = 0;
    int printableHeight = 0;
    int dpi = 0;
};

// The metrics of `settings`' paper with the margins of `paper` (hundredths of a
// millimetre), turned for landscape, rounded to whole device pixels.
PageMetrics MetricsOf(const PrintSettings& settings, const cups_size_t& paper);

// The part of the sheet a photo covers, in device pixels; the sheet's top-left corner is
// at (-offsetX, -offsetY) from the printable area's.
struct SheetArea {
    int width = 0;
    int height = 0;
    int offsetX = 0;
    int offsetY = 0;
    bool operator==(const SheetArea&) const = default;
};

// The whole sheet, unless the reported page is implausible for its printable area (more
// than half again as large, or not around it): then the printable area, when there is one.
SheetArea GetSheetArea(const PageMetrics& page);

// A strip photo (one side more than 2.5 times the other) on 4 × 6 inch paper either way
// round is printed twice on each sheet, for cutting in two.
bool IsTwoUp(int photoWidth, int photoHeight, double paperWidth, double paperHeight);

struct PrintSheetCell {
    int x, y, width, height;
    bool operator==(const PrintSheetCell&) const = default;
};

// One cell covering the sheet; in two-up, two halves stacked on a landscape sheet, side by
// side on any other.
std::vector<PrintSheetCell> SheetCells(int width, int height, bool twoUp);

// How a photo of photoWidth × photoHeight covers a width × height rectangle: turned a
// quarter clockwise when their orientations differ (a square rectangle counts as
// portrait, a square photo is never turned), then the centred crop (in the turned photo's
// pixels) that has the rectangle's shape.
struct CoverPlan {
    bool turned = false;
    int cropLeft = 0;
    int cropTop = 0;
    int cropWidth = 0;
    int cropHeight = 0;
    bool operator==(const CoverPlan&) const = default;
};
CoverPlan PlanCover(int photoWidth, int photoHeight, int width, int height);

// Rows [firstRow, firstRow + rows.rows) of the photo scaled (bicubic) to cover width × height
// as `plan` says, written into `rows` (rows.rows × width, 8-bit BGR). The photo itself is
// neither turned nor copied.
void ScaleCoverRows(const cv::Mat& photo, const CoverPlan& plan, int width, int height, int firstRow, cv::Mat& rows);

// Draws the photo covering (x, y, width, height) of the painter's device, 256 rows at a
// time through two buffers reused for the whole drawing. Nothing is drawn for an empty
// rectangle.
void DrawPhotoCover(QPainter& painter, const cv::Mat& photo, int x, int y, int width, int height);

// The photo on every cell of a width × height sheet, white elsewhere, in one 8-bit BGR
// image.
cv::Mat RenderSheet(const cv::Mat& photo, int width, int height, bool twoUp);

// What a job printed with, for the log of the operator's support:
//   label page WxH offset X,Y printable WxH dpi DxD sheet WxH
//   [ paper MEDIA "NAME" orientation 1|2 devmode BYTES+0] photo WxH paperIn WxH
// the paper part only when the job has settings.
struct PrintInfo {
    std::string label;
    PageMetrics page;
    SheetArea sheet;
    const PrintSettings* settings = nullptr;
    std::string paperName;
    size_t devModeBytes = 0;
    int photoWidth = 0;
    int photoHeight = 0;
    double paperWidth = 0;
    double paperHeight = 0;
};
std::string FormatPrintInfo(const PrintInfo& info);

}  // namespace host
