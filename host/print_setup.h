#pragma once

#include <cups/cups.h>
#include <optional>
#include <vector>

#include "host/cups_printer.h"
#include "host/print_settings.h"

namespace host {

// The printer's settings for a job: its defaults, merged with `given` when those are
// settings (ParseDevMode) for this very printer. Unsupported values take the defaults.
struct QueriedSettings {
    PrintSettings settings;
    bool givenAccepted = false;
};
QueriedSettings QueryPrinterDevMode(const CupsPrinter& printer, const DevMode* given);

// Requested papers further than this from every listed one (width and height differences
// together, either way round) get a custom size: 12 mm, in hundredths of a millimetre.
inline constexpr int kPaperReach = 1200;

// The index of the paper in `papers` closest to requested × requested (hundredths of a
// millimetre, either orientation), when it is within reach. On equal distances a
// borderless paper wins, then the one listed first.
std::optional<size_t> ClosestPaper(const std::vector<cups_size_t>& papers, int requestedWidth, int requestedHeight);

// Sets the paper of `settings` to the printer's paper closest to paperWidth × paperHeight
// inches; without one in reach, to a custom size of that paper, the shorter side as width,
// turned to landscape unless `portrait`. A listed paper keeps the orientation. Copies
// are always 1: the print paths make each copy a sheet.
void ChoosePaper(const CupsPrinter& printer, double paperWidth, double paperHeight, bool portrait,
                 PrintSettings& settings);

}  // namespace host
