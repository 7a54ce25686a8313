#include "host/cups_job.h"

#include <array>
#include <fstream>
#include <memory>
#include <vector>

namespace host {

namespace {

constexpr ipp_status_t kLastSuccess = IPP_STATUS_OK_EVENTS_COMPLETE;

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

class Options {
public:
    ~Options() { cupsFreeOptions(count_, options_); }
    void add(const char* name, const std::string& value) { count_ = cupsAddOption(name, value.c_str(), count_, &options_); }
    int count() const { return count_; }
    cups_option_t* options() const { return options_; }

private:
    int count_ = 0;
    cups_option_t* options_ = nullptr;
};

struct JobStatus {
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    std::string reasons;
};

std::optional<JobStatus> readStatus(const CupsPrinter& printer, int jobId) {
    Ipp request(ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES));
    const char* uri = cupsGetOption("printer-uri-supported", printer.dest()->num_options, printer.dest()->options);
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri ? uri : "");
    ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"job-state", "job-state-reasons"};
    ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    const Ipp response(cupsDoRequest(printer.connection(), request.release(), "/"));
    if (!response || cupsLastError() > kLastSuccess) return std::nullopt;
    JobStatus status;
    if (ipp_attribute_t* state = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM))
        status.state = ipp_jstate_t(ippGetInteger(state, 0));
    if (ipp_attribute_t* reasons = ippFindAttribute(response.get(), "job-state-reasons", IPP_TAG_KEYWORD)) {
        for (int i = 0; i < ippGetCount(reasons); ++i) {
            if (i) status.reasons += ", ";
            status.reasons += ippGetString(reasons, i, nullptr);
        }
    }
    return status;
}

// Sends the file's bytes as the job's one document.
PrintAttempt sendDocument(const CupsPrinter& printer, int jobId, const std::string& pdfPath, const std::string& title) {
    std::ifstream file(pdfPath, std::ios::binary);
    if (!file) return {"Cannot read the print document (" + pdfPath + ")"};
    if (cupsStartDestDocument(printer.connection(), printer.dest(), printer.info(), jobId, title.c_str(),
                              CUPS_FORMAT_PDF, 0, nullptr, 1) != HTTP_STATUS_CONTINUE)
        return {StepFailed("cupsStartDestDocument")};
    std::array<char, 65536> buffer;
    while (file.read(buffer.data(), buffer.size()) || file.gcount() > 0) {
        if (cupsWriteRequestData(printer.connection(), buffer.data(), size_t(file.gcount())) != HTTP_STATUS_CONTINUE) {
            cupsFinishDestDocument(printer.connection(), printer.dest(), printer.info());
            return {StepFailed("cupsWriteRequestData")};
        }
    }
    if (cupsFinishDestDocument(printer.connection(), printer.dest(), printer.info()) > kLastSuccess)
        return {StepFailed("cupsFinishDestDocument")};
    return {{}, true};
}

}  // namespace

bool JobWaits::wait(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, time, [this] { return cancelled_; });
}

void JobWaits::cancelAll() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    wake_.notify_all();
}

bool JobWaits::cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

std::string StepFailed(const std::string& step) {
    return step + " failed (" + std::to_string(int(cupsLastError())) + ": " + cupsLastErrorString() + ")";
}

PrintAttempt PrintPdf(const CupsPrinter& printer, const PrintSettings& settings, const std::string& pdfPath,
                      const std::string& title, const std::string& jobLabel, const JobTiming& timing,
                      JobWaits& waits) {
    Options options;
    if (!settings.media.empty()) options.add("media", settings.media);
    options.add("orientation-requested", std::to_string(settings.landscape ? IPP_ORIENT_LANDSCAPE : IPP_ORIENT_PORTRAIT));
    options.add("printer-resolution", std::to_string(settings.resolution) + "dpi");
    if (!settings.colorMode.empty()) options.add("print-color-mode", settings.colorMode);
    options.add("copies", "1");
    options.add("print-scaling", "none");

    int jobId = 0;
    if (cupsCreateDestJob(printer.connection(), printer.dest(), printer.info(), &jobId, title.c_str(), options.count(),
                          options.options()) > kLastSuccess)
        return {StepFailed("cupsCreateDestJob")};
    if (PrintAttempt sent = sendDocument(printer, jobId, pdfPath, title); !sent.submitted) {
        // Nothing of this job may print once its path has reported it failed.
        cupsCancelDestJob(printer.connection(), printer.dest(), jobId);
        return sent;
    }

    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const auto status = readStatus(printer, jobId);
        if (!status) return {StepFailed("Get-Job-Attributes"), true};
        switch (status->state) {
        case IPP_JSTATE_COMPLETED:
            return {{}, true};
        case IPP_JSTATE_CANCELED:
            return {jobLabel + " 2 (" + status->reasons + ")", true};
        case IPP_JSTATE_ABORTED:
            return {jobLabel + " 3 (" + status->reasons + ")", true};
        case IPP_JSTATE_PENDING:
        case IPP_JSTATE_HELD:
            if (std::chrono::steady_clock::now() - start >= timing.notTakenLimit) {
                cupsCancelDestJob(printer.connection(), printer.dest(), jobId);
                return {"The printer did not take the " + jobLabel + " in 5 minutes", true};
            }
            break;
        default:
            break;
        }
        if (!waits.wait(timing.poll)) return {"The print was stopped: the window closed", true};
    }
}

}  // namespace host
