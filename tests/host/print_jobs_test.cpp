#include <QTest>
#include <gtest/gtest.h>

#include "host/print_paths.h"
#include "app/channels/channel_exceptions.h"
#include "print_fixture.h"

namespace host {
namespace {

using channels::EncodableMap;
using channels::EncodableValue;
using testsupport::kPdfPrinter;
using testsupport::kStoppedPrinter;

bool near(const cv::Vec3b& a, const cv::Vec3b& b) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > 24) return false;
    return true;
}

int distance(const cv::Vec3b& a, const cv::Vec3b& b) {
    return std::abs(int(a[0]) - int(b[0])) + std::abs(int(a[1]) - int(b[1])) + std::abs(int(a[2]) - int(b[2]));
}

// The first coordinate from `from` along `step` whose colour is nearer to `next` than to
// the colour at `from`: where one quarter of the photo gives way to the next.
int edgeFrom(const cv::Mat& page, cv::Point from, cv::Point step, const cv::Vec3b& next) {
    const cv::Vec3b start = page.at<cv::Vec3b>(from);
    for (cv::Point at = from; at.x < page.cols && at.y < page.rows; at += step)
        if (distance(page.at<cv::Vec3b>(at), next) < distance(page.at<cv::Vec3b>(at), start)) return step.x ? at.x : at.y;
    return -1;
}

struct Spot {
    int x, y;
    cv::Vec3b colour;
};

void expectSpots(const cv::Mat& page, const std::vector<Spot>& spots, const std::string& name) {
    for (const Spot& spot : spots)
        EXPECT_TRUE(near(page.at<cv::Vec3b>(spot.y, spot.x), spot.colour))
            << name << ": at " << spot.x << "," << spot.y << " " << page.at<cv::Vec3b>(spot.y, spot.x) << " instead of "
            << spot.colour;
}

struct CoverCase {
    const char* name;
    int photoWidth, photoHeight;
    double paperWidth, paperHeight;
    double pageWidth, pageHeight;  // points, as cups-pdf writes the page
    cv::Vec3b topLeft, topRight, bottomLeft, bottomRight;
    int edgeX, edgeY;  // where the top-left quarter ends, device pixels at 300 dpi
};

// The photo fills the page edge to edge: turned to the sheet, cropped to its shape,
// centred. Papers CUPS does not list are custom sizes in the photo's orientation, which
// the printer turns onto its paper (landscape is a quarter turn counter-clockwise).
TEST_F(PrintChannelTest, PhotosCoverTheSheetTurnedAndCroppedOnBothPaths) {
    const CoverCase cases[] = {
        // A landscape custom 1800 × 1200 sheet at scale 0.3, then turned onto the paper.
        {"6000x4000 on 4x6", 6000, 4000, 4, 6, 288, 432, kGreen, kYellow, kRed, kBlue, 600, 900},
        // Scale 0.45, crop 2667 × 4000 from x 666.
        {"4000x4000 on 4x6", 4000, 4000, 4, 6, 288, 432, kRed, kGreen, kBlue, kYellow, 600, 900},
        // A4 stays portrait: turned clockwise, scale 0.62, crop 4000 × 5658 from y 171.
        {"6000x4000 on A4", 6000, 4000, 8.26772, 11.6929, 595, 842, kBlue, kRed, kYellow, kGreen, 1240, 1754},
        // Scale 0.877, crop 2828 × 4000 from x 586.
        {"4000x4000 on A4", 4000, 4000, 8.26772, 11.6929, 595, 842, kRed, kGreen, kBlue, kYellow, 1240, 1754},
        // The printer's A5 is 148.52 × 209.9 mm, 1754 × 2479 pixels: scale 0.4385, crop
        // 4000 × 5653 from y 173.
        {"6000x4000 on A5", 6000, 4000, 5.82677, 8.26772, 421, 595, kBlue, kRed, kYellow, kGreen, 877, 1240},
        // Scale 0.61975, crop 2830 × 4000 from x 585.
        {"4000x4000 on A5", 4000, 4000, 5.82677, 8.26772, 421, 595, kRed, kGreen, kBlue, kYellow, 877, 1240},
    };
    for (const CoverCase& c : cases) {
        const auto photo = quarteredPhoto(c.photoWidth, c.photoHeight);
        for (const char* engine : {"gdi", "xps"}) {
            const std::string name = std::string(c.name) + " " + engine;
            const EncodableValue answer = print(printOf(photo, c.paperWidth, c.paperHeight, engine));
            EXPECT_TRUE(infoOf(answer).starts_with(engine)) << infoOf(answer);
            const auto pdf = newestPdf();
            const auto facts = testsupport::readPdf(pdf);
            EXPECT_EQ(facts.pages, 1) << name;
            EXPECT_NEAR(facts.width, c.pageWidth, 0.5) << name;
            EXPECT_NEAR(facts.height, c.pageHeight, 0.5) << name;
            const cv::Mat page = testsupport::renderPdfPage(pdf, 1, 300);
            const int right = page.cols - 3, bottom = page.rows - 3;
            expectSpots(page, {{2, 2, c.topLeft}, {right, 2, c.topRight}, {2, bottom, c.bottomLeft}, {right, bottom, c.bottomRight}},
                        name);
            EXPECT_NEAR(edgeFrom(page, {2, 2}, {1, 0}, c.topRight), c.edgeX, 1) << name;
            EXPECT_NEAR(edgeFrom(page, {2, 2}, {0, 1}, c.bottomLeft), c.edgeY, 1) << name;
        }
    }
}

