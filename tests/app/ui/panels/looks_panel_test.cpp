// The Looks panel over the real controller, library, look store and worker pool, on JPEGs the
// test writes: the cards' previews, marks, badge and deletion, the category chips, and the
// look controls with the import and export of real looks files and Lightroom presets.
#include "app/ui/panels/looks_panel.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyleHints>
#include <QSlider>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <qcoro/qcorosignal.h>
#include <QToolButton>
#include <fstream>
#include <gtest/gtest.h>
#include <future>
#include <map>

#include "app/l10n/tr.h"
#include "app/services/looks/preset_store.h"
#include "app/ui/file_choosers.h"
#include "app/ui/panels/look_controls.h"
#include "app/ui/panels/look_grid.h"
#include "app/ui/panels/look_previews.h"
#include "app/ui/panels/studio_rail.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/themed_label.h"
#include "panel_fixture.h"
#include "screenshot.h"

namespace {

namespace fs = std::filesystem;

// Exercises a panel of looks from input to result: clicks, keys and hovers go to its widgets, and
// the outcome is read from the grid, the controls, the photo, the look store and the toast. The
// fixture keeps the shown panel in `panel`, which its lookups go through, so showPanel has to come
// before them. After a change to the store or the library, tests run processEvents before they
// read the grid, and they use waitFor for previews, imports and exports. waitFor returns false
// after 30 seconds, so a stuck task fails its test and does not hang the run. `renders` lists the
// recipes requested, which shows whether a preview was made again.
template <typename Done>
bool waitFor(Done done) {
    return QTest::qWaitFor(done, 30000);
}

// Several tests call showPanel more than once, which replaces `panel`. The helpers search the
// current panel at each call for that reason, and a widget pointer kept from an earlier panel must
// not be used after a new one is shown.
class LooksPanelTest : public PanelTest {
public:
    // The language is global state. Resetting it here covers a test that leaves early through a
    // failed assertion while Vietnamese is on.
    ~LooksPanelTest() override { l10n::setVietnamese(false); }

    // The height decides how many cards are on screen at once, so tests that need the whole list
    // visible, or need it to scroll, pass their own size. The callback moves the photo out and
    // therefore suits a single call.
    void showPanel(PhotoPtr photo, Brightness brightness = Brightness::light, QSize size = {340, 900}) {
        showFilling(size, brightness, [&](QWidget* parent) {
            return panel = new LooksPanel(*controller, std::move(photo), parent, renderer());
        });
    }

    // Records each recipe rendered, then lets the engine make it.
    ThumbnailCache::Renderer renderer() {
        return recordingRenderer([this](const std::string&, const Adjustments& recipe, int size) {
            renders.push_back(recipe);
            EXPECT_EQ(size, 360);
        });
    }

    PresetStore& presets() { return controller->presets(); }
    Library& lib() { return controller->library(); }
    LookGrid* grid() const { return panel->findChild<LookGrid*>("look-grid"); }
    LookControls* controls() const { return panel->findChild<LookControls*>("look-controls"); }
    int cards() const { return grid()->model()->rowCount(); }
    // A chip that exists but is hidden counts as absent, so null means that the user cannot see
    // one with this text.
    QToolButton* chip(const QString& text) const {
        for (QToolButton* button : panel->findChildren<QToolButton*>())
            if (button->text() == text && button->isVisible()) return button;
        return nullptr;
    }
    std::vector<QString> checkedChips() const {
        std::vector<QString> checked;
        for (QToolButton* button : panel->findChildren<QToolButton*>())
            if (button->isCheckable() && button->isChecked() && button->isVisible()) checked.push_back(button->text());
        return checked;
    }
    // Starts at 1 because row 0 is Original, whose look() is null and would be dereferenced here.
    // Returns -1 when no card has the look.
    int rowOf(const QString& id) const {
        for (int row = 1; row < cards(); ++row)
            if (grid()->look(row)->id() == id) return row;
        return -1;
    }
    std::vector<int> markedRows() const {
        std::vector<int> rows;
        for (int row = 0; row < cards(); ++row)
            if (grid()->isMarked(row)) rows.push_back(row);
        return rows;
    }
    // The point is in viewport coordinates and changes with the scroll position, so it must be
    // taken after scrolling.
    QPoint centreOf(int row) const { return grid()->visualRect(grid()->model()->index(row, 0)).center(); }
    void clickCard(int row) {
        // Scrolling first brings the card into the viewport; centreOf below is then evaluated at
        // the new position, and the click lands on the card.
        grid()->scrollTo(grid()->model()->index(row, 0));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, centreOf(row));
    }
    void hover(int row) {
        grid()->scrollTo(grid()->model()->index(row, 0));
        QTest::mouseMove(grid()->viewport(), centreOf(row));
    }
    // A card that is cut off at an edge counts as visible, since intersecting the viewport is
    // enough.
    std::vector<int> visibleRows() const {
        std::vector<int> rows;
        const QRect shown = grid()->viewport()->rect();
        for (int row = 0; row < cards(); ++row)
            if (grid()->visualRect(grid()->model()->index(row, 0)).intersects(shown)) rows.push_back(row);
        return rows;
    }
    // Every card on screen shows its preview, faded in, and no border is moving.
    bool visibleCardsPainted() {
        for (int row : visibleRows())
            if (grid()->preview(row).isNull() || grid()->previewOpacity(row) < 1) return false;
        return !grid()->isAnimating();
    }
    std::vector<Preset> looksOf(PresetCategory category) {
        std::vector<Preset> looks;
        for (const Preset& look : presets().all())
            if (look.category() == category) looks.push_back(look);
        return looks;
    }
    // Own looks come first in the store's list, so the index counts from the end of them. The
    // reference points into `kept`, which the next call overwrites, so a caller that needs two
    // looks has to copy the first. An index past the end throws from at().
    const Preset& builtIn(std::size_t index) {
        kept = presets().all();
        return kept.at(presets().userLooks().size() + index);
    }

