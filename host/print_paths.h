#pragma once

#include <cstdint>
#include <string>

#include "host/cups_job.h"
#include "host/print_settings.h"

namespace host {

// One print job as its thread receives it.
struct PrintRequest {
    std::string printer;
    std::string path;
    std::string documentName = "Orvela";
    DevMode devmode;
    double paperWidth = 0;  // inches
    double paperHeight = 0;
    int copies = 1;
    bool useXps = false;
    uint64_t jobId = 0;
};

// The two ways a job prints. Both put the photo on every sheet of a PDF, one sheet per copy,
// and send it as one CUPS job they follow to its end; both set `info` to the job's info line
// (FormatPrintInfo) once they know the printer.
//
// "gdi": QPrinter paints the photo band by band at the printer's resolution.
PrintAttempt PrintWithGdi(const PrintRequest& request, std::string& info, const JobTiming& timing, JobWaits& waits);
// "xps": the whole sheet is drawn once into memory (at most 54,000,000 pixels) and that one
// image is painted on every page.
PrintAttempt PrintWithXps(const PrintRequest& request, std::string& info, const JobTiming& timing, JobWaits& waits);

}  // namespace host
