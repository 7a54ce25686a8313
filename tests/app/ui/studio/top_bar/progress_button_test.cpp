// The export's progress button and its panel over real exports, and the export folder
// opened through the desktop's URL handlers.
#include <QDesktopServices>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/ui/theme/themed_label.h"
#include "screenshot.h"
#include "top_bar_controls_fixture.h"

namespace {

namespace fs = std::filesystem;

// Stands for the desktop's file manager: keeps the addresses it was asked to open.
class FileOpener : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> opened;

public slots:
    // Qt finds this slot by the name "open" given to setUrlHandler, so neither the name nor the
    // single QUrl argument can change alone. The slot is also why the class needs Q_OBJECT and the
    // .moc include at the end.
    void open(const QUrl& url) { opened.push_back(url); }
};

class ProgressButtonTest : public TopBarControlsTest {
protected:
    // URL handlers belong to the whole process, so this one is dropped here and does not reach the
    // next test.
    ~ProgressButtonTest() override { QDesktopServices::unsetUrlHandler("file"); }

    ProgressPanel* openPanel() {
        // The button closes an open panel, so it is pressed only when there is none.
        if (!progress->panel()) QTest::mouseClick(progress, Qt::LeftButton);
        EXPECT_TRUE(eventually([&] { return progress->panel() && progress->panel()->isVisible(); }));
        return progress->panel();
    }

    // Needs an open panel, like panelShows below: both go through the panel pointer without a
    // check.
    QString panelText(const char* key) const { return progress->panel()->findChild<QLabel*>(key)->text(); }
    bool panelShows(const char* key) const { return progress->panel()->findChild<QWidget*>(key)->isVisible(); }

    // Nineteen photos and, third in name order, one whose JPEG stops after its first bytes.
    std::vector<PhotoPtr> twentyWithOneBad() {
        for (int i = 0; i < 20; ++i) {
            // Starting at 100 keeps the numbers three digits long, so name order is number order:
            // p100.jpg to p119.jpg, with p102.jpg, where i is 2, the broken one.
            const std::string name = "p" + std::to_string(100 + i) + ".jpg";
            if (i == 2)
                writeTruncated(name, 300 - i);
            else
                writePhoto(name, quadrants(160, 120), 300 - i);
        }
        openFolder();
        return library().photos();
    }

    // The export of all of them, the button's label and the panel's line at each change.
    std::vector<std::pair<QString, QString>> exportAll(std::vector<PhotoPtr> photos) {
        std::vector<std::pair<QString, QString>> seen;
        // Qt runs slots in the order they were connected, so whatever the button and panel
        // connected when they were made has run before this one reads their texts. The panel must
        // be open by then.
        QObject::connect(&controller->exportService(), &ExportService::changed, bar.get(), [&] {
            seen.emplace_back(progress->text(), panelText("progress-panel-count"));
        });
        testsupport::waitForTask(controller->exportService().exportPhotos(std::move(photos), library()));
        return seen;
    }
};

TEST_F(ProgressButtonTest, TwentyExportsWithOneBadPhotoCountUpAndLeaveItsFailure) {
    const std::vector<PhotoPtr> photos = twentyWithOneBad();
    ASSERT_EQ(photos.size(), 20u);
    showControls();
    EXPECT_EQ(progress->text(), "Progress");
    // Opened before the export, because exportAll reads the panel's line at each change.
    openPanel();
    EXPECT_EQ(panelText("progress-panel-title"), "Export progress");
    EXPECT_EQ(panelText("progress-panel-count"), "No export running");
    EXPECT_FALSE(panelShows("progress-panel-bar"));
    EXPECT_FALSE(panelShows("progress-panel-failure"));

    const auto seen = exportAll(photos);
    // Each change as the operator sees it; the twentieth photo done ends the export.
    std::vector<std::pair<QString, QString>> shown;
    // A change signal may leave both texts as they were, so equal neighbours are folded into one
    // step.
    for (const auto& step : seen)
        if (shown.empty() || shown.back() != step) shown.push_back(step);
    std::vector<std::pair<QString, QString>> expected;
    // The steps run from "0/20" to "19/20". "20/20" is not among them, because the last photo done
    // puts the button back to "Progress". The broken photo counts as done too, or the count would
    // stop short.
    for (int done = 0; done < 20; ++done)
        expected.emplace_back(QString("%1/20").arg(done), QString("%1 of 20 photos").arg(done));
    expected.emplace_back("Progress", "No export running");
    EXPECT_EQ(shown, expected);

    EXPECT_EQ(progress->text(), "Progress");
    EXPECT_FALSE(panelShows("progress-panel-bar"));
    ASSERT_TRUE(panelShows("progress-panel-failure"));
    EXPECT_TRUE(panelText("progress-panel-failure").startsWith("p102.jpg: ")) << panelText("progress-panel-failure").toStdString();
    EXPECT_EQ(fs::exists(folder / "Export" / "p102.jpg"), false);
    // The last photo by name was written, so the failure at the third did not stop the export.
    EXPECT_TRUE(fs::exists(folder / "Export" / "p119.jpg"));
}

