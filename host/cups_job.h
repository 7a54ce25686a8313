#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "host/cups_printer.h"
#include "host/print_settings.h"

namespace host {

// How a job's progress is followed once CUPS has it.
struct JobTiming {
    std::chrono::milliseconds poll{500};
    // A job still pending or held after this is cancelled: the printer did not take it.
    std::chrono::milliseconds notTakenLimit{std::chrono::minutes(5)};
};

// The waits of every running job, which the window ends all at once when it goes.
class JobWaits {
public:
    // Waits `time`; false when the waits were cancelled (at once, or while waiting).
    bool wait(std::chrono::milliseconds time);
    void cancelAll();
    bool cancelled() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool cancelled_ = false;
};

// `step` + " failed (" + cupsLastError + ": " + its text + ")".
std::string StepFailed(const std::string& step);

// How a print path ended: its error text (empty when printed), and whether CUPS had
// received the whole document, after which the job is the printer's and no other path may
// print it again.
struct PrintAttempt {
    std::string error;
    bool submitted = false;
};

// Sends the PDF at `pdfPath` to `printer` as one job titled `title`, with the paper,
// orientation, resolution and colour of `settings`, one copy and no scaling, and follows
// it until it ends: completed is printed; cancelled or aborted give
// `jobLabel` + " 2 (reasons)" or " 3 (reasons)"; a job CUPS has not started after the
// time limit is cancelled and gives "The printer did not take the " + jobLabel +
// " in 5 minutes".
PrintAttempt PrintPdf(const CupsPrinter& printer, const PrintSettings& settings, const std::string& pdfPath,
                      const std::string& title, const std::string& jobLabel, const JobTiming& timing,
                      JobWaits& waits);

}  // namespace host
