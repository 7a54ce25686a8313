#pragma once

#include <QString>
#include <filesystem>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace testsupport {

// The private CUPS server that scripts/test starts (scripts/print-server): its queue "PDF"
// writes every job as a PDF through cups-pdf, its queue "Stopped" takes jobs and never
// prints them. The print tests share one CTest resource lock, so the newest job is theirs.
inline constexpr const char* kPdfPrinter = "PDF";
inline constexpr const char* kStoppedPrinter = "Stopped";

// Fails the calling test, saying how to start the server, when the environment names none.
// Call it first in every test that prints.
void expectPrintServer();

// The id of the newest job of `printer` in any state, 0 when it has none; ids count the
// jobs of the whole server.
int newestJobId(const char* printer);
// How many jobs `printer` has had, in any state.
int jobCount(const char* printer);
// The state ("pending", "held", "processing", "canceled", "aborted", "completed") of a job.
std::string jobState(int jobId);
// Cancels a job on the server as its owner would.
void cancelJob(int jobId);

// The PDF cups-pdf wrote for the job: it names files after the title, "-job_ID" appended.
std::filesystem::path pdfOfJob(int jobId);

struct PdfFacts {
    int pages = 0;
    double width = 0;  // the first page, points
    double height = 0;
    int images = 0;     // image objects, each counted once however many pages show it
};
PdfFacts readPdf(const std::filesystem::path& pdf);

// Page `page` (from 1) drawn at `dpi`, 8-bit BGR.
cv::Mat renderPdfPage(const std::filesystem::path& pdf, int page, int dpi);

// The output of `program` run with `arguments`; the test fails when it does not end well.
std::string runTool(const QString& program, const QStringList& arguments);

}  // namespace testsupport