    QString title() const { return controls()->findChild<ThemedLabel*>("look-title")->accessibleName(); }
    // A hidden label gives an empty string, which lets a test compare one value for both the
    // hidden and the shown state.
    QString percent() const {
        auto* label = controls()->findChild<ThemedLabel*>("look-percent");
        return label->isVisible() ? label->text() : QString();
    }
    QSlider* strength() const { return controls()->findChild<QSlider*>("look-strength"); }
    QCheckBox* autoSwitch() const { return controls()->findChild<QCheckBox*>("look-auto-switch"); }
    QString autoLine() const { return controls()->findChild<ThemedLabel*>("look-auto-line")->text(); }
    QPushButton* button(const char* name) const { return controls()->findChild<QPushButton*>(name); }
    QPushButton* useButton() const { return button("look-use-for-new-shots"); }

    // A looks file of `count` looks, written by exporting that many own looks.
    fs::path looksFile(int count, const char* name = "looks.json") {
        for (int i = 0; i < count; ++i)
            presets().create(QStringLiteral("Export %1").arg(i), Adjustments({.exposure = 0.1 * (i + 1)}));
        const fs::path file = folder / name;
        // The export is a task, and the looks must stay in the store until it has ended; the
        // removal below comes after for that reason.
        testsupport::waitForTask(presets().exportMine(QString::fromStdString(file.string())));
        // This clears the store of own looks, including those a test made before the call. Create
        // the looks a test wants to keep after calling this.
        for (const Preset& look : presets().userLooks()) presets().remove(look.id());
        return file;
    }
    static fs::path lightroomFixture(const char* name) { return fs::path(LIGHTROOM_PRESETS_DIR) / name; }

    LooksPanel* panel = nullptr;
    // Grows by one recipe per preview requested, in request order, over the panels a test shows;
    // nothing in the fixture clears it.
    std::vector<Adjustments> renders;
    std::vector<Preset> kept;
};

TEST_F(LooksPanelTest, WithoutAPhotoTheChipsAndTheMessageShowAndNoControls) {
    l10n::setVietnamese(false);
    openThree();
    showPanel(nullptr);
    EXPECT_NE(chip("All"), nullptr);
    EXPECT_EQ(checkedChips(), std::vector<QString>{"All"});
    auto* message = panel->findChild<ThemedLabel*>("looks-no-photo");
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), "Select a photo to preview looks on it.");
    EXPECT_FALSE(grid()->isVisible());
    EXPECT_FALSE(controls()->isVisible());

    // The same panel gets the photo, so the message and the grid have to swap without a rebuild.
    panel->setPhoto(library().selected());
    EXPECT_FALSE(message->isVisible());
    EXPECT_TRUE(grid()->isVisible());
    EXPECT_TRUE(controls()->isVisible());
}

TEST_F(LooksPanelTest, ACardsKeyNamesItsLookCropRotationAndPixelVersion) {
    const PhotoPtr photo = openThree();
    const Preset look("film-1", "Film", PresetCategory::film, Adjustments({.exposure = 0.5}));
    EXPECT_EQ(lookPreviewKey(*photo, nullptr), "none|original|0|r0");
    // The exposure of 1 leaves no trace in the keys expected below, while the crop and the
    // rotation appear in them. An edit of tone alone therefore keeps a card's key, and a change of
    // framing gives it a new one.
    library().setAdjustments(*photo, Adjustments({.exposure = 1, .crop = CropRatio::r1x1, .rotation = 90}), "Test");
    EXPECT_EQ(lookPreviewKey(*photo, &look), "film-1|r1x1|90|r0");
    EXPECT_EQ(lookPreviewKey(*photo, nullptr), "none|r1x1|90|r0");
}

TEST_F(LooksPanelTest, CardsRenderTheLookInsideThePhotosFramingOnceEach) {
    const PhotoPtr photo = openThree();
    const std::vector<double> frame = {0.1, 0.1, 0.8, 0.8};
    library().setAdjustments(
        *photo, Adjustments({.exposure = 1, .crop = CropRatio::r1x1, .frame = frame, .rotation = 90, .flipH = true}),
        "Test");
    // The panel is tall enough to have the whole list on screen, which the comparison of render
    // count and card count depends on.
    showPanel(photo, Brightness::light, {340, 2400});
    ASSERT_TRUE(waitFor([&] { return visibleCardsPainted(); }));
    ASSERT_EQ(int(renders.size()), cards()) << "every card is on screen";
    EXPECT_EQ(renders[0], photo->adjustments().geometryOnly()) << "Original keeps only the geometry";
    const Preset& first = *grid()->look(1);
    const AdjustmentFields& card = renders[1].fields();
    // Crop, frame and rotation are set to neutral values on the card's recipe, so what remains has
    // to be the look's own. The photo's exposure of 1 must not have leaked into it. The framing
    // taken from the photo is then compared field by field.
    EXPECT_EQ(renders[1].copyWith({.crop = CropRatio::original, .frame = std::vector<double>{}, .rotation = 0}),
              first.adjustments().copyWith({.frame = std::vector<double>{}}));
    EXPECT_EQ(card.crop, CropRatio::r1x1);
    EXPECT_EQ(card.frame, frame);
    EXPECT_EQ(card.rotation, 90);

    // Scrolling, a change of the library and one of the store ask for nothing again.
    grid()->scrollToBottom();
    grid()->scrollToTop();
    library().toggleMark(*photo);
    presets().setAuto(true, 1.0, first.id());
    QApplication::processEvents();
    EXPECT_TRUE(visibleCardsPainted());
    // The count is still one render per card, so none of the steps above threw a preview away.
    EXPECT_EQ(int(renders.size()), cards());
}

