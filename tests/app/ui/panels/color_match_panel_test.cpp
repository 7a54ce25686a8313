// The colour match panel over the real controller, library, reference store and worker pool,
// on JPEGs the test writes: which card is marked, what a card, the strength and the removal
// write with which history step, the previews' recipes, and the operator's own references.
#include "app/ui/panels/color_match_panel.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <gtest/gtest.h>

#include "app/l10n/tr.h"
#include "app/services/looks/color_ref_store.h"
#include "app/ui/file_choosers.h"
#include "app/ui/panels/adjust_slider.h"
#include "app/ui/panels/color_match_edits.h"
#include "app/ui/panels/color_ref_grid.h"
#include "app/ui/studio/segment_row.h"
#include "app/ui/panels/studio_panel.h"
#include "panel_fixture.h"
#include "qt_task.h"
#include "screenshot.h"

namespace {

namespace fs = std::filesystem;

// Handles events until `done` holds, for at most 30 seconds, and returns at once when it already
// does. It reports a timeout only through its result, so callers wrap it in ASSERT_TRUE or
// EXPECT_TRUE.
template <typename Done>
bool waitFor(Done done) {
    return QTest::qWaitFor(done, 30000);
}

// What the cards asked the renderer for.
struct Render {
    std::string path;
    Adjustments recipe;
    int size;
};

// The helpers look widgets up in `panel` on each call instead of keeping them, so they stay right
// when a test shows a second panel. None of those that reach into the panel may be called before
// showPanel.
class ColorMatchTest : public PanelTest {
protected:
    // May be called again within a test, as the screenshots do; `panel` then means the newest one.
    // The recording renderer is passed in, so `renders` sees what the cards ask for.
    void showPanel(PhotoPtr photo, Brightness brightness = Brightness::light, QSize size = {340, 760}) {
        showFilling(size, brightness, [&](QWidget* parent) {
            return panel = new ColorMatchPanel(*controller, std::move(photo), parent, renderer());
        });
    }

    // Records each render, then lets the engine make it.
    ThumbnailCache::Renderer renderer() {
        return recordingRenderer([this](const std::string& path, const Adjustments& recipe, int size) {
            renders.push_back({path, recipe, size});
        });
    }

    ColorRefGrid* grid() const { return panel->findChild<ColorRefGrid*>("color-ref-grid"); }
    QWidget* strengthArea() const { return panel->findChild<QWidget*>("color-match-strength-area"); }
    // Finds the button by its label in the current language, so the language has to be the same as
    // when the panel was built. Returns null when no button has that text.
    QToolButton* chip(ColorRefCategory category) const {
        for (QToolButton* button : panel->findChildren<QToolButton*>())
            if (button->text() == label(category)) return button;
        return nullptr;
    }
    void showOwn() {
        // Segment 1 is the operator's own references. The events handled next let the switch take
        // effect before a test asks what is visible.
        panel->findChild<SegmentRow*>("color-match-tabs")->segment(1)->click();
        QApplication::processEvents();
    }
    // Searches only the cards now in the grid, by their translated names, so the right category
    // must be chosen first. Returns -1 when the name is not there.
    int rowNamed(const QString& name) const {
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            if (grid()->reference(row).name() == name) return row;
        return -1;
    }
    // An item view takes its mouse input on the viewport, and visualRect answers in the viewport's
    // coordinates, so the click goes there and not to the grid itself.
    void clickCard(int row) {
        const QRect card = grid()->visualRect(grid()->model()->index(row, 0));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, card.center());
    }
    // Returns all marked rows instead of the first, so a test can tell that exactly one card, or
    // none, is marked.
    std::vector<int> markedRows() const {
        std::vector<int> rows;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            if (grid()->isMarked(row)) rows.push_back(row);
        return rows;
    }
    QString lastStep(const Photo& photo) { return library().historyOf(photo).back().label(); }

    // Compares the stored English name, which works in either language. An unknown name throws, as
    // there is no reference to return.
    static const ColorRef& builtInNamed(const char* english) {
        for (const ColorRef& ref : ColorRef::builtIn())
            if (ref.storedName() == english) return ref;
        throw std::runtime_error("no such reference");
    }

    // Null until showPanel has run.
    ColorMatchPanel* panel = nullptr;
    // Grows through the whole test and is never cleared, so the counts the tests wait for are
    // running totals.
    std::vector<Render> renders;
};

