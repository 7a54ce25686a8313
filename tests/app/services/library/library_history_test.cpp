/*
 * Pins down the undo history that Library keeps for a photo: where it starts, which changes merge,
 * how long it grows and what undo, redo and restore bring back. Changes go through the library,
 * then the tests read back labels, recipe and index. A test that wants Original to stand directly
 * before its first change must call historyOf or labels first. Merging depends on the clock, which
 * the tests advance by hand.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/l10n/tr.h"
#include "app/services/looks/built_in_looks.h"
#include "library_fixture.h"

using namespace std::chrono_literals;

namespace {

class LibraryHistory : public LibraryFixture {
protected:
    void SetUp() override {
        makeImage(folder, "a.jpg");
        open(folder);
    }

    Photo& a() { return *photo("a.jpg"); }

    std::vector<QString> labels() {
        std::vector<QString> result;
        for (const HistoryEntry& entry : library.historyOf(a())) result.push_back(entry.label());
        return result;
    }

    static Adjustments exposure(double value) { return Adjustments({.exposure = value}); }
};

TEST_F(LibraryHistory, AShownPhotoChangedOnceUndoesToOriginal) {
    EXPECT_EQ(labels(), (std::vector<QString>{"Gốc"}));
    EXPECT_FALSE(library.canUndo(a()));
    library.setAdjustments(a(), exposure(0.3), "Exposure");
    EXPECT_EQ(labels(), (std::vector<QString>{l10n::tr("Original"), "Exposure"}));
    library.undo(a());
    EXPECT_TRUE(a().adjustments().isIdentity());
    EXPECT_FALSE(library.canUndo(a()));
    EXPECT_TRUE(library.canRedo(a()));
    library.redo(a());
    EXPECT_EQ(a().adjustments(), exposure(0.3));
    EXPECT_FALSE(library.canRedo(a()));
}

TEST_F(LibraryHistory, AStoredEditOpensAsLastSavedAndOriginalKeepsOnlyPartOfItsGeometry) {
    // Sets geometry of both kinds: crop, faces, rotation and angle are gone after the undo to
    // Original, while frame, flipH, liquify, perspectiveV and lensDistortion stay.
    const Adjustments stored({.exposure = 0.4,
                              .crop = CropRatio::r4x5,
                              .frame = {0.1, 0.2, 0.5, 0.6},
                              .faces = {0.3, 0.3},
                              .rotation = 1,
                              .flipH = true,
                              .angle = 3.0,
                              .liquify = true,
                              .perspectiveV = 0.2,
                              .lensDistortion = -0.1});
    library.setAdjustments(a(), stored, "Setup");
    passSaveDelay();
    // A second library shares no memory with the first, so what it shows comes from the record
    // that passSaveDelay has put on disk.
    Library reopened(time.makeScheduler(), time);
    testsupport::waitForTask(reopened.openFolder((folder)));
    Photo& photo = *reopened.photos().front();

    const auto& history = reopened.historyOf(photo);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1].label(), "Lần lưu gần nhất");
    EXPECT_EQ(history[1].adjustments(), stored);
    EXPECT_EQ(reopened.historyIndexOf(photo), 1);
    reopened.undo(photo);
    EXPECT_EQ(photo.adjustments(), Adjustments({.frame = {0.1, 0.2, 0.5, 0.6},
                                                .flipH = true,
                                                .liquify = true,
                                                .perspectiveV = 0.2,
                                                .lensDistortion = -0.1}));
}

TEST_F(LibraryHistory, QuickRepeatsOfOneChangeFoldIntoOneStep) {
    struct Step {
        std::chrono::milliseconds at;
        QString label;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<QString> expected;
    };
    // A change folds into the last step if it has the same label and comes less than 1500 ms after
    // that step's latest change. The drag spans 2000 ms yet stays one step, because each gap is
    // 1000 ms; the change at 4000 ms follows a gap of 2000 ms and starts a new one. Exposure after
    // Contrast stays separate, since only the last step counts.
    const Case cases[] = {
        {"a drag", {{0ms, "Exposure"}, {1000ms, "Exposure"}, {2000ms, "Exposure"}}, {"Exposure"}},
        {"a pause after the drag",
         {{0ms, "Exposure"}, {1000ms, "Exposure"}, {2000ms, "Exposure"}, {4000ms, "Exposure"}},
         {"Exposure", "Exposure"}},
        {"the window is less than 1.5 s", {{0ms, "Exposure"}, {1500ms, "Exposure"}}, {"Exposure", "Exposure"}},
        {"another change", {{0ms, "Exposure"}, {100ms, "Contrast"}, {200ms, "Exposure"}},
         {"Exposure", "Contrast", "Exposure"}},
        {"never into Original", {{0ms, l10n::tr("Original")}}, {l10n::tr("Original")}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case on a photo of its own: a history outlives re-adding its path.
        Photo& fresh = *library.add((makeImage(folder, "case" + std::to_string(++n) + ".jpg")));
        library.historyOf(fresh);
        const auto start = time.now();
        double value = 0.1;
        for (const Step& step : c.steps) {
            // Steps give offsets from the start of their case, so the clock moves by the
            // remainder: for 2000 ms with 1000 ms already gone, by 1000 ms.
            time.advance(step.at - std::chrono::milliseconds(start.msecsTo(time.now())));
            // The value grows with each step, so the check on the last entry can tell that a fold
            // kept the newest recipe.
            library.setAdjustments(fresh, exposure(value += 0.1), step.label);
        }
        std::vector<QString> expected{l10n::tr("Original")};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        std::vector<QString> made;
        for (const HistoryEntry& entry : library.historyOf(fresh)) made.push_back(entry.label());
        EXPECT_EQ(made, expected);
        EXPECT_EQ(library.historyOf(fresh).back().adjustments(), fresh.adjustments());
        // A folded step takes the time of its latest change, which is what lets a long drag go on
        // folding.
        EXPECT_EQ(library.historyOf(fresh).back().time(), time.now());
    }
}

TEST_F(LibraryHistory, ANewStepAfterUndoDropsTheRedoStepsAndMayMergeWithTheStepUndoneTo) {
    library.historyOf(a());
    library.setAdjustments(a(), exposure(0.1), "Exposure");
    time.advance(1000ms);
    library.setAdjustments(a(), Adjustments({.exposure = 0.1, .contrast = 0.2}), "Contrast");
    time.advance(200ms);
    library.undo(a());
    time.advance(200ms);
    // This comes 1400 ms after the Exposure step and has its label, so it replaces that step's 0.1
    // by 0.5 instead of adding a step. Contrast can no longer be redone.
    library.setAdjustments(a(), exposure(0.5), "Exposure");
    EXPECT_EQ(labels(), (std::vector<QString>{l10n::tr("Original"), "Exposure"}));
    EXPECT_EQ(library.historyOf(a()).back().adjustments(), exposure(0.5));
    EXPECT_FALSE(library.canRedo(a()));
}

TEST_F(LibraryHistory, KeepsOriginalAndTheLatest99Steps) {
    library.historyOf(a());
    // Each label differs, so nothing folds although the clock stands still. Of 151 entries 100
    // remain: Original and steps 52 to 150, which are 99.
    for (int step = 1; step <= 150; ++step)
        library.setAdjustments(a(), exposure(step / 100.0), QString("Step %1").arg(step));
    const auto& history = library.historyOf(a());
    ASSERT_EQ(history.size(), 100u);
    EXPECT_EQ(history[0].label(), l10n::tr("Original"));
    EXPECT_EQ(history[1].label(), "Step 52");
    EXPECT_EQ(history[99].label(), "Step 150");
    int undone = 0;
    while (library.canUndo(a())) {
        library.undo(a());
        ++undone;
    }
    EXPECT_EQ(undone, 99);
    EXPECT_TRUE(a().adjustments().isIdentity());
}

TEST_F(LibraryHistory, UndoAcrossALookRestoresTheRecipeButNotTheLook) {
    library.historyOf(a());
    library.setAdjustments(a(), exposure(0.3), "Exposure");
    const Preset& look = builtInLooks().front();
    library.applyLook(a(), &look, 0.8);
    const Adjustments withLook = a().adjustments();
    EXPECT_EQ(labels().back(), l10n::tr("Look: {name}", {{"name", look.name()}}));
    // Undo takes back only the recipe the look brought; the look's id and its intensity of 0.8
    // stay on the photo.
    library.undo(a());
    EXPECT_EQ(a().adjustments(), exposure(0.3));
    EXPECT_EQ(a().lookId(), look.id());
    EXPECT_EQ(a().intensity(), 0.8);
    library.redo(a());
    EXPECT_EQ(a().adjustments(), withLook);
    library.applyLook(a(), nullptr, 1.0);
    EXPECT_EQ(labels().back(), "Màu gốc");
}

TEST_F(LibraryHistory, RestoringAnEntrySavesAndNotifiesEvenWhenItIsCurrent) {
    library.historyOf(a());
    library.setAdjustments(a(), exposure(0.3), "Exposure");
    library.setAdjustments(a(), Adjustments({.exposure = 0.3, .contrast = 0.1}), "Contrast");
    passSaveDelay();
    library.restore(a(), 0);
    EXPECT_TRUE(a().adjustments().isIdentity());
    EXPECT_EQ(library.historyIndexOf(a()), 0);
    // Restoring moves the index only: the two later entries stay in the history.
    EXPECT_EQ(library.historyOf(a()).size(), 3u);
    passSaveDelay();
    EXPECT_EQ(testsupport::readBytes(recordOf(folder)), "{}");

    int notified = 0;
    QObject::connect(&library, &Library::changed, [&] { ++notified; });
    // A new save would write the same {} again, so the file is removed first and only a fresh
    // write can bring it back.
    std::filesystem::remove(recordOf(folder));
    library.restore(a(), 0);
    EXPECT_EQ(notified, 1);
    passSaveDelay();
    EXPECT_TRUE(std::filesystem::exists(recordOf(folder)));
}

TEST_F(LibraryHistory, APhotoChangedBeforeItWasShownStartsFromTheChangedRecipe) {
    library.setAdjustments(a(), exposure(0.3), "Exposure");
    // No history existed when the change came, so Last saved already holds exposure 0.3 and
    // undoing the Exposure step leaves the recipe as it is.
    EXPECT_EQ(labels(), (std::vector<QString>{l10n::tr("Original"), l10n::tr("Last saved"), "Exposure"}));
    library.undo(a());
    EXPECT_EQ(a().adjustments(), exposure(0.3));
}

}  // namespace
