// Booth strips and slot-frame prints of the real controller: written into "Ảnh in" under the
// time's name, shared to the fake Drive and printed on the test's CUPS server when set.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTest>
#include <cerrno>

#include "app/engine/booth_strip.h"
#include "controller_output_fixture.h"
#include "platform/file_moves.h"
#include "tests/app/services/output/output_files.h"

namespace {

namespace fs = std::filesystem;
using testsupport::outcomeOf;
using testsupport::startTask;
using testsupport::waitForTask;

class SheetTest : public ControllerOutputTest {
protected:
    void SetUp() override {
        testsupport::expectPrintServer();
        // The sheets' temporary folders go here, so the test sees every one left behind.
        qputenv("TMPDIR", QByteArray::fromStdString(temporary.string()));
        SettingsStore::instance().setString("print.printerUrl", testsupport::kPdfPrinter);
    }

    void startWith(bool autoUpload, const char* what, bool autoPrint) {
        SettingsStore::instance().setBool("drive.auto", autoUpload);
        SettingsStore::instance().setString("drive.what", what);
        SettingsStore::instance().setBool("print.auto", autoPrint);
        startController();
        photos = {addPhoto("a.jpg", cv::Scalar(200, 40, 40)), addPhoto("b.jpg", cv::Scalar(40, 200, 40))};
    }

    QCoro::Task<fs::path> strip(bool share = true) {
        return controller->composeStripFor(photos, StripLayout::strip2x6x3, QColor(Qt::white), QStringLiteral("Hà Nội"),
                                           std::nullopt, share);
    }

    // A local frame of 1200 x 1800 with one window.
    SlotFrame slotFrame(bool local = true) const {
        QImage frame(1200, 1800, QImage::Format_ARGB32);
        frame.fill(QColor(20, 20, 80));
        QPainter painter(&frame);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(100, 100, 1000, 1200, Qt::transparent);
        painter.end();
        const fs::path file = folder.parent_path() / "frame.png";
        frame.save(QString::fromStdString(file.string()));
        return SlotFrame({.id = "f1", .name = "Frame", .category = "Other", .width = 1200, .height = 1800,
                          .slotRects = {QRectF(100, 100, 1000, 1200)}, .tilts = {},
                          .source = local ? SlotFrameSource::local : SlotFrameSource::studio, .imageUrl = std::nullopt,
                          .path = local ? std::optional<QString>(QString::fromStdString(file.string())) : std::nullopt});
    }

    fs::path sheets() const { return folder / "Ảnh in"; }
    // Names left in the sheets' folder and temporary folders left by any sheet.
    QStringList leftovers() const {
        QStringList left = QDir(QString::fromStdString(temporary.string())).entryList({"strip-*"}, QDir::AllEntries);
        if (fs::exists(sheets()))
            for (const QString& name : testsupport::namesIn(sheets()))
                if (name.startsWith('.')) left << name;
        return left;
    }

    // CUPS and the host's limits run in real time, not on the camera's clock.
    static bool awaitPrinting(const std::function<bool()>& ready) { return QTest::qWaitFor(ready, 60000); }