TEST_F(ColorMatchTest, ACardAppliesItsReferenceAtTheDefaultStrengthUnderItsTranslatedName) {
    // Set before the panel is built, so its chips and cards carry Vietnamese names, which chip()
    // and rowNamed() then look for.
    l10n::setVietnamese(true);
    const PhotoPtr photo = openThree();
    showPanel(photo);
    EXPECT_TRUE(markedRows().empty());
    EXPECT_FALSE(strengthArea()->isVisible());

    // Lagoon is a card of the sea category; rowNamed finds it only once that category fills the
    // grid.
    chip(ColorRefCategory::sea)->click();
    const ColorRef& lagoon = builtInNamed("Lagoon");
    const int row = rowNamed(lagoon.name());
    // Stops the test at -1, before a click on a card that does not exist.
    ASSERT_GE(row, 0);
    clickCard(row);
    EXPECT_EQ(photo->adjustments().fields().matchStats, lagoon.stats());
    EXPECT_DOUBLE_EQ(photo->adjustments().fields().matchStrength, 0.85);
    // The prefix stays English although the interface is Vietnamese; only the reference's name in
    // the label is translated.
    EXPECT_EQ(lastStep(*photo), "Color match: " + l10n::tr("Lagoon"));
    EXPECT_EQ(markedRows(), std::vector<int>{row});
    // The mark and the view's selection are separate states, and the selection is what
    // accessibility tools are told about, so both are checked.
    EXPECT_TRUE(grid()->selectionModel()->isSelected(grid()->model()->index(row, 0))) << "told as selected";
    EXPECT_TRUE(strengthArea()->isVisible());
    l10n::setVietnamese(false);
}

TEST_F(ColorMatchTest, AnotherReferenceKeepsTheStrengthAndRemovingHidesTheStrength) {
    const PhotoPtr photo = openThree();
    const ColorRef& first = ColorRef::builtIn().front();
    // Set through the library before the panel exists, so the panel has to read its mark and its
    // strength from the photo. The slider shows hundredths: 0.4 reads as 40.
    library().setAdjustments(*photo, Adjustments({.matchStats = first.stats(), .matchStrength = 0.4}), "Test");
    showPanel(photo);
    EXPECT_EQ(markedRows(), std::vector<int>{rowNamed(first.name())});
    EXPECT_EQ(panel->findChild<AdjustSlider*>("color-match-strength")->readout(), "40");

    const int other = rowNamed(ColorRef::builtIn()[1].name());
    clickCard(other);
    // A strength above zero survives the change of reference; the default of 0.85 is not written
    // over it.
    EXPECT_DOUBLE_EQ(photo->adjustments().fields().matchStrength, 0.4);
    EXPECT_EQ(markedRows(), std::vector<int>{other});

    // Removing clears the statistics as well as the strength and has a history label of its own,
    // unlike moving the slider to zero in the next test.
    panel->findChild<QPushButton*>("color-match-remove")->click();
    EXPECT_TRUE(photo->adjustments().fields().matchStats.empty());
    EXPECT_DOUBLE_EQ(photo->adjustments().fields().matchStrength, 0);
    EXPECT_EQ(lastStep(*photo), "Color match off");
    EXPECT_TRUE(markedRows().empty());
    EXPECT_FALSE(strengthArea()->isVisible());
}

TEST_F(ColorMatchTest, StrengthAtZeroKeepsItsAreaButLeavesNoDotAndNoMark) {
    const PhotoPtr photo = openThree();
    const ColorRef& first = ColorRef::builtIn().front();
    library().setAdjustments(*photo, Adjustments({.matchStats = first.stats(), .matchStrength = 0.85}), "Test");
    showPanel(photo);
    QSlider* track = panel->findChild<AdjustSlider*>("color-match-strength")->slider();
    // Setting the value in code is enough to write to the photo; no drag is needed.
    track->setValue(track->minimum());
    EXPECT_DOUBLE_EQ(photo->adjustments().fields().matchStrength, 0);
    EXPECT_EQ(lastStep(*photo), "Color match");
    // At zero the area stays, so the slider can be raised again, although the photo no longer
    // counts as matched: the panel's dot and the card's mark are gone.
    EXPECT_TRUE(strengthArea()->isVisible());
    EXPECT_FALSE(isActiveOn(StudioPanel::colorMatch, *photo));
    EXPECT_TRUE(markedRows().empty());
    // A reference chosen again starts from the default strength: the photo had no match.
    clickCard(rowNamed(first.name()));
    EXPECT_DOUBLE_EQ(photo->adjustments().fields().matchStrength, 0.85);
}

