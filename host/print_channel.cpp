#include "host/print_channel.h"

#include <QImageReader>
#include <QMetaObject>
#include <QWidget>
#include <exception>
#include <system_error>
#include <utility>

#include "host/cups_printer.h"
#include "host/print_dialog.h"
#include "host/print_setup.h"

namespace host {

namespace {

using channels::EncodableMap;
using channels::EncodableValue;

template <class T>
const T* argument(const EncodableMap& arguments, const char* key) {
    const EncodableValue* value = channels::findKey(arguments, key);
    return value ? value->as<T>() : nullptr;
}

int copiesOf(const EncodableMap& arguments) {
    const EncodableValue* value = channels::findKey(arguments, "copies");
    if (!value) return 1;
    if (const auto* copies = value->as<int32_t>()) return *copies;
    if (const auto* copies = value->as<int64_t>()) return static_cast<int32_t>(*copies);
    return 1;
}

// The orientation a custom paper takes: the photo's own, except for strips, which are cut
// from a sheet of the paper as sent.
bool portraitFor(const std::string& path, double paperWidth, double paperHeight) {
    const QSize size = QImageReader(QString::fromStdString(path)).size();
    const bool strip = size.isValid() && !size.isEmpty() &&
                       (double(size.height()) / size.width() > 2.5 || double(size.width()) / size.height() > 2.5);
    if (!size.isValid() || size.isEmpty() || strip) return paperHeight >= paperWidth;
    return size.height() >= size.width();
}

}  // namespace

PrintChannel::PrintChannel(channels::BinaryMessenger& messenger, QWidget& window, JobTiming timing)
    : channel_(messenger, "orvela/print"), window_(window), timing_(timing) {
    channel_.setMethodCallHandler([this](const channels::MethodCall& call, std::unique_ptr<channels::MethodResult> result) {
        const auto* arguments = call.arguments.as<EncodableMap>();
        if (call.method != "print" || !arguments) {
            result->notImplemented();
            return;
        }
        HandlePrintCall(*arguments, std::move(result));
    });
}

PrintChannel::~PrintChannel() {
    channel_.setMethodCallHandler({});
    waits_.cancelAll();
    for (auto& [id, thread] : threads_) thread.join();
}

void PrintChannel::HandlePrintCall(const EncodableMap& arguments, std::unique_ptr<channels::MethodResult> result) {
    const auto* path = argument<std::string>(arguments, "path");
    const auto* paperWidth = argument<double>(arguments, "paperWidth");
    const auto* paperHeight = argument<double>(arguments, "paperHeight");
    if (!path || !paperWidth || !paperHeight) {
        result->error("args", "path, paperWidth and paperHeight are needed");
        return;
    }
    const auto* givenPrinter = argument<std::string>(arguments, "printer");
    const auto* dialog = argument<bool>(arguments, "dialog");
    const auto* devmode = argument<DevMode>(arguments, "devmode");
    const auto* engine = argument<std::string>(arguments, "engine");

    std::string printer = givenPrinter ? *givenPrinter : std::string();
    if (printer.empty()) printer = CupsPrinter::DefaultPrinterName();
    const bool portrait = portraitFor(*path, *paperWidth, *paperHeight);

    std::optional<PrintSettings> settings;
    if (!printer.empty()) {
        const auto crash = GuardDriverCall([&] {
            const auto cups = CupsPrinter::Open(printer);
            if (!cups) return;
            QueriedSettings queried = QueryPrinterDevMode(*cups, devmode);
            if (!queried.givenAccepted) ChoosePaper(*cups, *paperWidth, *paperHeight, portrait, queried.settings);
            settings = queried.settings;
        });
        if (crash) {
            result->error("print", DescribeDriverCrash("its settings", *crash));
            return;
        }
    }
    if ((dialog && *dialog) || printer.empty() || !settings) {
        // The choice in the dialog stands as it is: no paper is chosen over it.
        settings = RunPrintDialog(&window_, printer, settings);
        if (!settings) {
            result->success();
            return;
        }
        printer = settings->printer;
    }

    const uint64_t jobId = nextJobId_++;
    const DevMode bytes = DevModeBytes(*settings);
    PrintRequest request{printer, *path, "Orvela", bytes, *paperWidth, *paperHeight, copiesOf(arguments),
                         engine && *engine == "xps", jobId};
    pendingJobs_[jobId] = {std::move(result), printer, bytes};
    try {
        threads_.emplace(jobId, std::thread([this, request = std::move(request)] {
            const PrintOutcome outcome = RunPrintJob(request);
            QMetaObject::invokeMethod(&uiThread_, [this, id = request.jobId, outcome] { OnPrintJobDone(id, outcome); },
                                      Qt::QueuedConnection);
        }));
    } catch (const std::system_error&) {
        const auto job = pendingJobs_.extract(jobId);
        job.mapped().result->error("print", "Could not start the print job");
    }
}

PrintChannel::PrintOutcome PrintChannel::RunPrintJob(const PrintRequest& request) {
    PrintOutcome outcome;
    PrintAttempt attempt;
    const auto tryPrint = [&](bool useXps) {
        const auto crash = GuardDriverCall([&] {
            attempt = useXps ? PrintWithXps(request, outcome.info, timing_, waits_)
                             : PrintWithGdi(request, outcome.info, timing_, waits_);
        });
        if (crash) attempt = {DescribeDriverCrash(useXps ? "the XPS print" : "the print", *crash)};
    };
    tryPrint(request.useXps);
    // Once CUPS has the job it is the printer's: printing it again could give two sheets.
    if (request.useXps && !attempt.error.empty() && !attempt.submitted && !waits_.cancelled()) {
        const std::string xps = outcome.info + " | xps failed: " + attempt.error;
        tryPrint(false);
        outcome.info = xps + " | " + outcome.info;
    }
    outcome.error = attempt.error;
    return outcome;
}

void PrintChannel::OnPrintJobDone(uint64_t jobId, const PrintOutcome& outcome) {
    if (const auto thread = threads_.find(jobId); thread != threads_.end()) {
        thread->second.join();
        threads_.erase(thread);
    }
    auto job = pendingJobs_.extract(jobId);
    if (job.empty()) return;
    PrintJob& done = job.mapped();
    if (!outcome.error.empty()) {
        done.result->error("print", outcome.error, outcome.info);
        return;
    }
    done.result->success(EncodableMap{
        {"printer", done.printer},
        {"devmode", done.devmode},
        {"info", outcome.info},
    });
}

std::optional<std::string> GuardDriverCall(const std::function<void()>& body) {
    try {
        body();
        return std::nullopt;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown exception";
    }
}

std::string DescribeDriverCrash(const std::string& what, const std::string& detail) {
    return "The printer driver crashed in " + what + " (" + detail + ")";
}

}  // namespace host