    const fs::path temporary = testsupport::makeTempDir("tmp");
    QWidget window;
    host::JobTiming timing{std::chrono::milliseconds(20), std::chrono::seconds(3)};
    host::PrintChannel printChannel{hub.nativeEnd(), window, timing};
    std::vector<PhotoPtr> photos;
};

TEST_F(SheetTest, AStripAndASlotFrameLandInThePrintFolderAndNotInTheLibrary) {
    startWith(false, "originals", false);
    const fs::path strip = waitForTask(this->strip());
    const fs::path print = waitForTask(controller->composeSlotFrameFor(photos, slotFrame(), std::nullopt));

    EXPECT_EQ(strip, sheets() / "Strip 2025-03-07 14.05.09.jpg");
    EXPECT_EQ(print, sheets() / "Strip 2025-03-07 14.05.09-1.jpg");
    EXPECT_EQ(QString::fromStdString(sheets().filename().string()),
              QStringLiteral("Ảnh in").normalized(QString::NormalizationForm_C));
    const auto stripFile = outputtest::identify(strip);
    EXPECT_EQ(stripFile.width, 1200);
    EXPECT_EQ(stripFile.height, 3600);
    const auto printFile = outputtest::identify(print);
    EXPECT_EQ(printFile.width, 2400);
    EXPECT_EQ(printFile.height, 3600);
    EXPECT_EQ(library().photos().size(), 2u);
    EXPECT_EQ(leftovers(), QStringList{});
}

TEST_F(SheetTest, TwoSheetsOfOneSecondTakeTwoNamesAndBothAreWhole) {
    startWith(false, "originals", false);
    const auto first = startTask(strip());
    const auto second = startTask(strip());
    ASSERT_TRUE(first->waitUntilDone() && second->waitUntilDone());
    ASSERT_FALSE(first->error || second->error);
    const std::set<fs::path> written{*first->value, *second->value};
    EXPECT_EQ(written, (std::set<fs::path>{sheets() / "Strip 2025-03-07 14.05.09.jpg",
                                           sheets() / "Strip 2025-03-07 14.05.09-1.jpg"}));
    for (const fs::path& sheet : written) EXPECT_EQ(outputtest::identify(sheet).height, 3600) << sheet;
    EXPECT_EQ(leftovers(), QStringList{});
}

TEST_F(SheetTest, ASharedStripGoesToDriveWhenAutomaticUploadTakesEditedCopies) {
    struct Case {
        bool autoUpload;
        const char* what;
        bool share;
        bool queued;
    };
    for (const Case& c : {Case{true, "both", true, true}, Case{true, "edited", true, true},
                          Case{false, "both", true, false}, Case{true, "originals", true, false},
                          Case{true, "both", false, false}}) {
        SCOPED_TRACE(std::string(c.what) + (c.autoUpload ? " auto" : "") + (c.share ? " shared" : ""));
        SettingsStore::instance().setBool("drive.auto", c.autoUpload);
        SettingsStore::instance().setString("drive.what", c.what);
        clock.at = clock.at.addSecs(1);
        remake();
        startController();
        photos = {addPhoto("a.jpg")};
        const fs::path sheet = waitForTask(strip(c.share));
        const QString key = "strip:" + QString::fromStdString(sheet.filename().string());
        EXPECT_EQ(queued(sheet, key), c.queued);
        if (!c.queued) continue;
        ASSERT_TRUE(drained());
        const auto files = onDrive(sheet.filename().string());
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(files[0].content == testsupport::readBytes(sheet)) << "the sheet whole";
        fs::remove(sheet);
    }
}

TEST_F(SheetTest, AutomaticPrintingPrintsASharedStripOnly) {
    startWith(false, "originals", true);
    const int before = testsupport::jobCount(testsupport::kPdfPrinter);
    waitForTask(strip(false));
    waitForTask(controller->composeSlotFrameFor(photos, slotFrame(), std::nullopt));
    const fs::path shared = waitForTask(strip());
    ASSERT_TRUE(awaitPrinting([&] { return testsupport::jobCount(testsupport::kPdfPrinter) > before; }));
    ASSERT_TRUE(awaitPrinting([&] { return controller->print().busy() == 0; }));
    EXPECT_EQ(testsupport::jobCount(testsupport::kPdfPrinter), before + 1) << "the shared strip alone";
    const auto pdf = testsupport::readPdf(testsupport::pdfOfJob(testsupport::newestJobId(testsupport::kPdfPrinter)));
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_TRUE(fs::exists(shared));
}

TEST_F(SheetTest, AStoppedPrinterOrAFailingDriveStillGivesTheSheet) {
    SettingsStore::instance().setString("print.printerUrl", testsupport::kStoppedPrinter);
    clock.at = clock.at.addDays(1);
    startWith(true, "both", true);
    fake.inject({.method = "", .pathPrefix = "/", .times = 1000, .status = 503});
    const fs::path sheet = waitForTask(strip());
    EXPECT_TRUE(fs::exists(sheet));
    EXPECT_TRUE(queued(sheet, "strip:" + QString::fromStdString(sheet.filename().string())))
        << controller->drive().queue().join(" ").toStdString() << " "
        << controller->drive().lastError().value_or("").toStdString();
    ASSERT_TRUE(awaitPrinting([&] { return controller->print().lastError().has_value(); }));
}

TEST_F(SheetTest, FailuresLeaveNoSheetAndNoTemporaryFiles) {
    const auto messageOf = [](const auto& outcome) -> std::string {
        if (!outcome->error) return "(none)";
        try {
            std::rethrow_exception(outcome->error);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "(other)";
    };
    // No folder yet.
    const PhotoPtr loose = std::make_shared<Photo>(folder / "x.jpg", QDateTime::currentDateTime());
    EXPECT_EQ(messageOf(outcomeOf(controller->composeStripFor({loose}, StripLayout::strip2x6x3, Qt::white,
                                                              std::nullopt, std::nullopt))),
              "No folder is open");

    startWith(false, "originals", false);
    const auto none = outcomeOf(controller->composeStripFor({}, StripLayout::strip2x6x3, Qt::white, std::nullopt,
                                                            std::nullopt));
    ASSERT_TRUE(none->thrown<booth_strip::ArgumentError>());
    EXPECT_EQ(none->thrown<booth_strip::ArgumentError>()->name(), "photos");
    EXPECT_EQ(messageOf(none), "No photos");

    // A studio frame not yet downloaded, then composed once it is.
    const SlotFrame studio = slotFrame(false);
    EXPECT_EQ(messageOf(outcomeOf(controller->composeSlotFrameFor(photos, studio, std::nullopt))),
              "The frame is not on this computer");
    const fs::path downloaded = waitForTask(
        controller->composeSlotFrameFor(photos, studio.withPath(*slotFrame().path()), std::nullopt));
    EXPECT_TRUE(fs::exists(downloaded));
    fs::remove(downloaded);

    // A local frame whose file was deleted.
    const SlotFrame deleted = slotFrame();
    fs::remove(deleted.path()->toStdString());
    EXPECT_EQ(messageOf(outcomeOf(controller->composeSlotFrameFor(photos, deleted, std::nullopt))),
              "The frame is not on this computer");

    // An unreadable photo.
    testsupport::writeBytes(folder / "broken.jpg", "not a picture");
    const PhotoPtr broken = library().add(folder / "broken.jpg");
    EXPECT_NE(messageOf(outcomeOf(controller->composeStripFor({photos[0], broken}, StripLayout::strip2x6x3,
                                                              Qt::white, std::nullopt, std::nullopt))),
              "(none)");

    // The rename into place refused.
    {
        const platform::ScopedRenameNoReplace refused([](const std::string&, const std::string&) { return EIO; });
        EXPECT_NE(messageOf(outcomeOf(strip())), "(none)");
    }
    EXPECT_EQ(fs::exists(sheets()) ? testsupport::namesIn(sheets()) : QStringList{}, QStringList{});
    EXPECT_EQ(leftovers(), QStringList{});
}

}  // namespace