TEST_F(ProgressButtonTest, WhileAnExportRunsTheButtonShowsItsCountAndTheBarItsShare) {
    writeThree();
    openFolder();
    showControls();
    openPanel();
    // Starts the export without waiting for its end, so the texts can be read halfway; waitForTask
    // would return when nothing is running any more.
    auto running = testsupport::startTask(controller->exportService().exportPhotos(library().photos(), library()));
    ASSERT_TRUE(eventually([&] { return controller->exportService().done() == 1; }));
    EXPECT_EQ(progress->text(), "1/3");
    EXPECT_EQ(panelText("progress-panel-count"), "1 of 3 photos");
    // This local bar is the progress bar and hides the fixture's bar, the window, for the rest of
    // the test.
    auto* bar = progress->panel()->findChild<QProgressBar*>("progress-panel-bar");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), 1);
    // The range is the number of photos, not a percentage, so one photo of three is value 1 with
    // maximum 3.
    EXPECT_EQ(bar->maximum(), 3);
    // The export must end before the test does, since it works on the fixture's controller and
    // library.
    ASSERT_TRUE(running->waitUntilDone(std::chrono::seconds(30)));
    EXPECT_EQ(progress->text(), "Progress");
}

TEST_F(ProgressButtonTest, ATapOnTheButtonOrOutsideClosesThePanel) {
    showControls();
    // The click is sent to the window, so the button's centre is converted to the window's
    // coordinates.
    const QPoint onButton = progress->mapTo(bar.get(), progress->rect().center());
    // The first point is on the button, where one tap could both close the panel and open it
    // again; the second is in the window's corner, away from both.
    for (const QPoint at : {onButton, QPoint(5, 5)}) {
        QPointer<ProgressPanel> panel = openPanel();
        ASSERT_TRUE(panel);
        // Through the window system, as a real tap comes.
        QTest::mouseClick(bar->windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(eventually([&] { return panel.isNull(); }));
        EXPECT_EQ(progress->panel(), nullptr) << "the tap that closed it does not open it again";
    }
}

struct OpenCase {
    const char* name;
    // Whether a handler for file addresses is registered for this round; without one the attempt
    // to open is expected to fail.
    bool handler;
    QString snackBar;
};

TEST_F(ProgressButtonTest, OpenExportFolderMakesTheFolderAndOpensIt) {
    writeThree();
    openFolder();
    showControls();
    const fs::path exportFolder = folder / "Export";
    const QString shown = QString::fromStdString(exportFolder.string());
    const OpenCase cases[] = {
        {"the desktop opens it", true, ""},
        {"nothing can open it", false, "Could not open " + shown},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed in each round, so finding the folder afterwards shows that this press made it.
        fs::remove_all(exportFolder);
        FileOpener opener;
        if (c.handler) QDesktopServices::setUrlHandler("file", &opener, "open");
        // The click does its work before it returns, so the checks below need no wait.
        openPanel()->findChild<QPushButton*>("progress-panel-open-folder")->click();
        EXPECT_TRUE(fs::is_directory(exportFolder));
        EXPECT_EQ(progress->panel(), nullptr) << "the panel closes";
        EXPECT_EQ(opener.opened, c.handler ? std::vector<QUrl>{QUrl::fromLocalFile(shown)} : std::vector<QUrl>{});
        EXPECT_EQ(snackBarText(), c.snackBar);
        // The opener lives for one round, so its registration ends before it does, and the next
        // round starts without a handler.
        QDesktopServices::unsetUrlHandler("file");
    }
}

TEST_F(ProgressButtonTest, AChosenExportFolderIsMadeWithItsParents) {
    // Only the temporary folder exists; studio, 2025 and out must be made in one go.
    const fs::path chosen = testsupport::makeTempDir("chosen") / "studio" / "2025" / "out";
    controller->exportService().update({.outputFolder = QString::fromStdString(chosen.string())});
    showControls();
    FileOpener opener;
    QDesktopServices::setUrlHandler("file", &opener, "open");
    openPanel()->findChild<QPushButton*>("progress-panel-open-folder")->click();
    EXPECT_TRUE(fs::is_directory(chosen));
    EXPECT_EQ(opener.opened, std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(chosen.string()))});
}

TEST_F(ProgressButtonTest, AFolderThatCannotBeMadeIsTold) {
    // A regular file where a parent folder would be.
    const fs::path file = testsupport::makeTempDir("blocked") / "file";
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // folder is tried.
    std::ofstream(file) << "x";
    // No folder can be made below a regular file, whatever the user's rights, so this fails even
    // for an administrator.
    const fs::path chosen = file / "Export";
    controller->exportService().update({.outputFolder = QString::fromStdString(chosen.string())});
    showControls();
    FileOpener opener;
    // A working handler is registered, so an empty list shows that opening was not even tried.
    QDesktopServices::setUrlHandler("file", &opener, "open");
    openPanel()->findChild<QPushButton*>("progress-panel-open-folder")->click();
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_EQ(snackBarText(), "Could not open " + QString::fromStdString(chosen.string()));
}

class ProgressPanelScreenshotTest : public ProgressButtonTest, public testing::WithParamInterface<bool> {};

TEST_P(ProgressPanelScreenshotTest, ThePanelAfterAnExportWithAFailure) {
    const bool vietnamese = GetParam();
    testsupport::pinScreenshotFonts();
    writePhoto("good.jpg", quadrants(160, 120), 200);
    writeTruncated("broken.jpg", 100);
    openFolder();
    l10n::setVietnamese(vietnamese);
    showControls();
    // The export is over before the panel is opened, so the failure has to be kept and shown by a
    // panel made later.
    testsupport::waitForTask(controller->exportService().exportPhotos(library().photos(), library()));
    ProgressPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(testsupport::matchesScreenshot(
        *panel, vietnamese ? "app/ui/studio/top_bar/screenshots/progress_panel_vi.png"
                           : "app/ui/studio/top_bar/screenshots/progress_panel.png"));
    l10n::setVietnamese(false);
}

// Runs the picture test once for each language, with "en" and "vi" as the endings of the test
// names.
INSTANTIATE_TEST_SUITE_P(Languages, ProgressPanelScreenshotTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "vi" : "en"; });

}  // namespace

#include "progress_button_test.moc"