TEST_F(LooksPanelTest, ARenderOfThePreviousPhotoEndingLateIsNotShownForTheNextOne) {
    openThree();
    const PhotoPtr landscape = photoNamed("a.jpg");
    const PhotoPtr portrait = photoNamed("b.jpg");
    std::map<std::string, QTimer> gates;
    // An open gate lets every render waiting on it go, then every later one.
    for (const PhotoPtr& photo : {landscape, portrait}) gates[photo->path().string()].setInterval(1);
    int landscapeDone = 0;
    // The screen is put together by hand here because showPanel installs the recording renderer,
    // and this test needs one that waits.
    screen = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(screen.get());
    panel = new LooksPanel(*controller, landscape, screen.get(),
                           [&](std::string path, Adjustments recipe, int size) -> QCoro::Task<ThumbnailCache::Jpeg> {
                               // The render is suspended here until its photo's timer fires. The
                               // path and the recipe are taken by value, so they live in the
                               // coroutine and outlast the call that started it.
                               co_await qCoro(&gates[path], &QTimer::timeout);
                               // Must be read before the next statement moves the path away.
                               const bool isLandscape = path == landscape->path().string();
                               auto rendering =
                                   ThumbnailCache::engineRenderer()(std::move(path), std::move(recipe), size);
                               ThumbnailCache::Jpeg jpeg = co_await rendering;
                               if (isLandscape) ++landscapeDone;
                               co_return jpeg;
                           });
    column->addWidget(panel);
    screen->resize(340, 900);
    screen->show();
    // Lets the panel ask for the landscape previews before the photo changes; without those
    // requests nothing could end late.
    QApplication::processEvents();
    panel->setPhoto(portrait);
    QApplication::processEvents();

    // Every card asked for the landscape photo ends after the switch to the portrait one.
    const int asked = int(visibleRows().size());
    gates[landscape->path().string()].start();
    ASSERT_TRUE(waitFor([&] { return landscapeDone == asked; }));
    QApplication::processEvents();
    // The late renders have ended by now, but the portrait gate is still shut, so a picture in a
    // card could have come from the landscape photo alone.
    for (int row : visibleRows()) EXPECT_TRUE(grid()->preview(row).isNull()) << row;

    gates[portrait->path().string()].start();
    ASSERT_TRUE(waitFor([&] { return visibleCardsPainted(); }));
    // Taller than wide identifies the portrait photo's own preview.
    for (int row : visibleRows()) EXPECT_GT(grid()->preview(row).height(), grid()->preview(row).width()) << row;
}

TEST_F(LooksPanelTest, TheFilmChipShowsOriginalAndTheFilmLooksOnly) {
    const PhotoPtr photo = openThree();
    showPanel(photo);
    chip(label(PresetCategory::film))->click();
    QApplication::processEvents();
    const std::vector<Preset> film = looksOf(PresetCategory::film);
    ASSERT_FALSE(film.empty());
    ASSERT_EQ(cards(), int(film.size()) + 1);
    EXPECT_EQ(grid()->look(0), nullptr);
    EXPECT_EQ(grid()->cardName(0), l10n::tr("Original"));
    // Compared by position, so the filter also has to keep the store's order.
    for (std::size_t i = 0; i < film.size(); ++i) EXPECT_EQ(grid()->look(int(i) + 1)->id(), film[i].id());
    EXPECT_EQ(checkedChips(), std::vector<QString>{label(PresetCategory::film)});
}

TEST_F(LooksPanelTest, DeletingTheLastOwnLookUnderItsFilterLeavesOriginalAndNoChip) {
    const PhotoPtr photo = openThree();
    const Preset own = presets().create("Mine", Adjustments({.contrast = 0.3}));
    showPanel(photo);
    chip(label(PresetCategory::mine))->click();
    QApplication::processEvents();
    ASSERT_EQ(cards(), 2);

    presets().remove(own.id());
    QApplication::processEvents();
    // The filter outlives its chip: no own looks are left, so the chip is gone, no other chip is
    // checked and Original stands alone until All is clicked.
    EXPECT_EQ(chip(label(PresetCategory::mine)), nullptr);
    EXPECT_TRUE(checkedChips().empty());
    EXPECT_EQ(cards(), 1);
    chip(l10n::tr("All"))->click();
    QApplication::processEvents();
    EXPECT_EQ(cards(), int(presets().all().size()) + 1);
}

TEST_F(LooksPanelTest, TheStrengthGoesFromLookToLookAndOriginalIsFull) {
    const PhotoPtr photo = openThree();
    showPanel(photo);
    EXPECT_EQ(markedRows(), std::vector<int>{0}) << "no look: Original";
    // Copied because the second builtIn call replaces the list that the first result refers to.
    const Preset a = builtIn(0);
    const Preset b = builtIn(1);
    library().applyLook(*photo, &a, 0.4);
    // The click carries the photo's present strength over, so the new look comes in at 0.4 and not
    // at full strength.
    clickCard(rowOf(b.id()));
    EXPECT_EQ(photo->lookId(), b.id());
    EXPECT_DOUBLE_EQ(photo->intensity(), 0.4);
    EXPECT_EQ(markedRows(), std::vector<int>{rowOf(b.id())});
    EXPECT_TRUE(grid()->selectionModel()->isSelected(grid()->model()->index(rowOf(b.id()), 0))) << "told as selected";

    // Original goes back to full strength, so the 0.4 set before does not stay behind on a photo
    // without a look.
    clickCard(0);
    EXPECT_EQ(photo->lookId(), std::nullopt);
    EXPECT_DOUBLE_EQ(photo->intensity(), 1.0);
    // Adjustments equal to their own geometry part have no tone edits left.
    EXPECT_EQ(photo->adjustments(), photo->adjustments().geometryOnly());
    EXPECT_EQ(markedRows(), std::vector<int>{0});
}

