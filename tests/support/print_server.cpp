#include "print_server.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <chrono>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "test_environment.h"

namespace testsupport {

namespace {

const char* jobStateName(ipp_jstate_t state) {
    switch (state) {
    case IPP_JSTATE_PENDING: return "pending";
    case IPP_JSTATE_HELD: return "held";
    case IPP_JSTATE_PROCESSING: return "processing";
    case IPP_JSTATE_STOPPED: return "stopped";
    case IPP_JSTATE_CANCELED: return "canceled";
    case IPP_JSTATE_ABORTED: return "aborted";
    case IPP_JSTATE_COMPLETED: return "completed";
    }
    return "unknown";
}

// Every job of the server, in any state.
std::vector<cups_job_t> allJobs(const char* printer) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer, 0, CUPS_WHICHJOBS_ALL);
    std::vector<cups_job_t> list;
    for (int i = 0; i < count; ++i) list.push_back(jobs[i]);
    // The strings of the copies point into the array: they are not used after this.
    cupsFreeJobs(count, jobs);
    for (cups_job_t& job : list) job.dest = job.title = job.user = job.format = nullptr;
    return list;
}

}  // namespace

void expectPrintServer() {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("ORVELA_PDF_DIR"))
        << "the print tests need their own CUPS server: run scripts/test, or start one with\n"
           "  eval \"$(scripts/print-server start /tmp/orvela-print-server)\"";
}

int newestJobId(const char* printer) {
    int newest = 0;
    for (const cups_job_t& job : allJobs(printer)) newest = std::max(newest, job.id);
    return newest;
}

int jobCount(const char* printer) { return int(allJobs(printer).size()); }

std::string jobState(int jobId) {
    for (const cups_job_t& job : allJobs(nullptr))
        if (job.id == jobId) return jobStateName(job.state);
    return "missing";
}

void cancelJob(int jobId) {
    EXPECT_EQ(cupsCancelJob2(CUPS_HTTP_DEFAULT, nullptr, jobId, 0), IPP_STATUS_OK) << cupsLastErrorString();
}

std::filesystem::path pdfOfJob(int jobId) {
    const std::filesystem::path folder = qEnvironmentVariable("ORVELA_PDF_DIR").toStdString();
    const std::string ending = "-job_" + std::to_string(jobId) + ".pdf";
    // Every server counts its jobs from 1 and the folder outlives it: a PDF written before
    // the job was made is another server's.
    time_t created = 0;
    for (const cups_job_t& job : allJobs(nullptr))
        if (job.id == jobId) created = job.creation_time;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= ending.size() || !name.ends_with(ending)) continue;
        const auto written = std::chrono::file_clock::to_sys(entry.last_write_time());
        if (std::chrono::system_clock::to_time_t(written) + 1 >= created) return entry.path();
    }
    ADD_FAILURE() << "cups-pdf wrote no PDF for job " << jobId << " into " << folder;
    return {};
}

std::string runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    const bool ended = process.waitForFinished(60000);
    EXPECT_TRUE(ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

PdfFacts readPdf(const std::filesystem::path& pdf) {
    PdfFacts facts;
    const QString info = QString::fromStdString(runTool("pdfinfo", {QString::fromStdString(pdf.string())}));
    const auto pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(info);
    if (pages.hasMatch()) facts.pages = pages.captured(1).toInt();
    const auto size = QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption)
                          .match(info);
    if (size.hasMatch()) {
        facts.width = size.captured(1).toDouble();
        facts.height = size.captured(2).toDouble();
    }
    // One line per image drawn, after two heading lines; the object number tells the
    // images themselves apart.
    const QStringList lines = QString::fromStdString(runTool("pdfimages", {"-list", QString::fromStdString(pdf.string())}))
                                  .split('\n', Qt::SkipEmptyParts);
    QStringList objects;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList columns = lines[i].simplified().split(' ');
        if (columns.size() > 10 && !objects.contains(columns[10])) objects << columns[10];
    }
    facts.images = int(objects.size());
    return facts;
}

cv::Mat renderPdfPage(const std::filesystem::path& pdf, int page, int dpi) {
    const std::filesystem::path out = makeTempDir("page") / "page";
    runTool("pdftoppm", {"-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page),
                         "-singlefile", "-png", QString::fromStdString(pdf.string()), QString::fromStdString(out.string())});
    cv::Mat image = cv::imread(out.string() + ".png", cv::IMREAD_COLOR);
    EXPECT_FALSE(image.empty()) << "pdftoppm drew nothing for " << pdf;
    return image;
}

}  // namespace testsupport