TEST_F(PrintChannelTest, StripsPrintTwiceOnFourBySixEitherWayAndOnceOnTwoBySix) {
    const auto strip = quarteredPhoto(600, 1800);
    struct Case {
        double paperWidth, paperHeight;
        double pageWidth, pageHeight;
        std::vector<Spot> spots;
    };
    const Case cases[] = {
        // Portrait 4 × 6: side by side, each at scale 1/3.
        {4, 6, 288, 432,
         {{150, 450, kRed}, {450, 450, kGreen}, {750, 450, kRed}, {1050, 450, kGreen},
          {150, 1350, kBlue}, {1050, 1350, kYellow}}},
        // Landscape 6 × 4: stacked on the landscape sheet, each strip turned to lie in its
        // half; the printer turns the sheet onto its paper.
        {6, 4, 288, 432,
         {{150, 450, kRed}, {450, 450, kGreen}, {750, 450, kRed}, {1050, 450, kGreen},
          {150, 1350, kBlue}, {450, 1350, kYellow}, {1050, 1350, kYellow}}},
        // 2 × 6: once, at full size.
        {2, 6, 144, 432, {{150, 450, kRed}, {450, 450, kGreen}, {150, 1350, kBlue}, {450, 1350, kYellow}}},
    };
    for (const Case& c : cases) {
        for (const char* engine : {"gdi", "xps"}) {
            const std::string name = std::to_string(int(c.paperWidth)) + "x" + std::to_string(int(c.paperHeight)) + " " + engine;
            print(printOf(strip, c.paperWidth, c.paperHeight, engine));
            const auto pdf = newestPdf();
            const auto facts = testsupport::readPdf(pdf);
            EXPECT_NEAR(facts.width, c.pageWidth, 0.5) << name;
            EXPECT_NEAR(facts.height, c.pageHeight, 0.5) << name;
            expectSpots(testsupport::renderPdfPage(pdf, 1, 300), c.spots, name);
        }
    }
}

TEST_F(PrintChannelTest, EveryCopyIsASheetOfItsOwn) {
    const auto photo = quarteredPhoto(1200, 1800);
    for (const char* engine : {"gdi", "xps"}) {
        EncodableMap arguments = printOf(photo, 4, 6, engine);
        arguments[EncodableValue("copies")] = 3;
        print(arguments);
        const auto pdf = newestPdf();
        EXPECT_EQ(testsupport::readPdf(pdf).pages, 3) << engine;
        expectSpots(testsupport::renderPdfPage(pdf, 3, 300), {{2, 2, kRed}, {1197, 1797, kYellow}}, engine);
    }
}

// The stopped queue takes jobs and never starts them.
class StoppedQueueTest : public PrintChannelTest {
protected:
    EncodableMap stoppedPrint(const std::string& engine) {
        EncodableMap arguments = printOf(photo_, 4, 6, engine);
        arguments[EncodableValue("printer")] = kStoppedPrinter;
        return arguments;
    }
    // Waits until a new job is parked in the stopped queue.
    int parkedJob(int before) {
        int job = 0;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                job = testsupport::newestJobId(kStoppedPrinter);
                return job > before && testsupport::jobState(job) == "pending";
            },
            60000));
        return job;
    }

    std::filesystem::path photo_ = quarteredPhoto(600, 400);
};