TEST_F(LooksPanelTest, DeletingThePhotosLookKeepsItsEditsAndMarksNoCard) {
    const PhotoPtr photo = openThree();
    const Preset own = presets().create("Mine", Adjustments({.contrast = 0.3}));
    library().applyLook(*photo, &own, 0.7);
    // A copy taken before the deletion, to compare with what the photo holds afterwards.
    const Adjustments edits = photo->adjustments();
    showPanel(photo);
    presets().remove(own.id());
    QApplication::processEvents();
    EXPECT_EQ(photo->adjustments(), edits);
    // A photo whose look was deleted differs from one that had none: Original would be marked for
    // the latter, but this one still has edits, so no card fits it although the title says there
    // is no look.
    EXPECT_TRUE(markedRows().empty()) << "not even Original";
    EXPECT_EQ(title(), l10n::tr("No look"));
}

TEST_F(LooksPanelTest, DeletingTheLookForNewShotsTurnsItOffAndTakesTheBadge) {
    const PhotoPtr photo = openThree();
    const Preset own = presets().create("Mine", Adjustments({.contrast = 0.3}));
    presets().setAuto(true, 0.5, own.id());
    showPanel(photo);
    ASSERT_TRUE(grid()->showsAutoBadge(rowOf(own.id())));
    for (int row = 0; row < cards(); ++row)
        if (row != rowOf(own.id())) {
            EXPECT_FALSE(grid()->showsAutoBadge(row)) << row;
        }

    presets().remove(own.id());
    QApplication::processEvents();
    // The store itself turns the setting off, so the badge does not vanish from the grid alone.
    EXPECT_FALSE(presets().autoEnabled());
    for (int row = 0; row < cards(); ++row) EXPECT_FALSE(grid()->showsAutoBadge(row)) << row;
}

