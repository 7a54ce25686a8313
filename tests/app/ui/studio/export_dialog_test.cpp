// The Export dialog and its panel over the real controller, export service and library, real
// JPEGs exported into real folders; the top bars' Export buttons and Ctrl+E on the real window.
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <gtest/gtest.h>

#include "app/services/settings/language.h"
#include "app/ui/file_choosers.h"
#include "app/ui/panels/adjust_slider.h"
#include "app/ui/panels/export_panel.h"
#include "app/ui/spinner.h"
#include "app/ui/studio/drop_down.h"
#include "app/ui/studio/export_dialog.h"
#include "app/ui/studio/segment_row.h"
#include "app/ui/studio/switch_row.h"
#include "app/ui/studio/top_bar/export_buttons.h"
#include "screenshot.h"
#include "studio_fixture.h"

namespace fs = std::filesystem;

namespace {

void deleteClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class ExportDialogTest : public StudioTest {
protected:
    ExportDialogTest() {
        testsupport::pinScreenshotFonts();
        testsupport::waitForTask(controller->exportService().load(SettingsStore::instance()));
        Language::instance().set(AppLanguage::en);
    }

    ~ExportDialogTest() override {
        for (ExportDialog* dialog : open()) dialog->reject();
        deleteClosed();
    }

    ExportService& exports() { return controller->exportService(); }

    static QList<ExportDialog*> open() {
        QList<ExportDialog*> dialogs;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<ExportDialog*>(widget); dialog && dialog->isVisible()) dialogs << dialog;
        return dialogs;
    }

    // The window with three photos, c.jpg (the newest) selected, and the dialog open over it.
    ExportDialog* openDialog(Brightness brightness = Brightness::light) {
        if (!page) {
            writeThree();
            openFolder();
            showPage({1440, 900}, brightness);
        }
        showExportDialog(page.get(), *controller);
        QApplication::processEvents();
        const QList<ExportDialog*> dialogs = open();
        return dialogs.size() == 1 ? dialogs.front() : nullptr;
    }

    template <typename T>
    static T* in(QWidget* dialog, const char* key) {
        T* found = dialog->findChild<T*>(key);
        EXPECT_NE(found, nullptr) << key;
        return found;
    }

    static QPushButton* button(QWidget* dialog) { return in<QPushButton>(dialog, "export-start"); }
    static QString errorLine(QWidget* dialog) {
        auto* label = in<QLabel>(dialog, "export-error");
        return label->isVisible() ? label->text() : QString();
    }

    void exportAndWait(QWidget* dialog) {
        button(dialog)->click();
        ASSERT_TRUE(eventually([&] { return exports().total() == 0 && button(dialog)->isEnabled(); }));
    }

    std::vector<std::string> filesIn(const fs::path& where) const {
        std::vector<std::string> names;
        if (!fs::is_directory(where)) return names;
        for (const auto& entry : fs::directory_iterator(where)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static void doubleClickLabelRow(AdjustSlider* slider) {
        QWidget* row = slider->findChild<QWidget*>("adjust-slider-label-row");
        ASSERT_NE(row, nullptr);
        QTest::mouseDClick(row, Qt::LeftButton, {}, row->rect().center());
        QApplication::processEvents();
    }
};

TEST_F(ExportDialogTest, TheDialogIsTheHeaderOverThePanelAndCloses) {
    ExportDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->size(), QSize(440, 600));
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "Export");
    auto* close = in<QAbstractButton>(dialog, "dialog-close");
    EXPECT_EQ(close->toolTip(), "Close");
    close->click();
    QApplication::processEvents();
    EXPECT_TRUE(open().isEmpty());
}

