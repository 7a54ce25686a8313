// The row under a photo's panel: saving its edit as a look through the name prompt, copying
// it to the ticked photos, matching their colours, and the toasts that say what was done.
#include "app/ui/panels/panel_actions.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWidgetAction>
#include <gtest/gtest.h>

#include "app/l10n/tr.h"
#include "app/ui/panels/ask_name.h"
#include "panel_fixture.h"

namespace {

// Drives the actions row with real clicks, keys and menu triggers, then checks what changed in the
// photo library, the saved looks and the toast. The fixture builds the row for one photo, which is
// the source of each copy or match, while the ticked photos are the targets. Tests that use the
// row call showActions first, since photo and actions are null until then. Saving and colour
// matching are waited for by polling, while syncing is checked straight after the click. Trimming
// names and cutting long labels are tested without the row.
class PanelActionsTest : public PanelTest {
protected:
    // The expectations compare labels and toasts with literal English text, so the language is
    // fixed first.
    void SetUp() override { l10n::setVietnamese(false); }

    // The row for c.jpg, edited unless told otherwise, with `ticked` ticked in the filmstrip.
    PanelActions* showActions(std::initializer_list<const char*> ticked, bool edited = true) {
        photo = openThree();
        if (edited) library().setAdjustments(*photo, Adjustments({.exposure = 0.5}), "Adjust");
        for (const char* name : ticked) library().toggleChecked(folder / name);
        // The edit and the ticks are already in the library here, so the row has to read its
        // starting state from there and not wait for a change.
        actions = new PanelActions(*controller, photo);
        showOnScreen({340, 120}, Brightness::light, actions);
        return actions;
    }

    // Looks a control up by object name below the row. The result is null if the name is missing
    // or the type differs, so other kinds, such as the menu, need T spelled out.
    template <typename T = QAbstractButton>
    T* control(const char* name) const {
        return actions->findChild<T*>(name);
    }

    ElidedButton* sync() const { return control<ElidedButton>("sync-effects"); }

    // Presses Save preset and answers the prompt it opens.
    QDialog* openPrompt() {
        QTest::mouseClick(control("save-preset"), Qt::LeftButton);
        // A prompt answered before is hidden until its deletion comes round.
        for (QDialog* prompt : screen->findChildren<QDialog*>("ask-name"))
            if (prompt->isVisible()) return prompt;
        // A fatal assertion can't be used in a function that returns a value, so this records the
        // failure and returns null. Callers assert on the result before using it.
        ADD_FAILURE() << "no name prompt";
        return nullptr;
    }

    void chooseMatchColors() {
        auto* menu = control<QMenu>("more-sync-menu");
        auto* entry = qobject_cast<QWidgetAction*>(menu->actions().at(0));
        // The entry is picked by position, so its data is checked to catch a reordered menu. A
        // failure here leaves only this helper; the calling test runs on.
        ASSERT_EQ(entry->data().toString(), "colors");
        entry->trigger();
    }

    std::vector<QString> userLookNames() const {
        std::vector<QString> names;
        for (const Preset& look : controller->presets().userLooks()) names.push_back(look.name());
        return names;
    }

    PhotoPtr photo;
    PanelActions* actions = nullptr;
};

TEST_F(PanelActionsTest, SavePresetIsOffWhileThePhotoHasNoEdit) {
    showActions({}, false);
    EXPECT_FALSE(control("save-preset")->isEnabled());
    // The row was built before this edit, so the button must change in place. A vignette alone
    // counts as an edit.
    library().setAdjustments(*photo, Adjustments({.vignette = -0.3}), "Adjust");
    EXPECT_TRUE(control("save-preset")->isEnabled()) << "the row follows the library";
}

TEST_F(PanelActionsTest, TheNamedPresetIsSavedWithItsToast) {
    showActions({});
    QDialog* prompt = openPrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->windowTitle(), "Save preset");
    auto* field = prompt->findChild<QLineEdit*>("ask-name-field");
    EXPECT_EQ(field->text(), "My preset");
    EXPECT_EQ(field->accessibleName(), "Name");
    QTest::mouseClick(prompt->findChild<QAbstractButton*>("ask-name-save"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), "Saved “My preset” to Presets › My looks");
    EXPECT_EQ(userLookNames(), std::vector<QString>{"My preset"});
    EXPECT_EQ(controller->presets().userLooks().front().adjustments(), photo->adjustments());
}

