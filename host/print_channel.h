#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "channels/method_channel.h"
#include "host/cups_job.h"
#include "host/print_paths.h"
#include "host/print_settings.h"

class QWidget;

namespace host {

// The print channel "orvela/print": prints one photo file on a CUPS printer, filling the
// sheet, and answers when the job has ended.
//
//   "print" {"path": text, "paperWidth", "paperHeight": real (inches),
//            "printer": text ("" = the default printer), "copies": integer (below 1: one),
//            "dialog": bool, "devmode": bytes (settings from an earlier answer),
//            "engine": text ("xps" prints the whole sheet at once, anything else in bands)}
//     -> {"printer": text, "devmode": bytes, "info": text}   printed
//     -> null                                                the dialog was cancelled
//     -> error "args"   "path, paperWidth and paperHeight are needed"
//     -> error "print"  the job's error text, details: the info line
//
// A value of another type counts as absent. Any other method, or an argument that is not a
// map, gets the not-implemented reply. Each call is answered exactly once; each job runs on
// a thread of its own.
class PrintChannel {
public:
    PrintChannel(channels::BinaryMessenger& messenger, QWidget& window, JobTiming timing = {});
    // Ends the waits of running jobs and joins their threads; their calls stay unanswered.
    ~PrintChannel();
    PrintChannel(const PrintChannel&) = delete;
    PrintChannel& operator=(const PrintChannel&) = delete;

private:
    struct PrintJob {
        std::unique_ptr<channels::MethodResult> result;
        std::string printer;
        DevMode devmode;
    };
    struct PrintOutcome {
        std::string error;
        std::string info;
    };

    void HandlePrintCall(const channels::EncodableMap& arguments, std::unique_ptr<channels::MethodResult> result);
    void OnPrintJobDone(uint64_t jobId, const PrintOutcome& outcome);
    PrintOutcome RunPrintJob(const PrintRequest& request);

    channels::MethodChannel channel_;
    QWidget& window_;
    const JobTiming timing_;
    JobWaits waits_;
    std::map<uint64_t, PrintJob> pendingJobs_;
    std::map<uint64_t, std::thread> threads_;
    uint64_t nextJobId_ = 1;
    // Receives the jobs' outcomes on the UI thread; what it still holds goes with it.
    QObject uiThread_;
};

// Runs `body`, which calls into CUPS or its filters' neighbours; the text of what it threw,
// or nothing when it returned.
std::optional<std::string> GuardDriverCall(const std::function<void()>& body);

// "The printer driver crashed in " + what + " (" + detail + ")", what being "its settings",
// "the XPS print" or "the print".
std::string DescribeDriverCrash(const std::string& what, const std::string& detail);

}  // namespace host