TEST_F(ExportDialogTest, TheButtonCountsTheTickedPhotosElseTheSelectedOne) {
    writeThree();
    openFolder();
    showPage();
    library().select(folder / "gone.jpg");
    ExportDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(button(dialog)->text(), "Export 0 photo(s)");
    EXPECT_FALSE(button(dialog)->isEnabled());

    library().select(folder / "b.jpg");
    EXPECT_EQ(button(dialog)->text(), "Export 1 photo(s)");
    EXPECT_TRUE(button(dialog)->isEnabled());

    // Three ticked, one of them selected: the three go.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) library().toggleChecked(folder / name);
    EXPECT_EQ(button(dialog)->text(), "Export 3 photo(s)");
    exportAndWait(dialog);
    EXPECT_EQ(filesIn(folder / "Export"), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(button(dialog)->text(), "Export 3 photo(s)");
    EXPECT_EQ(errorLine(dialog), "");
}

TEST_F(ExportDialogTest, TwentyPhotosWithOneUnreadableCountUpNameItAndLandInTheChosenFolder) {
    for (int i = 0; i < 20; ++i) {
        const std::string name = "p" + std::to_string(100 + i) + ".jpg";
        if (i == 2)
            writeTruncated(name, 300 - i);
        else
            writePhoto(name, quadrants(160, 120), 300 - i);
    }
    openFolder();
    showPage();
    for (const PhotoPtr& photo : library().photos()) library().toggleChecked(photo->path());
    ExportDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);

    const fs::path chosen = testsupport::makeTempDir("chosen");
    QString confirmed;
    {
        ScopedFileChoosers choosers([&](const QString& confirm) -> std::optional<fs::path> {
            confirmed = confirm;
            return chosen;
        });
        in<QPushButton>(dialog, "export-change-folder")->click();
    }
    EXPECT_EQ(confirmed, "Export here");
    EXPECT_EQ(in<QLabel>(dialog, "export-folder")->text(), QString::fromStdString(chosen.string()));

    auto* bar = in<QProgressBar>(dialog, "export-progress");
    std::vector<std::pair<QString, int>> seen;
    QObject::connect(&exports(), &ExportService::changed, dialog, [&] {
        seen.emplace_back(button(dialog)->text(), bar->isVisibleTo(dialog) ? bar->value() : -1);
        EXPECT_EQ(button(dialog)->isEnabled(), exports().done() >= exports().total());
    });
    exportAndWait(dialog);

    std::vector<std::pair<QString, int>> expected{{"Exporting 0/20…", 0}};
    for (int done = 1; done < 20; ++done) expected.emplace_back(QString("Exporting %1/20…").arg(done), done);
    // The twentieth photo done, then the counts back at zero.
    expected.emplace_back("Export 20 photo(s)", -1);
    expected.emplace_back("Export 20 photo(s)", -1);
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(errorLine(dialog).startsWith("p102.jpg: ")) << errorLine(dialog).toStdString();
    EXPECT_EQ(filesIn(chosen).size(), 19u);
    EXPECT_TRUE(filesIn(folder / "Export").empty());
}

TEST_F(ExportDialogTest, ADestinationUnderARegularFileFailsAsAWholeWithTheMessage) {
    const fs::path blocker = testsupport::makeTempDir("blocker") / "file";
    std::ofstream(blocker) << "x";
    exports().update({.outputFolder = QString::fromStdString((blocker / "out").string())});
    ExportDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    button(dialog)->click();
    ASSERT_TRUE(eventually([&] { return !errorLine(dialog).isEmpty(); }));
    EXPECT_TRUE(errorLine(dialog).startsWith("Could not export: ")) << errorLine(dialog).toStdString();
    EXPECT_TRUE(errorLine(dialog).contains("Not a directory")) << errorLine(dialog).toStdString();
    EXPECT_EQ(exports().done(), 0);
    EXPECT_EQ(exports().total(), 0);
    EXPECT_TRUE(button(dialog)->isEnabled());
    EXPECT_EQ(button(dialog)->text(), "Export 1 photo(s)");

    // The next export that starts clears it.
    exports().useDefaultFolder();
    exportAndWait(dialog);
    EXPECT_EQ(errorLine(dialog), "");
}

TEST_F(ExportDialogTest, ClosedMidExportTheExportGoesOnAndTheReopenedDialogShowsTheCount) {
    writeThree();
    openFolder();
    showPage();
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) library().toggleChecked(folder / name);
    ExportDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    std::optional<QString> reopened;
    QObject::connect(&exports(), &ExportService::changed, page.get(), [&] {
        if (exports().done() != 1 || reopened) return;
        for (ExportDialog* shown : open()) shown->reject();
        deleteClosed();
        // Opened and read at once: no event is handled meanwhile that could move the count on.
        showExportDialog(page.get(), *controller);
        if (open().size() == 1) reopened = button(open().front())->text();
    });
    button(dialog)->click();
    ASSERT_TRUE(eventually([&] { return exports().total() == 0; }));
    EXPECT_EQ(reopened, "Exporting 1/3…");
    EXPECT_EQ(filesIn(folder / "Export").size(), 3u);
}