TEST_F(PanelActionsTest, ABlankNameOrACancelSavesNothing) {
    showActions({});
    QDialog* prompt = openPrompt();
    ASSERT_NE(prompt, nullptr);
    auto* field = prompt->findChild<QLineEdit*>("ask-name-field");
    field->setText("   ");
    QTest::keyClick(field, Qt::Key_Return);
    // The guarded pointer becomes null when the dialog is destroyed, which the wait below uses as
    // the sign that Cancel has been fully handled.
    QPointer<QDialog> second = openPrompt();
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(second->findChild<QAbstractButton*>("ask-name-cancel"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return second.isNull(); }));
    // Gives a late save or toast its chance to appear before the test concludes that nothing
    // happened.
    QApplication::processEvents();
    EXPECT_TRUE(userLookNames().empty());
    EXPECT_EQ(toast(), "");
}

TEST(AskNameTest, TheNameComesBackWithoutTheSpacesAroundIt) {
    EXPECT_EQ(nameFrom("  Studio A \t"), "Studio A");
    // Only the ends are trimmed; the two spaces inside the name stay.
    EXPECT_EQ(nameFrom("Studio  A"), "Studio  A");
    EXPECT_EQ(nameFrom("   "), std::nullopt);
    EXPECT_EQ(nameFrom(""), std::nullopt);
}

struct SyncCase {
    std::vector<const char*> ticked;
    bool enabled;
    QString label, tooltip, toast;
};

TEST_F(PanelActionsTest, SyncNamesItsTargetsAndCopiesTheEditToThem) {
    // The source photo never counts as a target: ticking only c.jpg leaves the button off, and
    // ticking a, c and b gives "Sync to 2".
    const SyncCase cases[] = {
        {{}, false, "Sync effects", "Tick photos in the filmstrip to copy these edits to them", ""},
        {{"c.jpg"}, false, "Sync effects", "Tick photos in the filmstrip to copy these edits to them", ""},
        {{"a.jpg"}, true, "Sync to 1", "", "Copied edits to 1 photo"},
        {{"a.jpg", "c.jpg", "b.jpg"}, true, "Sync to 2", "", "Copied edits to 2 photos"},
    };
    showActions({});
    const Adjustments edit = photo->adjustments();
    for (const SyncCase& c : cases) {
        const auto which = c.label.toStdString() + " with " + std::to_string(c.ticked.size()) + " ticked";
        // Clears what an earlier case copied, so a sync that does nothing can't pass on old edits.
        for (const PhotoPtr& each : library().photos())
            if (each != photo) library().setAdjustments(*each, Adjustments(), "Reset");
        while (!library().checked().empty()) {
            // The path is copied because toggling takes it out of the list it was read from.
            const std::filesystem::path ticked = library().checked().front();
            library().toggleChecked(ticked);
        }
        for (const char* name : c.ticked) library().toggleChecked(folder / name);

        EXPECT_EQ(sync()->isEnabled(), c.enabled) << which;
        EXPECT_EQ(sync()->fullText(), c.label) << which;
        EXPECT_EQ(sync()->toolTip(), c.tooltip) << which;
        EXPECT_EQ(control("more-sync")->isEnabled(), c.enabled) << which;
        // With the button off there is nothing to click, so the toast of such a case is not
        // compared.
        if (!c.enabled) continue;
        QTest::mouseClick(sync(), Qt::LeftButton);
        EXPECT_EQ(toast(), c.toast) << which;
        for (const char* name : c.ticked) EXPECT_EQ(photoNamed(name)->adjustments(), edit) << which << ": " << name;
    }
}