TEST_F(LooksPanelTest, OnlyOwnLooksAreDeletedByHoverLongPressOrTheDeleteKey) {
    const PhotoPtr photo = openThree();
    // Taken from the platform's style hints, so the simulated press lasts as long as the running
    // system requires.
    const int interval = QApplication::styleHints()->mousePressAndHoldInterval();
    const struct {
        const char* way;
        // The lambdas receive the fixture as a parameter. A failed ASSERT inside one returns from
        // that lambda alone, and the expectations after it in the loop still run.
        std::function<void(LooksPanelTest&, int row)> remove;
    } cases[] = {
        {"hover",
         [](LooksPanelTest& t, int row) {
             t.hover(row);
             ASSERT_TRUE(t.grid()->deleteButton()->isVisible());
             QTest::mouseClick(t.grid()->deleteButton(), Qt::LeftButton);
         }},
        {"long press",
         [interval](LooksPanelTest& t, int row) {
             // Away from the card first: the long press alone shows the button.
             QTest::mouseMove(t.grid()->viewport(), QPoint(1, t.grid()->viewport()->height() - 1));
             t.grid()->scrollTo(t.grid()->model()->index(row, 0));
             QTest::mousePress(t.grid()->viewport(), Qt::LeftButton, {}, t.centreOf(row));
             // The button is held until the press is recognised, which shows as the card becoming
             // hovered, before the release is sent.
             ASSERT_TRUE(waitFor([&] { return t.grid()->isHovered(row); }));
             // The last argument makes QTest wait one more interval before releasing, so the
             // release cannot pass for the end of a short click.
             QTest::mouseRelease(t.grid()->viewport(), Qt::LeftButton, {}, t.centreOf(row), interval);
             EXPECT_FALSE(t.lib().selected()->lookId()) << "a long press applies nothing";
             ASSERT_TRUE(t.grid()->deleteButton()->isVisible());
             t.grid()->deleteButton()->click();
         }},
        {"Delete key",
         [](LooksPanelTest& t, int row) {
             t.grid()->setFocus();
             // Making a card current chooses the target of the Delete key and does not click it.
             t.grid()->setCurrentIndex(t.grid()->model()->index(row, 0));
             QTest::keyClick(t.grid(), Qt::Key_Delete);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        const Preset own = presets().create("Mine", Adjustments({.contrast = 0.3}));
        showPanel(photo);
        // Row 0 is Original and the own looks follow, so with one own look the first built-in card
        // is in row 2.
        const int builtInRow = int(presets().userLooks().size()) + 1;
        hover(builtInRow);
        EXPECT_TRUE(grid()->isHovered(builtInRow));
        EXPECT_FALSE(grid()->deleteButton()->isVisible()) << "built-in looks stay";
        grid()->setCurrentIndex(grid()->model()->index(builtInRow, 0));
        QTest::keyClick(grid(), Qt::Key_Delete);
        const std::size_t all = presets().all().size();
        QApplication::processEvents();
        EXPECT_EQ(presets().all().size(), all);

        c.remove(*this, rowOf(own.id()));
        // Waiting for an empty list covers a removal that finishes later, and it also gives the
        // next way of deleting a clean start with a look of its own.
        EXPECT_TRUE(waitFor([&] { return presets().userLooks().empty(); }));
        EXPECT_EQ(rowOf(own.id()), -1);
    }
}

TEST_F(LooksPanelTest, AnUpdateKeepsTheScrollAndTheHoveredCard) {
    const PhotoPtr photo = openThree();
    const Preset own = presets().create("Mine", Adjustments({.contrast = 0.3}));
    // A lower panel than the default, so the list is longer than the viewport and the last card
    // can be reached by scrolling alone.
    showPanel(photo, Brightness::light, {340, 700});
    const int last = cards() - 1;
    hover(last);
    const int scrolled = grid()->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    presets().create("Another", Adjustments({.contrast = 0.1}));
    QApplication::processEvents();
    EXPECT_EQ(grid()->verticalScrollBar()->value(), scrolled);
    // The new own look is inserted ahead of the built-in ones, which moves the hovered card one
    // row down. The row is computed again because `last` now names its neighbour.
    EXPECT_TRUE(grid()->isHovered(cards() - 1));
    // Applying a look moves the mark but not the rows, so neither the scroll nor the hover may
    // change.
    library().applyLook(*photo, &own, 1);
    QApplication::processEvents();
    EXPECT_EQ(grid()->verticalScrollBar()->value(), scrolled);
    EXPECT_TRUE(grid()->isHovered(cards() - 1));
}

// ---- The look controls ----

TEST_F(LooksPanelTest, TheTitleStrengthAndUseButtonFollowThePhoto) {
    l10n::setVietnamese(false);
    const PhotoPtr photo = openThree();
    const Preset own = presets().create("Warm", Adjustments({.temperature = 0.4}));
    const struct {
        const char* state;
        std::function<void(LooksPanelTest&)> make;
        QString title;
        QString percent;
        bool slider;
        bool use;
    } cases[] = {
        {"no look", [](LooksPanelTest&) {}, "No look", "", false, false},
        {"a look at 40 %",
         [&own](LooksPanelTest& t) { t.lib().applyLook(*t.lib().selected(), &own, 0.4); }, "Warm", "40%",
         true, true},
        {"edited after the look",
         [&own](LooksPanelTest& t) {
             Photo& photo = *t.lib().selected();
             t.lib().applyLook(photo, &own, 0.4);
             // The look sets temperature alone, so this exposure is an edit on top of it, which
             // the title has to mention while the strength stays at 40%.
             t.lib().setAdjustments(photo, photo.adjustments().copyWith({.exposure = 0.2}), "Exposure");
         },
         "Warm · edited", "40%", true, true},
        {"the look for new shots at its strength",
         [&own](LooksPanelTest& t) {
             t.lib().applyLook(*t.lib().selected(), &own, 0.4);
             // Same look and same strength as the photo's, so there is nothing left to offer and
             // the button is hidden.
             t.presets().setAuto(true, 0.4, own.id());
         },
         "Warm", "40%", true, false},
        {"its look deleted",
         [&own](LooksPanelTest& t) {
             t.lib().applyLook(*t.lib().selected(), &own, 0.4);
             // Last in the table because the other cases need the look in the store. `own` is a
             // local copy and stays valid after the removal.
             t.presets().remove(own.id());
         },
         "No look", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // The photo and the store live on between cases, so the look and the setting for new shots
        // are cleared before the next state is made.
        library().applyLook(*photo, nullptr, 1);
        presets().setAuto(false, 1.0, std::nullopt);
        c.make(*this);
        showPanel(photo);
        EXPECT_EQ(title(), c.title);
        EXPECT_EQ(percent(), c.percent);
        EXPECT_EQ(strength()->isVisible(), c.slider);
        EXPECT_EQ(useButton()->isVisible(), c.use);
        if (c.use) {
            EXPECT_EQ(useButton()->text(), "Use “Warm” for new shots");
        }
        if (c.slider) {
            // The slider counts in thousandths: a strength of 0.4 is 400.
            EXPECT_EQ(strength()->value(), 400);
        }
    }
}

TEST_F(LooksPanelTest, TheSwitchStoresWhatTheStateCallsFor) {
    const PhotoPtr photo = openThree();
    const Preset photoLook = presets().create("Photo's", Adjustments({.temperature = 0.4}));
    const Preset stored = presets().create("Stored", Adjustments({.tint = 0.2}));
    // The setting for new shots as the store holds it: whether it is on, its strength and the
    // look's id, which may belong to a look that no longer exists.
    struct Auto {
        bool enabled;
        double intensity;
        std::optional<QString> id;
    };
    // A stored look that still exists is kept and only the flag flips. If it is gone, the photo's
    // look takes its place with the photo's strength, 0.3 in the third case. With neither, the
    // flag is turned on and the old id stays.
    const struct {
        const char* state;
        bool photoHasLook;
        Auto before;
        Auto after;
    } cases[] = {
        {"off with a stored look", true, {false, 0.8, stored.id()}, {true, 0.8, stored.id()}},
        {"on, turned off", true, {true, 0.8, stored.id()}, {false, 0.8, stored.id()}},
        {"stored look deleted: the photo's", true, {false, 1.0, "gone"}, {true, 0.3, photoLook.id()}},
        {"stored look deleted, no photo look", false, {false, 1.0, "gone"}, {true, 1.0, "gone"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        presets().setAuto(c.before.enabled, c.before.intensity, c.before.id);
        // The photo's 0.3 differs from the stored 0.8 and 1.0, so the strength found after the
        // click tells where it came from.
        library().applyLook(*photo, c.photoHasLook ? &photoLook : nullptr, c.photoHasLook ? 0.3 : 1.0);
        showPanel(photo);
        EXPECT_EQ(autoSwitch()->isChecked(), c.before.enabled);
        autoSwitch()->click();
        EXPECT_EQ(presets().autoEnabled(), c.after.enabled);
        EXPECT_DOUBLE_EQ(presets().autoIntensity(), c.after.intensity);
        EXPECT_EQ(presets().autoLookId(), c.after.id);
        // The switch shows on only if the stored look can be found. In the last case the store
        // says on, yet the switch stays off because "gone" names no look.
        EXPECT_EQ(autoSwitch()->isChecked(), c.after.enabled && presets().byId(c.after.id));
    }
}

TEST_F(LooksPanelTest, UsingThePhotosLookForNewShotsThenMovingItsStrengthOffersItAgain) {
    const PhotoPtr photo = openThree();
    const Preset own = presets().create("Warm", Adjustments({.temperature = 0.4}));
    library().applyLook(*photo, &own, 0.5);
    showPanel(photo);
    useButton()->click();
    EXPECT_TRUE(presets().autoEnabled());
    EXPECT_EQ(presets().autoLookId(), own.id());
    EXPECT_DOUBLE_EQ(presets().autoIntensity(), 0.5);
    EXPECT_FALSE(useButton()->isVisible());
    EXPECT_EQ(autoLine(), "Warm at 50%");

    // Moves the strength to 0.7 on the photo, while the setting for new shots stays at 0.5. The
    // two no longer agree, which brings the button back.
    strength()->setValue(700);
    EXPECT_DOUBLE_EQ(photo->intensity(), 0.7);
    // Applying the look at 0.7 to the photo's present adjustments has to give the same adjustments
    // back, so they already are the look at that strength.
    EXPECT_EQ(photo->adjustments(), Library::lookRecipe(photo->adjustments(), &own, 0.7));
    EXPECT_EQ(percent(), "70%");
    EXPECT_EQ(title(), "Warm") << "a strength move is no edit";
    EXPECT_TRUE(useButton()->isVisible());
    EXPECT_EQ(autoLine(), "Warm at 50%") << "the stored look stays";
}

TEST_F(LooksPanelTest, ImportsEndInAToastNamingWhatCameIn) {
    const PhotoPtr photo = openThree();
    const fs::path notAPreset = folder / "notes.xmp";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // an import reads it.
    std::ofstream(notAPreset) << "just some notes";
    const struct {
        const char* kind;
        bool vietnamese;
        const char* button;
        std::function<std::vector<fs::path>(LooksPanelTest&)> files;
        QString toast;
        std::size_t looks;
        bool applied;
    } cases[] = {
        {"one look", false, "look-import", [](LooksPanelTest& t) { return std::vector{t.looksFile(1)}; },
         "Imported 1 look into My looks", 1, false},
        {"several looks", false, "look-import", [](LooksPanelTest& t) { return std::vector{t.looksFile(3)}; },
         "Imported 3 looks into My looks", 3, false},
        {"a Lightroom preset", false, "look-import-lightroom",
         [](LooksPanelTest&) { return std::vector{lightroomFixture("film.lrtemplate")}; },
         "Imported 1 look into My looks. Not carried over: Lens corrections", 1, true},
        {"settings left out, in Vietnamese", true, "look-import-lightroom",
         [](LooksPanelTest&) { return std::vector{lightroomFixture("Warm Fade.soft.xmp")}; },
         "Đã nhập 1 màu vào Màu của tôi. Không chuyển được: Kết cấu, Hiệu chỉnh ống kính",
         1, true},
        {"not a preset", false, "look-import-lightroom", [&](LooksPanelTest&) { return std::vector{notAPreset}; },
         "Not a preset: notes.xmp", 0, false},
        {"all parts", false, "look-import-lightroom",
         [&](LooksPanelTest&) {
             // The file that is no preset stands between two good ones, so the count of 2 also
             // shows that it does not stop the rest.
             return std::vector{lightroomFixture("film.lrtemplate"), notAPreset, lightroomFixture("Warm Fade.soft.xmp")};
         },
         "Imported 2 looks into My looks. Not carried over: Lens corrections, Texture. Not a preset: notes.xmp", 2,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The looks imported by the case before are removed, so the count at the end belongs to
        // this case.
        for (const Preset& look : presets().userLooks()) presets().remove(look.id());
        library().applyLook(*photo, nullptr, 1);
        // Runs before the panel is shown, because looksFile creates own looks and removes them
        // again. The store is empty afterwards, and the looks found at the end are the imported
        // ones.
        const std::vector<fs::path> files = c.files(*this);
        l10n::setVietnamese(c.vietnamese);
        showPanel(photo);
        std::vector<FileTypeGroup> offered;
        // Stands in for the file dialogs as long as it is in scope. It keeps the file types the
        // panel asks for and answers with this case's files at once.
        ScopedFileChoosers choosers({}, {}, {}, [&](const std::vector<FileTypeGroup>& groups) {
            offered = groups;
            return files;
        });
        button(c.button)->click();
        // The toast marks the end of the import. A text left over from an earlier case would end
        // this wait too early.
        ASSERT_TRUE(waitFor([&] { return !toast().isEmpty(); }));
        EXPECT_EQ(toast(), c.toast);
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0].extensions, std::string(c.button) == "look-import"
                                             ? QStringList{"json"}
                                             : (QStringList{"xmp", "lrtemplate", "dng", "cube"}));
        EXPECT_EQ(presets().userLooks().size(), c.looks);
        if (c.applied) {
            // Presets apply their first look to the photo at full strength, whereas a looks file
            // only adds to the store and leaves the photo alone.
            EXPECT_EQ(photo->lookId(), presets().userLooks().front().id()) << "the first one shows at once";
            EXPECT_DOUBLE_EQ(photo->intensity(), 1.0);
        } else {
            EXPECT_EQ(photo->lookId(), std::nullopt);
        }
        l10n::setVietnamese(false);
    }
}

TEST_F(LooksPanelTest, FailedImportsAndExportsAreToldAndChangeNothing) {
    l10n::setVietnamese(false);
    const PhotoPtr photo = openThree();
    const fs::path malformed = folder / "broken.json";
    std::ofstream(malformed) << "{\"presets\": [ {";
    // A regular file used as a folder below: no file can be created under it, so the export has to
    // fail.
    const fs::path regularFile = folder / "a-file";
    std::ofstream(regularFile) << "x";
    const fs::path looksDir =
        fs::path(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString()) / "looks";
    const struct {
        const char* kind;
        const char* button;
        std::function<void()> prepare;
        std::vector<fs::path> chosen;
        const char* toastStart;
    } cases[] = {
        {"a malformed looks file", "look-import", [] {}, {malformed}, "Could not import: "},
        {"an export under a regular file", "look-export", [] {}, {regularFile / "Orvela looks.json"},
         "Could not export: "},
        {"a Lightroom import without its looks folder", "look-import-lightroom",
         [&] {
             // With a regular file at this path the looks folder cannot be created, and this
             // failure does not depend on access rights. The case stands last because the obstacle
             // stays until the end of the test.
             fs::remove_all(looksDir);
             fs::create_directories(looksDir.parent_path());
             std::ofstream(looksDir) << "a file where the folder belongs";
         },
         {lightroomFixture("film.lrtemplate")}, "Could not import: "},
    };
    // One own look is needed before the loop: without any, the export button is disabled. It is
    // also why a count of 1 below means that nothing was added.
    const Preset own = presets().create("Mine", Adjustments({.contrast = 0.3}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        c.prepare();
        showPanel(photo);
        // Both the save and the open chooser are answered, since the table mixes an export with
        // imports; the save dialog gets the first path.
        ScopedFileChoosers choosers(
            {}, {}, [&](const QString&, const std::vector<FileTypeGroup>&) { return std::optional(c.chosen.front()); },
            [&](const std::vector<FileTypeGroup>&) { return c.chosen; });
        button(c.button)->click();
        ASSERT_TRUE(waitFor([&] { return !toast().isEmpty(); }));
        EXPECT_TRUE(toast().startsWith(c.toastStart)) << toast().toStdString();
        // The prefix alone would pass the test above, so the text must go on with a reason.
        EXPECT_GT(toast().size(), QString(c.toastStart).size()) << "the error is named";
        ASSERT_EQ(presets().userLooks().size(), 1u) << "nothing added";
        EXPECT_EQ(photo->lookId(), std::nullopt) << "no look applied";
    }
    // Takes the obstacle away so that the looks folder can be created again.
    fs::remove(looksDir);
}

TEST_F(LooksPanelTest, ExportingSuggestsTheFileAndCountsTheLooks) {
    l10n::setVietnamese(false);
    const PhotoPtr photo = openThree();
    showPanel(photo);
    EXPECT_FALSE(button("look-export")->isEnabled()) << "no own looks";
    presets().create("One", Adjustments({.contrast = 0.3}));
    presets().create("Two", Adjustments({.contrast = 0.2}));
    // The panel hears of the new looks through the store; the button is read after the pending
    // events have run.
    QApplication::processEvents();
    ASSERT_TRUE(button("look-export")->isEnabled());
    QString suggested;
    const fs::path file = folder / "out.json";
    ScopedFileChoosers choosers({}, {}, [&](const QString& name, const std::vector<FileTypeGroup>& groups) {
        // The suggested name is kept for the end, as the chooser answers with another path and the
        // suggestion would leave no trace.
        suggested = name;
        EXPECT_EQ(groups.front().extensions, QStringList{"json"});
        return std::optional(file);
    });
    button("look-export")->click();
    ASSERT_TRUE(waitFor([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(suggested, "Orvela looks.json");
    EXPECT_EQ(toast(), "Exported 2 looks");
    EXPECT_TRUE(fs::exists(file));
}

// Holds every thread of the global pool while alive: work queued meanwhile cannot end.
class PoolHold {
public:
    PoolHold() {
        // One blocked job per thread the pool may run; with fewer, a free thread could finish the
        // import early. The jobs hold their own copies of the shared future, so they may still be
        // ending after this object is gone.
        for (int i = 0; i < QThreadPool::globalInstance()->maxThreadCount(); ++i)
            QThreadPool::globalInstance()->start([released = released_] { released.wait(); });
    }
    // Wakes the blocked jobs together, and the work queued behind them then runs.
    ~PoolHold() { release_.set_value(); }

private:
    std::promise<void> release_;
    // Must be declared after release_, because members are initialised in declaration order and
    // this one takes its future from release_.
    std::shared_future<void> released_ = release_.get_future().share();
};

TEST_F(LooksPanelTest, APanelGoneBeforeItsImportEndsToldNothingAndAppliedNothing) {
    const PhotoPtr photo = openThree();
    const fs::path film = lightroomFixture("film.lrtemplate");
    // Called before the loop because it empties the store of own looks when it is done.
    const fs::path file = looksFile(2);
    for (const char* button : {"look-import", "look-import-lightroom"}) {
        SCOPED_TRACE(button);
        // Taken again in each round: the looks imported in the first one are still there in the
        // second.
        const std::size_t before = presets().userLooks().size();
        showPanel(photo);
        ScopedFileChoosers choosers({}, {}, {}, [&](const std::vector<FileTypeGroup>&) {
            return std::vector{std::string(button) == "look-import" ? file : film};
        });
        {
            // The order in this block is the test: the pool is blocked, the click starts an import
            // that cannot end, the panel is deleted, and the closing brace lets the import go on
            // without it.
            const PoolHold hold;
            // The loop variable hides the method of the same name, hence this->.
            this->button(button)->click();
            delete panel;
        }
        ASSERT_TRUE(waitFor([&] { return presets().userLooks().size() > before; })) << "the looks are kept";
        // Gives a late callback its chance to show a toast or apply a look before the two are
        // found absent.
        QApplication::processEvents();
        EXPECT_TRUE(toast().isEmpty()) << toast().toStdString();
        EXPECT_EQ(photo->lookId(), std::nullopt);
    }
}

TEST_F(LooksPanelTest, TheWindowStartsOnLooksFirstOnTheRail) {
    openThree();
    showPage();
    auto* rail = page->findChild<StudioRail*>();
    ASSERT_NE(rail, nullptr);
    ASSERT_NE(page->findChild<LooksPanel*>(), nullptr);
    // No button on the rail was pressed, so the panel is visible as the starting choice.
    EXPECT_TRUE(page->findChild<LooksPanel*>()->isVisible());
}

TEST_F(LooksPanelTest, ThePanelInEachThemeAndLanguage) {
    // The pictures are compared with stored ones, so the fonts must not vary with the machine.
    testsupport::pinScreenshotFonts();
    const PhotoPtr photo = openThree();
    const Preset own = presets().create("Golden hour", Adjustments({.temperature = 0.4}));
    const struct {
        bool withPhoto;
        Brightness brightness;
        bool vietnamese;
        const char* reference;
    } cases[] = {
        {true, Brightness::light, false, "looks_panel_light.png"},
        {true, Brightness::dark, false, "looks_panel_dark.png"},
        {true, Brightness::light, true, "looks_panel_light_vi.png"},
        {true, Brightness::dark, true, "looks_panel_dark_vi.png"},
        {false, Brightness::light, false, "looks_no_photo_light.png"},
        {false, Brightness::dark, true, "looks_no_photo_dark_vi.png"},
    };
    // The controls with "· edited" and the own look used for new shots.
    library().applyLook(*photo, &own, 0.8);
    library().setAdjustments(*photo, photo->adjustments().copyWith({.exposure = 0.3}), "Exposure");
    presets().setAuto(true, 0.8, own.id());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        l10n::setVietnamese(c.vietnamese);
        showPanel(c.withPhoto ? photo : nullptr, c.brightness);
        if (c.withPhoto) {
            // A card still empty or fading in would make the picture depend on timing. Without a
            // photo the grid is hidden and there is nothing to wait for.
            ASSERT_TRUE(waitFor([&] { return visibleCardsPainted(); }));
        }
        EXPECT_TRUE(testsupport::matchesScreenshot(*screen, QStringLiteral("app/ui/panels/screenshots/") + c.reference));
    }

    // An own look's card under the pointer, with its delete button.
    l10n::setVietnamese(false);
    showPanel(photo);
    ASSERT_TRUE(waitFor([&] { return visibleCardsPainted(); }));
    hover(rowOf(own.id()));
    ASSERT_TRUE(grid()->deleteButton()->isVisible());
    // The pointer starts an animation on the card, which has to end before the picture is taken.
    ASSERT_TRUE(waitFor([&] { return !grid()->isAnimating(); }));
    EXPECT_TRUE(testsupport::matchesScreenshot(*screen, "app/ui/panels/screenshots/looks_own_hovered.png"));
}

}  // namespace

namespace {

TEST_F(LooksPanelTest, TabReachesTheChipsCardsSwitchAndButtonsAndEnterAppliesACard) {
    const PhotoPtr photo = openThree();
    presets().create("Mine", Adjustments({.contrast = 0.3}));
    showPanel(photo);
    // Keyboard focus belongs to the active window, and focusWidget() is used below without a test
    // for null.
    screen->activateWindow();
    QToolButton* all = chip(l10n::tr("All"));
    all->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> reached;
    // Walks one round of the Tab order. It ends when the focus is back on the first chip, or after
    // 20 presses if it does not return. The size condition keeps the loop from stopping at its own
    // starting point: with one widget recorded it goes on, with two or more the return counts.
    for (int i = 0; i < 20 && !(reached.size() > 1 && QApplication::focusWidget() == all); ++i) {
        reached.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Exactly once: a control left out of the round gives 0, and one passed twice gives 2.
    const auto reaches = [&](QWidget* widget) { return std::count(reached.begin(), reached.end(), widget) == 1; };
    EXPECT_TRUE(reaches(chip(label(PresetCategory::mine))));
    EXPECT_TRUE(reaches(grid()));
    EXPECT_TRUE(reaches(autoSwitch()));
    for (const char* name : {"look-import-lightroom", "look-import", "look-export"}) {
        EXPECT_TRUE(reaches(button(name))) << name;
    }

    grid()->setFocus(Qt::TabFocusReason);
    // Row 1 holds the own look made above, so row 2 is a built-in one. Making it current applies
    // nothing by itself; the Return key does.
    grid()->setCurrentIndex(grid()->model()->index(2, 0));
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_EQ(photo->lookId(), grid()->look(2)->id());
}

}  // namespace