TEST_F(ColorMatchTest, ACardPreviewsOnlyThePhotosGeometryMatchedToItsReference) {
    const PhotoPtr photo = openThree();
    // Crop and rotation have to reach the previews, exposure and grain must not. Having both kinds
    // here shows which fields a card's recipe takes over.
    library().setAdjustments(
        *photo, Adjustments({.exposure = 0.7, .crop = CropRatio::r4x5, .rotation = 1, .grain = 0.3}), "Test");
    showPanel(photo);
    // Three renders, one for each card of the first category. The preview is waited for as well,
    // because a request is recorded before its picture is made.
    ASSERT_TRUE(waitFor([&] { return renders.size() == 3 && !grid()->preview(0).isNull(); }));
    for (const Render& render : renders) {
        EXPECT_EQ(render.path, photo->path().string());
        EXPECT_EQ(render.size, 360);
    }
    const ColorRef& hot = ColorRef::builtIn().front();
    // Comparing the JSON text covers the whole recipe, so an edit that slipped through would show,
    // not only a wrong value in the fields named here.
    EXPECT_EQ(renders.front().recipe.jsonText(),
              Adjustments({.crop = CropRatio::r4x5, .rotation = 1, .matchStats = hot.stats(), .matchStrength = 0.85})
                  .jsonText());

    // Back on a category already shown: from the cache. New pixels: rendered again.
    chip(ColorRefCategory::sea)->click();
    chip(ColorRefCategory::hot)->click();
    // Three renders for hot and three for sea make 6; going back to hot adds none.
    ASSERT_TRUE(waitFor([&] { return renders.size() == 6; }));
    // The count may reach 6 before the return to hot has asked for anything, so a little more time
    // is given for a surplus render to turn up.
    QTest::qWait(50);
    EXPECT_EQ(renders.size(), 6u);
    // Drops the pictures made from the old pixels. Only the three cards on show are rendered
    // again, which makes 9.
    library().sourceChanged(*photo);
    EXPECT_TRUE(waitFor([&] { return renders.size() == 9; }));
}

TEST_F(ColorMatchTest, OwnReferencesAreAddedFromImageFilesNamedAfterThemAndDeletedAtOnce) {
    const PhotoPtr photo = openThree();
    showPanel(photo);
    showOwn();
    auto* empty = panel->findChild<QWidget*>("color-match-empty");
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(grid()->isVisible());
    EXPECT_TRUE(panel->findChild<QPushButton*>("color-match-add")->isVisible());

    // Two folders and two file types, but one base name: both references must be kept side by side
    // under the name "sunset", neither replacing the other.
    fs::create_directories(folder / "one");
    fs::create_directories(folder / "two");
    cv::imwrite((folder / "one" / "sunset.jpg").string(), quadrants());
    cv::imwrite((folder / "two" / "sunset.png").string(), quadrants());
    std::vector<fs::path> answers = {folder / "one" / "sunset.jpg", folder / "two" / "sunset.png"};
    // The chooser reads `answers` when it is asked, so erasing the first entry below makes the
    // next click choose the second file.
    ScopedFileChoosers choosers({}, [&] { return std::vector<fs::path>{answers.front()}; });
    auto* add = panel->findChild<QPushButton*>("color-match-add");
    add->click();
    EXPECT_FALSE(add->isEnabled()) << "one reference at a time";
    ASSERT_TRUE(waitFor([&] { return controller->colorRefs().userRefs().size() == 1; }));
    // The reference can be in the store before the button is free again, and clicking a disabled
    // button does nothing, so the second add waits for it.
    EXPECT_TRUE(waitFor([&] { return add->isEnabled(); }));
    answers.erase(answers.begin());
    add->click();
    ASSERT_TRUE(waitFor([&] { return controller->colorRefs().userRefs().size() == 2; }));
    for (const ColorRef& ref : controller->colorRefs().userRefs()) {
        EXPECT_EQ(ref.name(), "sunset");
        EXPECT_EQ(ref.stats().size(), 6u);
    }
    EXPECT_TRUE(grid()->isVisible());
    EXPECT_EQ(grid()->model()->rowCount(), 2);

    // The delete buttons are children of the viewport, one for each card.
    const auto deletes = grid()->viewport()->findChildren<QAbstractButton*>("color-ref-delete");
    ASSERT_EQ(deletes.size(), 2);
    EXPECT_EQ(deletes.front()->accessibleName(), "Delete reference");
    // The first reference is deleted by keyboard, the second by a click, so both ways are covered.
    deletes.front()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(deletes.front(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return controller->colorRefs().userRefs().size() == 1; }));
    // Looked up again, because the list taken earlier may name buttons that went away with the
    // deleted card.
    grid()->viewport()->findChildren<QAbstractButton*>("color-ref-delete").front()->click();
    ASSERT_TRUE(waitFor([&] { return controller->colorRefs().userRefs().empty(); }));
    EXPECT_TRUE(empty->isVisible());
}