TEST_F(PanelActionsTest, ALongLabelIsCutToItsButtonAndStillNamesIt) {
    auto* narrow = new ElidedButton;
    auto* wide = new ElidedButton;
    for (ElidedButton* button : {narrow, wide}) {
        StudioTheme::setVariant(button, "filled");
        button->setFullText("Sync to 12");
    }
    // The same label has to be cut at 90 pixels and fit whole at 300. The accessible name keeps
    // the full text either way.
    narrow->setFixedWidth(90);
    wide->setFixedWidth(300);
    showOnScreen({340, 120}, Brightness::light, narrow, wide);
    EXPECT_TRUE(narrow->text().endsWith(QChar(0x2026))) << narrow->text().toStdString();
    EXPECT_EQ(narrow->accessibleName(), "Sync to 12");
    EXPECT_EQ(wide->text(), "Sync to 12");
}

TEST_F(PanelActionsTest, MatchColorsNamesTheSourcePhoto) {
    const std::pair<std::vector<const char*>, QString> cases[] = {
        {{"a.jpg"}, "Matched colors of 1 photo to c.jpg"},
        {{"a.jpg", "b.jpg"}, "Matched colors of 2 photos to c.jpg"},
    };
    showActions({});
    for (const auto& [ticked, expected] : cases) {
        // Ticks carry over between cases. a.jpg is still ticked in the second one, and toggling it
        // again would untick it, so only b.jpg is added and the count goes from 1 to 2.
        for (const char* name : ticked)
            if (!std::count(library().checked().begin(), library().checked().end(), folder / name))
                library().toggleChecked(folder / name);
        chooseMatchColors();
        // Waits for the exact text, since the toast of the previous case may still be showing.
        ASSERT_TRUE(eventually([&] { return toast() == expected; })) << toast().toStdString();
        for (const char* name : ticked) EXPECT_TRUE(photoNamed(name)->adjustments().hasColorMatch()) << name;
    }
}

TEST_F(PanelActionsTest, AMatchThatFailsChangesNothingAndSaysNothing) {
    showActions({"a.jpg"});
    // With the source file gone from disk, the match has no picture to take colours from.
    std::filesystem::remove(photo->path());
    chooseMatchColors();
    // The failure comes back from a worker; the worker's queue is empty once it has.
    ASSERT_TRUE(eventually([] {
        const auto pending = EngineWorkerPool::current()->pending();
        return std::all_of(pending.begin(), pending.end(), [](int count) { return count == 0; });
    }));
    // An empty queue only means the worker is done; its answer may still be waiting in this
    // thread's event loop.
    QApplication::processEvents();
    EXPECT_EQ(toast(), "");
    EXPECT_FALSE(photoNamed("a.jpg")->adjustments().hasColorMatch());
}

TEST_F(PanelActionsTest, AMatchEndingAfterThePanelClosedShowsNoToast) {
    showActions({"a.jpg"});
    chooseMatchColors();
    // Hidden before the test next runs the event loop, so the match ends with the row out of
    // sight. The colours must still reach a.jpg.
    actions->hide();
    ASSERT_TRUE(eventually([&] { return photoNamed("a.jpg")->adjustments().hasColorMatch(); }));
    QApplication::processEvents();
    EXPECT_EQ(toast(), "");
}

TEST_F(PanelActionsTest, EveryControlIsReachedByTabAndNamed) {
    // Tab skips disabled buttons, so the photo needs its edit and a ticked target for the sync
    // controls to be reachable.
    showActions({"a.jpg"});
    // Qt reports a focus widget only while one of the application's windows is active.
    screen->activateWindow();
    control("save-preset")->setFocus(Qt::TabFocusReason);
    QStringList names;
    for (int step = 0; step < 3; ++step) {
        auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr);
        // Falls back to the visible text for a button that has no accessible name set.
        names << (focused->accessibleName().isEmpty() ? focused->text() : focused->accessibleName());
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    EXPECT_EQ(names, QStringList({"Save preset", "Sync to 1", "More sync options"}));
}

}  // namespace