TEST_F(StoppedQueueTest, AJobNotTakenInTimeIsCancelledAndNotPrintedAnotherWay) {
    channel_.reset();
    channel_ = std::make_unique<PrintChannel>(hub_.nativeEnd(), window_, JobTiming{std::chrono::milliseconds(20), {}});
    struct Case {
        const char* engine;
        const char* error;
    };
    for (const Case c : {Case{"xps", "The printer did not take the XPS job in 5 minutes"},
                         Case{"gdi", "The printer did not take the print job in 5 minutes"}}) {
        const int printedBefore = testsupport::newestJobId(kPdfPrinter);
        const int stoppedBefore = testsupport::jobCount(kStoppedPrinter);
        std::string info;
        EXPECT_EQ(failureOf(stoppedPrint(c.engine), &info), c.error);
        EXPECT_TRUE(info.starts_with(c.engine)) << info;
        EXPECT_EQ(info.find("failed"), std::string::npos) << "no second path ran: " << info;
        EXPECT_EQ(testsupport::jobCount(kStoppedPrinter), stoppedBefore + 1) << "one job only";
        const int job = testsupport::newestJobId(kStoppedPrinter);
        EXPECT_EQ(testsupport::jobState(job), "canceled");
        EXPECT_EQ(testsupport::newestJobId(kPdfPrinter), printedBefore);
    }
}

TEST_F(StoppedQueueTest, AJobCancelledWhileWaitingIsReportedWithItsReasons) {
    struct Case {
        const char* engine;
        const char* error;
    };
    for (const Case c : {Case{"gdi", "print job 2 ("}, Case{"xps", "XPS job 2 ("}}) {
        const int before = testsupport::newestJobId(kStoppedPrinter);
        const auto answer = startPrint(stoppedPrint(c.engine));
        const int job = parkedJob(before);
        testsupport::cancelJob(job);
        ASSERT_TRUE(answer->waitUntilDone());
        const auto error = answer->thrown<PlatformException>();
        ASSERT_TRUE(error) << c.engine;
        // CUPS gives the reasons as they stood when the job ended.
        EXPECT_TRUE(error->message().starts_with(c.error) && error->message().ends_with(")")) << error->message();
        EXPECT_EQ(testsupport::newestJobId(kStoppedPrinter), job) << "not printed again through the other path";
    }
}

TEST_F(StoppedQueueTest, ClosingTheWindowEndsTheWaitsOfRunningJobs) {
    const int before = testsupport::newestJobId(kStoppedPrinter);
    const auto answer = startPrint(stoppedPrint("gdi"));
    const int job = parkedJob(before);
    channel_.reset();  // would otherwise wait five minutes for the job
    EXPECT_FALSE(answer->done) << "the call stays unanswered";
    testsupport::cancelJob(job);
}

TEST_F(PrintChannelTest, FailuresOfBothPaths) {
    const auto missing = testsupport::makeTempDir() / "gone.jpg";
    for (const char* engine : {"gdi", "xps"}) {
        std::string info;
        EXPECT_EQ(failureOf(printOf(missing, 4, 6, engine), &info), "Cannot read the photo (" + missing.string() + ")")
            << engine;
    }
}

TEST_F(PrintChannelTest, ASheetTooLargeToDrawAtOnceIsPrintedInBands) {
    // A3 at 600 dpi: 7016 × 9921 pixels, above the 54,000,000 the whole-sheet path draws.
    const PrintSettings a3{kPdfPrinter, "iso_a3_297x420mm", 29700, 42000, false, 600, "color"};
    EncodableMap arguments = printOf(quarteredPhoto(700, 990), 11.6929, 16.5354, "xps");
    arguments[EncodableValue("devmode")] = DevModeBytes(a3);
    const EncodableValue answer = print(arguments);
    const std::string info = infoOf(answer);
    EXPECT_TRUE(info.starts_with("xps page 7016x9921 ")) << info;
    EXPECT_NE(info.find(" | xps failed: The printer reports a page too large to draw | gdi page 7016x9921 "),
              std::string::npos)
        << info;
    const auto facts = testsupport::readPdf(newestPdf());
    EXPECT_EQ(facts.pages, 1);
    EXPECT_NEAR(facts.width, 842, 0.5);
    EXPECT_NEAR(facts.height, 1191, 0.5);
}

TEST_F(PrintChannelTest, ASheetOfNoSizeIsRefusedByBothPaths) {
    const PrintSettings none{kPdfPrinter, "custom_0x0in_0x0in", 0, 0, false, 300, "color"};
    PrintRequest request{kPdfPrinter, quarteredPhoto(60, 40).string(), "Orvela", DevModeBytes(none), 4, 6, 1, false, 1};
    JobWaits waits;
    const int before = testsupport::newestJobId(kPdfPrinter);
    std::string info;
    EXPECT_EQ(PrintWithGdi(request, info, timing_, waits).error, "The printer reports no page size");
    EXPECT_TRUE(info.starts_with("gdi page 0x0 ")) << info;
    EXPECT_EQ(PrintWithXps(request, info, timing_, waits).error, "The printer reports no page size");
    EXPECT_EQ(testsupport::newestJobId(kPdfPrinter), before) << "no job";
}

}  // namespace
}  // namespace host