TEST_F(ColorMatchTest, AFileThatIsNoImageIsToldAndNothingIsStored) {
    const PhotoPtr photo = openThree();
    showPanel(photo);
    showOwn();
    const fs::path notes = folder / "notes.jpg";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // panel reads the file.
    std::ofstream(notes) << "not a picture";
    ScopedFileChoosers choosers({}, [&] { return std::vector<fs::path>{notes}; });
    auto* add = panel->findChild<QPushButton*>("color-match-add");
    add->click();
    // The button comes back whether the attempt worked or failed, so it marks the end of either.
    ASSERT_TRUE(waitFor([&] { return add->isEnabled(); }));
    EXPECT_TRUE(toast().startsWith("Could not add reference: ")) << toast().toStdString();
    EXPECT_TRUE(controller->colorRefs().userRefs().empty());

    // Nothing chosen: nothing runs.
    ScopedFileChoosers nothing({}, [] { return std::vector<fs::path>{}; });
    // Checked without waiting: a started import would have disabled the button by now, as the test
    // above shows.
    add->click();
    EXPECT_TRUE(add->isEnabled());
}

TEST_F(ColorMatchTest, TheCardsTakeTheKeyboardAndTheStateLivesWhileThePhotoChanges) {
    const PhotoPtr photo = openThree();
    showPanel(photo);
    chip(ColorRefCategory::food)->click();
    grid()->setFocus(Qt::TabFocusReason);
    // Space acts on the current card, which is row 2, the third one. Setting the index alone
    // applies nothing that the test counts on.
    grid()->setCurrentIndex(grid()->model()->index(2, 0));
    QTest::keyClick(grid(), Qt::Key_Space);
    EXPECT_EQ(photo->adjustments().fields().matchStats, grid()->reference(2).stats());

    const PhotoPtr other = photoNamed("a.jpg");
    panel->setPhoto(other);
    EXPECT_TRUE(chip(ColorRefCategory::food)->isChecked()) << "the category stays";
    EXPECT_TRUE(markedRows().empty());
    // The current card survives the change of photo, so Return applies row 2 again without a new
    // choice, this time to the other photo.
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_EQ(other->adjustments().fields().matchStats, grid()->reference(2).stats());
}

TEST_F(ColorMatchTest, ThePanelInEachThemeAndLanguage) {
    testsupport::pinScreenshotFonts();
    const PhotoPtr photo = openThree();
    const ColorRef& hot = ColorRef::builtIn().front();
    library().setAdjustments(*photo, Adjustments({.matchStats = hot.stats(), .matchStrength = 0.6}), "Test");
    const struct {
        Brightness brightness;
        bool vietnamese;
        bool own;
        const char* reference;
    } cases[] = {
        {Brightness::light, false, false, "color_match_panel_light.png"},
        {Brightness::dark, false, false, "color_match_panel_dark.png"},
        {Brightness::light, true, false, "color_match_panel_light_vi.png"},
        {Brightness::dark, true, false, "color_match_panel_dark_vi.png"},
        {Brightness::light, false, true, "color_match_own_empty.png"},
        {Brightness::dark, true, true, "color_match_own_empty_dark_vi.png"},
    };
    for (const auto& c : cases) {
        // The language is set before the panel is built, as each case builds a panel of its own.
        l10n::setVietnamese(c.vietnamese);
        showPanel(photo, c.brightness);
        if (c.own) showOwn();
        // Cards without their preview would make the picture depend on timing. For the empty tab
        // of own references the loop has no rows and is satisfied at once.
        ASSERT_TRUE(waitFor([&] {
            for (int row = 0; row < grid()->model()->rowCount(); ++row)
                if (grid()->preview(row).isNull()) return false;
            return true;
        }));
        EXPECT_TRUE(testsupport::matchesScreenshot(*screen, QStringLiteral("app/ui/panels/screenshots/") + c.reference));
    }
    l10n::setVietnamese(false);
}

}  // namespace
