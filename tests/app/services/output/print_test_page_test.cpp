/*
 * Prints through the real host channel to a CUPS test server and examines the resulting PDF, so
 * the service, the channel and the print path are tested together. One test prints the test page
 * for two pairs of paper and engine, finds the picture written on the way and samples colours from
 * the rendered page. The other opens the printer chooser, lets a timer accept it, and checks that
 * the choice reaches both the service and the store.
 */
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPrintDialog>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/channels/qt_task_poster.h"
#include "app/l10n/tr.h"
#include "app/services/output/print_service.h"
#include "host/print_channel.h"
#include "print_server.h"
#include "qt_task.h"
#include "test_environment.h"

using namespace testsupport;

namespace {

// The service printing through the host's real print channel on the test's CUPS server.
class PrintOnTheServerTest : public testing::Test {
protected:
    void SetUp() override {
        expectPrintServer();
        // Sends temporary files to this test's own folder, where the pictures can be found without
        // meeting those of other runs.
        qputenv("TMPDIR", QByteArray::fromStdString(temp.string()));
        // Has to be stored before the load: without a printer the service would ask for a dialog
        // and the print would wait for a user.
        store.setString("print.printerUrl", kPdfPrinter);
        waitForTask(service.load(store));
    }

    channels::MessageHub hub{qtTaskPoster()};
    QWidget window;
    host::PrintChannel channel{hub.nativeEnd(), window, {std::chrono::milliseconds(20), std::chrono::minutes(5)}};
    SettingsStore store{makeTempDir("print") / "settings.json"};
    PrintService service{hub.appEnd()};
    std::filesystem::path temp = makeTempDir("tmp");
};

// Allows 24 steps of difference in each colour channel. The pixels are widened to int first
// because byte subtraction saturates: 100 - 130 would give 0 and hide a difference of 30.
bool near(const cv::Vec3b& a, const cv::Vec3b& b) { return cv::norm(cv::Vec3i(a) - cv::Vec3i(b), cv::NORM_INF) <= 24; }

TEST_F(PrintOnTheServerTest, TestPagesOfEachPaperAndPath) {
    struct Case {
        PrintSize size;
        const char* engine;
        int width, height;
        double pageWidth, pageHeight;
    };
    // Pixels are for 300 dpi and page sizes are in points: 4 in is 1200 pixels or 288 points.
    for (const Case c : {Case{PrintSize::in4x6, "xps", 1200, 1800, 288, 432}, Case{PrintSize::in2x6, "gdi", 600, 1800, 144, 432}}) {
        service.update({.engine = QString(c.engine), .size = c.size});
        EXPECT_TRUE(waitForTask(service.printTestPage(), std::chrono::seconds(60)));
        EXPECT_TRUE(service.info()->startsWith(c.engine)) << service.info()->toStdString();

        // Each page has a new folder of its own.
        const QDir tempFolder(QString::fromStdString(temp.string()));
        const QStringList folders = tempFolder.entryList({"orvela-test-print*"}, QDir::Dirs);
        const QString name = QStringLiteral("Orvela test %1 %2.png").arg(printSizeInfo(c.size).name, c.engine);
        QStringList pictures;
        for (const QString& folder : folders)
            if (QFile::exists(tempFolder.filePath(folder + "/" + name))) pictures << tempFolder.filePath(folder + "/" + name);
        // The second round still sees the first round's folder, but the file name holds both size
        // and engine, so just one picture matches.
        ASSERT_EQ(pictures.size(), 1) << name.toStdString();
        EXPECT_EQ(QImage(pictures[0]).size(), QSize(c.width, c.height)) << name.toStdString();

        const auto pdf = pdfOfJob(newestJobId(kPdfPrinter));
        const auto facts = readPdf(pdf);
        EXPECT_EQ(facts.pages, 1);
        EXPECT_NEAR(facts.width, c.pageWidth, 0.5);
        EXPECT_NEAR(facts.height, c.pageHeight, 0.5);
        // At 300 dpi a rendered page pixel equals a picture pixel, so positions carry over
        // directly. The width check guards the pixel reads that follow.
        const cv::Mat page = renderPdfPage(pdf, 1, 300);
        ASSERT_EQ(page.cols, c.width);
        // OpenCV keeps colours as blue, green, red, so `frame` is 217, 58, 114 in RGB order.
        const cv::Vec3b frame(114, 58, 217), pink(214, 214, 255), blue(255, 232, 214), black(0, 0, 0), grey(128, 128, 128);
        const int band = c.height / 10;
        EXPECT_TRUE(near(page.at<cv::Vec3b>(3, c.width / 2), frame)) << "the frame reaches the edge";
        EXPECT_TRUE(near(page.at<cv::Vec3b>(c.height - 3, 3), frame)) << "and the corners";
        EXPECT_TRUE(near(page.at<cv::Vec3b>(2, c.width - 2), frame));
        EXPECT_TRUE(near(page.at<cv::Vec3b>(band / 6, c.width - 20), pink)) << page.at<cv::Vec3b>(band / 6, c.width - 20);
        EXPECT_TRUE(near(page.at<cv::Vec3b>(band + band / 6, c.width - 20), blue));
        // For a height of 1800 the band is 180 and this row is 810 + 45 = 855; at width 1200 the
        // two columns sampled are 75 and 1125.
        const int swatchRow = int(0.45 * c.height) + band / 4;
        EXPECT_TRUE(near(page.at<cv::Vec3b>(swatchRow, c.width / 16), black));
        EXPECT_TRUE(near(page.at<cv::Vec3b>(swatchRow, c.width - c.width / 16), grey));
    }
}

TEST_F(PrintOnTheServerTest, TheChosenPrinterIsKeptWithItsDescription) {
    l10n::setVietnamese(false);
    QString title;
    QTimer answer;
    // `choosePrinter` does not return until its dialog is closed, so the timer has to be running
    // beforehand and accepts the dialog from inside its event loop.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QPrintDialog*>(widget); dialog && dialog->isVisible()) {
                title = dialog->windowTitle();
                dialog->accept();
            }
        }
    });
    answer.start(10);
    // The service has already loaded this value; clearing it from the store proves that the later
    // entry was written by the choice.
    store.remove("print.printerUrl");
    EXPECT_TRUE(service.choosePrinter(&window));
    EXPECT_EQ(title, "Choose a printer");
    EXPECT_EQ(service.printerUrl(), kPdfPrinter) << "the default printer, as the chooser opened";
    EXPECT_EQ(service.printerName(), "PDF printer");
    EXPECT_EQ(store.getString("print.printerUrl"), kPdfPrinter);
    EXPECT_EQ(store.getString("print.printerName"), "PDF printer");
}

}  // namespace