TEST_F(ExportDialogTest, UseDefaultForgetsTheChosenFolder) {
    ExportDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    auto* useDefault = in<QPushButton>(dialog, "export-default-folder");
    EXPECT_FALSE(useDefault->isVisible());
    {
        ScopedFileChoosers cancelled([](const QString&) { return std::nullopt; });
        in<QPushButton>(dialog, "export-change-folder")->click();
    }
    EXPECT_FALSE(exports().outputFolder());
    exports().update({.outputFolder = "/tmp/elsewhere"});
    EXPECT_EQ(in<QLabel>(dialog, "export-folder")->text(), "/tmp/elsewhere");
    EXPECT_TRUE(useDefault->isVisible());
    useDefault->click();
    EXPECT_EQ(in<QLabel>(dialog, "export-folder")->text(), QString::fromStdString((folder / "Export").string()));
    EXPECT_FALSE(useDefault->isVisible());
    EXPECT_FALSE(SettingsStore::instance().contains("export.folder"));
}

// Each control stores its value through the service, which saves it under its key.
struct ControlCase {
    const char* name;
    void (*act)(QWidget* dialog);
    const char* key;
    const char* stored;
};

const ControlCase kControlCases[] = {
    {"size", [](QWidget* d) { d->findChild<DropDown*>("export-size")->activated(3); }, "export.maxSide", "2048"},
    {"original size", [](QWidget* d) { d->findChild<DropDown*>("export-size")->activated(0); }, "export.maxSide", "0"},
    {"sequence naming", [](QWidget* d) { d->findChild<SegmentRow*>("export-naming")->segment(1)->click(); },
     "export.naming", "sequence"},
    {"watermark on", [](QWidget* d) { d->findChild<QCheckBox*>("export-watermark")->click(); }, "export.wm", "true"},
    {"auto export", [](QWidget* d) { d->findChild<QCheckBox*>("export-auto")->click(); }, "export.auto", "true"},
    {"bottom left", [](QWidget* d) { d->findChild<QAbstractButton*>("export-position-6")->click(); }, "export.wmPos",
     "6"},
};

class ExportControlTest : public ExportDialogTest, public testing::WithParamInterface<ControlCase> {};

TEST_P(ExportControlTest, StoresItsValue) {
    exports().updateWatermark({.enabled = GetParam().key == std::string("export.wmPos")});
    ExportDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    GetParam().act(dialog);
    QApplication::processEvents();
    EXPECT_EQ(SettingsStore::instance().storedText(GetParam().key), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Controls, ExportControlTest, testing::ValuesIn(kControlCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_F(ExportDialogTest, NamingShowsThePrefixAndTheGridShowsThePosition) {
    ExportDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    auto* prefixField = in<QLineEdit>(dialog, "export-prefix");
    EXPECT_FALSE(prefixField->isVisible());
    in<SegmentRow>(dialog, "export-naming")->segment(1)->click();
    EXPECT_TRUE(prefixField->isVisible());
    EXPECT_EQ(in<SegmentRow>(dialog, "export-naming")->selected(), 1);

    exports().updateWatermark({.enabled = true});
    for (int index = 0; index < 9; ++index) {
        auto* cell = in<QAbstractButton>(dialog, QString("export-position-%1").arg(index).toLatin1().constData());
        EXPECT_EQ(cell->isChecked(), index == 8) << index;
        EXPECT_EQ(cell->focusPolicy(), Qt::StrongFocus);
    }
    EXPECT_EQ(in<QAbstractButton>(dialog, "export-position-0")->accessibleName(), "Top left");
    EXPECT_EQ(in<QAbstractButton>(dialog, "export-position-8")->accessibleName(), "Bottom right");
    in<QAbstractButton>(dialog, "export-position-0")->click();
    EXPECT_EQ(exports().watermarkPosition(), 0);
    EXPECT_TRUE(in<QAbstractButton>(dialog, "export-position-0")->isChecked());
    EXPECT_FALSE(in<QAbstractButton>(dialog, "export-position-8")->isChecked());
}

TEST_F(ExportDialogTest, TypedTextIsStoredAtEveryKeyAndTheFieldKeepsItsTextAndCursor) {
    exports().update({.naming = NamingMode::sequence});
    exports().updateWatermark({.enabled = true, .text = ""});
    ExportDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);

    auto* watermarkText = in<QLineEdit>(dialog, "export-watermark-text");
    std::vector<QString> storedText;
    QObject::connect(&exports(), &ExportService::changed, dialog,
                     [&] { storedText.push_back(exports().watermarkText()); });
    watermarkText->setFocus();
    QTest::keyClicks(watermarkText, " Ann ");
    EXPECT_EQ(storedText, (std::vector<QString>{" ", " A", " An", " Ann", " Ann "}));
    watermarkText->setCursorPosition(1);
    QTest::keyClicks(watermarkText, "Jo");
    EXPECT_EQ(exports().watermarkText(), " JoAnn ");
    EXPECT_EQ(watermarkText->text(), " JoAnn ");
    EXPECT_EQ(watermarkText->cursorPosition(), 3);

    auto* prefixField = in<QLineEdit>(dialog, "export-prefix");
    EXPECT_EQ(prefixField->text(), "Session");
    prefixField->selectAll();
    QTest::keyClicks(prefixField, "  Wed ");
    EXPECT_EQ(exports().prefix(), "Wed");
    EXPECT_EQ(prefixField->text(), "  Wed ");
    EXPECT_EQ(prefixField->cursorPosition(), 6);
    // Cleared: "Session" is stored while the field stays empty.
    prefixField->selectAll();
    QTest::keyClick(prefixField, Qt::Key_Backspace);
    EXPECT_EQ(exports().prefix(), "Session");
    EXPECT_EQ(SettingsStore::instance().getString("export.prefix"), "Session");
    EXPECT_EQ(prefixField->text(), "");

    // Return in a field starts no export.
    QTest::keyClick(prefixField, Qt::Key_Return);
    QTest::keyClick(watermarkText, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(exports().total(), 0);
    EXPECT_TRUE(filesIn(folder / "Export").empty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ExportDialogTest, TabReachesTheButtonsAndCellsAndReturnPressesThem) {
    exports().updateWatermark({.enabled = true});
    ExportDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    auto* cell = in<QAbstractButton>(dialog, "export-position-4");
    cell->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cell, Qt::Key_Return);
    EXPECT_EQ(exports().watermarkPosition(), 4);
    for (const char* key : {"export-start", "export-change-folder", "export-position-0", "export-watermark",
                            "export-auto"})
        EXPECT_TRUE(in<QWidget>(dialog, key)->focusPolicy() & Qt::TabFocus) << key;
    QTest::keyClick(button(dialog), Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return filesIn(folder / "Export").size() == 1u && exports().total() == 0; }));
}

TEST_F(ExportDialogTest, ADoubleClickOnALabelRowRestoresItsDefault) {
    exports().updateWatermark({.enabled = true, .size = 0.4, .opacity = 0.3});
    ExportDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    auto* size = in<AdjustSlider>(dialog, "export-watermark-size");
    auto* opacity = in<AdjustSlider>(dialog, "export-watermark-opacity");
    EXPECT_EQ(size->readout(), "40%");
    EXPECT_EQ(opacity->readout(), "30%");
    doubleClickLabelRow(size);
    EXPECT_DOUBLE_EQ(exports().watermarkSize(), 0.22);
    EXPECT_EQ(size->readout(), "22%");
    doubleClickLabelRow(opacity);
    EXPECT_DOUBLE_EQ(exports().watermarkOpacity(), 0.7);
    EXPECT_EQ(opacity->readout(), "70%");
}

TEST_F(ExportDialogTest, TurningTheWatermarkOffHidesItsControlsAndKeepsTheirValues) {
    exports().updateWatermark({.enabled = true, .text = "Studio", .position = 2, .size = 0.3, .opacity = 0.5});
    ExportDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    auto* text = in<QLineEdit>(dialog, "export-watermark-text");
    EXPECT_TRUE(text->isVisible());
    in<QCheckBox>(dialog, "export-watermark")->click();
    EXPECT_FALSE(exports().watermarkOn());
    for (const char* key : {"export-watermark-text", "export-position", "export-watermark-size",
                            "export-watermark-opacity"})
        EXPECT_FALSE(in<QWidget>(dialog, key)->isVisible()) << key;
    EXPECT_EQ(exports().watermarkText(), "Studio");
    EXPECT_EQ(exports().watermarkPosition(), 2);
    EXPECT_DOUBLE_EQ(exports().watermarkSize(), 0.3);
    EXPECT_DOUBLE_EQ(exports().watermarkOpacity(), 0.5);
}

TEST_F(ExportDialogTest, CtrlEOpensTheDialogOnlyOutsideTextFieldsAndOnlyOnce) {
    writeThree();
    openFolder();
    showPage();
    auto* field = new QLineEdit(page.get());
    field->show();
    field->setFocus();
    QTest::keyClick(page.get(), Qt::Key_E, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(open().isEmpty());

    page->setFocus();
    QTest::keyClick(page.get(), Qt::Key_E, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(open().size(), 1);
    // The open dialog holds the keys: Ctrl+E there opens no second one.
    QTest::keyClick(open().front(), Qt::Key_E, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(open().size(), 1);
}

TEST_F(ExportDialogTest, BothBarsOpenTheDialogAndTheCompactRingFollowsTheExport) {
    writeThree();
    openFolder();
    showPage({800, 700});
    auto* compact = find<CompactExportButton>("compact-export");
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(compact->toolTip(), "Export");
    EXPECT_FALSE(compact->ring()->isVisible());

    std::vector<std::optional<double>> rings;
    QObject::connect(&exports(), &ExportService::changed, page.get(), [&] {
        rings.push_back(compact->ring()->isVisibleTo(compact) ? compact->ring()->value() : std::nullopt);
    });
    for (const char* name : {"a.jpg", "b.jpg"}) library().toggleChecked(folder / name);
    testsupport::waitForTask(exports().exportPhotos(library().batchTargets(), library()));
    EXPECT_EQ(rings, (std::vector<std::optional<double>>{0.0, 0.5, std::nullopt, std::nullopt}));
    EXPECT_FALSE(compact->ring()->isVisible());

    compact->click();
    QApplication::processEvents();
    ASSERT_EQ(open().size(), 1);
    open().front()->reject();
    deleteClosed();

    page->resize(1440, 900);
    QApplication::processEvents();
    auto* wide = find<ExportButton>("top-bar-export");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->text(), "Export");
    wide->click();
    QApplication::processEvents();
    EXPECT_EQ(open().size(), 1);
}

struct ScreenshotCase {
    const char* name;
    Brightness brightness;
    bool vietnamese;
};

class ExportDialogScreenshot : public ExportDialogTest, public testing::WithParamInterface<ScreenshotCase> {};

TEST_P(ExportDialogScreenshot, WatermarkOnAndWhileExportingShowEveryTextWhole) {
    const ScreenshotCase& shot = GetParam();
    Language::instance().set(shot.vietnamese ? AppLanguage::vi : AppLanguage::en);
    exports().update({.naming = NamingMode::sequence});
    exports().updateWatermark({.enabled = true});
    writeThree();
    openFolder();
    showPage({1440, 900}, shot.brightness);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) library().toggleChecked(folder / name);
    // A folder whose path reads the same at every run, one for each case.
    const fs::path chosen = fs::path("/tmp") / (std::string("orvela-export-screenshot-") + shot.name);
    fs::remove_all(chosen);
    exports().update({.outputFolder = QString::fromStdString(chosen.string())});
    ExportDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    const std::string base = std::string("app/ui/studio/screenshots/export_dialog_") + shot.name;
    // Scrolled down to the watermark's controls.
    auto* scroll = in<ExportPanel>(dialog, "export-panel")->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    EXPECT_TRUE(testsupport::matchesScreenshot(*dialog, QString::fromStdString(base + ".png")));
    scroll->setValue(0);

    bool taken = false;
    QObject::connect(&exports(), &ExportService::changed, dialog, [&] {
        if (exports().done() != 1 || taken) return;
        taken = true;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_TRUE(testsupport::matchesScreenshot(*dialog, QString::fromStdString(base + "_exporting.png")));
    });
    exportAndWait(dialog);
    EXPECT_TRUE(taken);
    EXPECT_EQ(filesIn(chosen).size(), 3u);
    fs::remove_all(chosen);
}

INSTANTIATE_TEST_SUITE_P(Looks, ExportDialogScreenshot,
                         testing::Values(ScreenshotCase{"light", Brightness::light, false},
                                         ScreenshotCase{"dark", Brightness::dark, false},
                                         ScreenshotCase{"light_vi", Brightness::light, true},
                                         ScreenshotCase{"dark_vi", Brightness::dark, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
