// The studio window's panel area: the rail and the strip, the narrow sheet, the header's reset,
// the action row, the bodies the window makes, the camera pills and the viewer's renders
// while a slider is dragged.
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QSlider>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

#include "app/engine/editor_engine.h"
#include "app/engine/worker_state.h"
#include "app/ui/panels/adjust_slider.h"
#include "app/ui/panels/adjust_tool_panel.h"
#include "app/ui/panels/crop_tool_panel.h"
#include "app/ui/panels/panel_actions.h"
#include "app/ui/panels/studio_rail.h"
#include "app/ui/studio/panel_area.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/studio_canvas.h"
#include "app/ui/studio/tether_panel.h"
#include "screenshot.h"
#include "studio_fixture.h"
#include "tests/app/ui/panels/panel_controls.h"

namespace {

// The panels expected to have a button, written out by hand so that the tests compare the rail and
// the strip against something independent of them. Several tests also tap or query every entry, so
// a panel listed here without a button fails them.
constexpr std::array kOffered = {StudioPanel::looks,    StudioPanel::adjust,   StudioPanel::colorMatch,
                                 StudioPanel::portrait, StudioPanel::eraser,   StudioPanel::clothing,
                                 StudioPanel::smart,    StudioPanel::idPhoto,  StudioPanel::liquify,
                                 StudioPanel::crop,     StudioPanel::history,  StudioPanel::camera};

// Finds the window's parts anew at each call instead of caching them, because choosing another
// panel replaces widgets. The tests drive the window by taps and selections that end in settle(),
// then read the state back through these helpers.
class PanelAreaTest : public StudioTest {
protected:
    StudioRail* rail() const { return find<StudioRail>("studio-rail"); }
    StudioRail* strip() const { return find<StudioRail>("studio-strip"); }
    PanelArea* area() const { return find<PanelArea>("panel-area"); }
    PhotoViewer* viewer() const { return find<StudioCanvas>("studio-canvas")->viewer(); }

    // Matches the bare file name, whatever folder the photo is in. The result is null when no
    // photo has that name, and the tests dereference it directly, so the folder must be open
    // first.
    PhotoPtr photoNamed(const char* name) {
        for (const PhotoPtr& photo : library().photos())
            if (photo->path().filename() == name) return photo;
        return nullptr;
    }

    // The window has done what the last input asked, and the parts it replaced are gone.
    static void settle() {
        // The order matters: handling the pending events can itself schedule widgets for deletion,
        // and processEvents() called outside a running event loop does not carry out
        // deleteLater(). Without the second call a later findChild() could still return a replaced
        // panel.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The name is joined to the test's folder, so a photo in a subfolder needs its relative path,
    // such as "Wedding 2026/b.jpg". Returns what the library holds as selected after the events
    // have run.
    PhotoPtr select(const char* name) {
        library().select(folder / name);
        settle();
        return library().selected();
    }

    void tap(QWidget* widget) {
        // A failed ASSERT leaves only this helper, not the test that called it. A missing button
        // is therefore reported here, without a click, and the test goes on to its own checks.
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton);
        settle();
    }
    void tapRail(StudioPanel panel) { tap(rail()->buttonFor(panel)); }
    void tapStrip(StudioPanel panel) { tap(strip()->buttonFor(panel)); }

    // Shown on screen, inside the page (a replaced part has left it at once).
    bool shows(const char* key) const {
        // isVisible() is false as well when an ancestor is hidden, so a part inside a closed sheet
        // does not count as shown.
        auto* widget = find<QWidget>(key);
        return widget && widget->isVisible();
    }
    // The row is found by its type, since it is looked up without an object name. No row at all
    // and a hidden row both give false.
    bool showsActions() const {
        auto* actions = page->findChild<PanelActions*>();
        return actions && actions->isVisible();
    }
    QString title() const { return find<QLabel>("panel-title")->text(); }

    const std::vector<HistoryEntry>& history(const Photo& photo) { return library().historyOf(photo); }

    // Until the viewer shows a render.
    bool rendered() {
        // The viewer is fetched again on each try, so a viewer that appears or is replaced during
        // the wait is the one examined. An empty image size means nothing has been rendered yet.
        return eventually([&] {
            PhotoViewer* shown = viewer();
            return shown && !shown->imageSize().isEmpty();
        });
    }

    // Until every filmstrip tile shows its thumbnail rather than the panel colour.
    bool thumbnailsShown(int count) {
        auto* list = find<QListView>("filmstrip-list");
        return eventually([&] {
            QApplication::processEvents();
            const QImage tiles = list->grab().toImage();
            for (int row = 0; row < count; ++row) {
                const QRect tile = list->visualRect(list->model()->index(row, 0));
                // Samples a point a quarter of the tile up and left of its centre: in a tile 100
                // wide and 80 high, 25 pixels left and 20 up. With the quadrant photos this falls
                // inside one quadrant, not on the seam in the middle.
                const QColor c = tiles.pixelColor(tile.center() - QPoint(tile.width() / 4, tile.height() / 4));
                if (c == StudioTheme::colors(list).panel) return false;
            }
            return true;
        });
    }
};

// Photo a gets only an exposure edit, so Adjust alone should carry a dot. The dots have to stay
// the same whichever panel is chosen, while the current mark has to move with each tap.
TEST_F(PanelAreaTest, TheRailOffersThePanelsThatExistAndMarksTheCurrentOneAndThoseWithEdits) {
    writeThree();
    openFolder();
    const PhotoPtr a = photoNamed("a.jpg");
    library().setAdjustments(*a, Adjustments({.exposure = 0.5}), "Adjust");
    showPage();
    select("a.jpg");
    // Goes through every panel that exists, not just the offered ones, so that a button appearing
    // for a panel outside kOffered fails too.
    for (StudioPanel panel : kStudioPanels) {
        const bool offered = std::find(kOffered.begin(), kOffered.end(), panel) != kOffered.end();
        EXPECT_EQ(rail()->buttonFor(panel) != nullptr, offered) << label(panel).toStdString();
        EXPECT_EQ(strip()->buttonFor(panel) != nullptr, offered) << label(panel).toStdString();
    }
    EXPECT_EQ(page->panel(), StudioPanel::looks) << "the first offered panel that needs no photo";

    struct Case {
        StudioPanel panel;
        bool dot;
    };
    // The expected dots for photo a. History expects none even though the photo has been edited.
    // The ID photo and liquify panels are tapped below like the rest, but their dots are checked
    // only for photo b.
    const Case cases[] = {{StudioPanel::looks, false},
                          {StudioPanel::adjust, true},
                          {StudioPanel::colorMatch, false},
                          {StudioPanel::portrait, false},
                          {StudioPanel::smart, false},
                          {StudioPanel::crop, false},
                          {StudioPanel::camera, false},
                          {StudioPanel::eraser, false},
                          {StudioPanel::clothing, false},
                          {StudioPanel::history, false}};
    for (StudioPanel chosen : kOffered) {
        tapRail(chosen);
        EXPECT_EQ(page->panel(), chosen);
        EXPECT_EQ(title(), label(chosen));
        for (const Case& c : cases) {
            SCOPED_TRACE(label(c.panel).toStdString());
            EXPECT_EQ(rail()->buttonFor(c.panel)->current(), c.panel == chosen);
            EXPECT_EQ(rail()->buttonFor(c.panel)->dot(), c.dot);
        }
    }

    // A photo without edits: no dot anywhere.
    select("b.jpg");
    for (StudioPanel panel : kOffered) EXPECT_FALSE(rail()->buttonFor(panel)->dot()) << label(panel).toStdString();
}

TEST(PanelSheetHeight, FortyTwoPercentOfTheContentWithin200To480) {
    // Covers both limits and the rounding: 42% of 300 is 126 and is raised to 200, 700 gives 294
    // exactly, 1142 gives 479.64, which must round to 480 and not be cut to 479, and 2000 gives
    // 840, which is lowered to 480.
    const std::pair<int, int> cases[] = {{300, 200}, {476, 200}, {700, 294}, {1000, 420}, {1142, 480}, {2000, 480}};
    for (const auto& [content, height] : cases) EXPECT_EQ(PanelSheet::heightFor(content), height) << content;
}

TEST_F(PanelAreaTest, TheStripStandsOutOnlyWithTheSheetOpenAndTheCurrentPanelClosesIt) {
    writeThree();
    openFolder();
    // One pixel below the width of 900 at which the window changes to the wide layout, so the
    // panel area belongs to the sheet.
    showPage({899, 700});
    select("a.jpg");
    ASSERT_TRUE(page->narrow());
    auto* sheet = find<PanelSheet>("panel-sheet");
    EXPECT_EQ(area()->parentWidget(), sheet);

    struct Step {
        StudioPanel tapped;
        bool open;
    };
    // Tapping the current panel with the sheet open closes it and keeps the panel.
    const Step steps[] = {{StudioPanel::adjust, true}, {StudioPanel::crop, true}, {StudioPanel::crop, false},
                          {StudioPanel::crop, true},   {StudioPanel::adjust, true}, {StudioPanel::adjust, false},
                          {StudioPanel::camera, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(label(step.tapped).toStdString() + (step.open ? " open" : " closed"));
        tapStrip(step.tapped);
        EXPECT_EQ(page->panel(), step.tapped);
        EXPECT_EQ(page->panelSheetOpen(), step.open);
        EXPECT_EQ(sheet->isVisible(), step.open);
        EXPECT_EQ(area()->isVisible(), step.open);
        EXPECT_EQ(find<QWidget>("status-bar")->isVisible(), !step.open) << "the compact status bar only when closed";
        // With the sheet closed no strip button is marked, although page->panel() still names the
        // last panel chosen.
        for (StudioPanel panel : kOffered)
            EXPECT_EQ(strip()->buttonFor(panel)->current(), step.open && panel == step.tapped)
                << label(panel).toStdString();
    }
    // The last step left the sheet open, so its geometry can be measured: 42% of the page's 700 is
    // 294.
    EXPECT_EQ(sheet->height(), PanelSheet::heightFor(700));
    EXPECT_EQ(area()->width(), page->width());
}

// Crosses the layout's limit in both directions, 900 to 899 and back. The panel's widget has to
// survive both moves, since the area is given a new parent instead of being rebuilt.
TEST_F(PanelAreaTest, At900TheSamePanelStandsBesideTheRailAndAt899InTheSheet) {
    writeThree();
    openFolder();
    showPage({900, 700});
    select("a.jpg");
    ASSERT_FALSE(page->narrow());
    tapRail(StudioPanel::adjust);
    // A QPointer turns null when its widget is destroyed. If the panel were made anew, the
    // comparisons below would fail even when the new widget happened to get the old one's address.
    const QPointer<AdjustToolPanel> body = page->findChild<AdjustToolPanel*>();
    ASSERT_TRUE(body);
    EXPECT_EQ(area()->width(), 340);
    EXPECT_TRUE(rail()->isVisible());
    EXPECT_FALSE(strip()->isVisible());
    // The area stands to the left of the rail, without overlapping it.
    EXPECT_LT(area()->geometry().right(), rail()->geometry().left());

    page->resize(899, 700);
    QApplication::processEvents();
    ASSERT_TRUE(page->narrow());
    EXPECT_FALSE(area()->isVisible()) << "the sheet starts closed";
    EXPECT_FALSE(rail()->isVisible());
    // Adjust is still the current panel, but with the sheet closed a tap on it opens the sheet.
    // Only with the sheet open does the same tap close it.
    tapStrip(StudioPanel::adjust);
    EXPECT_TRUE(area()->isVisible());
    EXPECT_EQ(body, page->findChild<AdjustToolPanel*>()) << "moved into the sheet, not made anew";

    page->resize(900, 700);
    QApplication::processEvents();
    // The sheet was open when the window grew, and the area must come back beside the rail at its
    // fixed width, not keep the width of the sheet.
    EXPECT_TRUE(area()->isVisible());
    EXPECT_EQ(area()->width(), 340);
    EXPECT_EQ(body, page->findChild<AdjustToolPanel*>());
}

TEST_F(PanelAreaTest, WhatEachPanelShowsWithAndWithoutAPhoto) {
    // The hint's text is compared in English below, so the language is fixed first.
    l10n::setVietnamese(false);
    openFolder();
    showPage();
    ASSERT_FALSE(library().selected());
    struct Case {
        StudioPanel panel;
        bool photo;
        bool hint;
        bool reset;
        bool actions;
    };
    // The rows without a photo must come first: the first row that wants one opens a folder, and
    // the photo then stays selected. Camera expects no hint, reset or actions in either state,
    // since it works without a photo.
    const Case cases[] = {
        {StudioPanel::adjust, false, true, false, false}, {StudioPanel::crop, false, true, false, false},
        {StudioPanel::camera, false, false, false, false}, {StudioPanel::adjust, true, false, true, true},
        {StudioPanel::crop, true, false, true, true},      {StudioPanel::camera, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(label(c.panel).toStdString() + (c.photo ? " with a photo" : " without"));
        // Runs once, for the first row with a photo; later rows find a photo already selected.
        if (c.photo && !library().selected()) {
            // A folder with an edited photo, selected on opening.
            const std::filesystem::path shoot = folder / "shoot";
            std::filesystem::create_directory(shoot);
            writePhoto("shoot/a.jpg", quadrants(), 100);
            testsupport::waitForTask(controller->openFolder(shoot));
            ASSERT_TRUE(library().selected());
            // The exposure gives Adjust something to reset and the rotation gives Crop something,
            // so one edit makes the reset button appear in both panels.
            library().setAdjustments(*library().selected(), Adjustments({.exposure = 0.5, .rotation = 90}), "Adjust");
            settle();
        }
        tapRail(c.panel);
        EXPECT_EQ(title(), label(c.panel));
        EXPECT_EQ(shows("panel-hint"), c.hint);
        if (c.hint) EXPECT_EQ(find<QLabel>("panel-hint")->text(), "Select a photo to use this tool.");
        EXPECT_EQ(shows("panel-reset"), c.reset);
        EXPECT_EQ(showsActions(), c.actions);
        if (!c.photo)
            for (StudioPanel panel : kOffered) EXPECT_FALSE(rail()->buttonFor(panel)->dot());
    }
    // Camera is the last row, so its panel is the one still open here.
    EXPECT_TRUE(page->findChild<TetherPanel*>());

    // The hint gave way to the panel once a photo was selected.
    tapRail(StudioPanel::crop);
    EXPECT_TRUE(page->findChild<CropToolPanel*>());
}

// No photo is written, so Adjust shows its hint and both texts can be read from the same open
// panel.
TEST_F(PanelAreaTest, TheHeaderAndTheHintFollowALanguageSwitch) {
    openFolder();
    showPage();
    tapRail(StudioPanel::adjust);
    // Vietnamese comes first so that the loop ends in English, leaving that language set for the
    // tests that follow.
    for (bool vietnamese : {true, false}) {
        SCOPED_TRACE(vietnamese ? "Vietnamese" : "English");
        l10n::setVietnamese(vietnamese);
        // The test sends the event to the page itself, after changing the language, so the texts
        // read on handling it are already the new ones.
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(page.get(), &change);
        settle();
        EXPECT_EQ(title(), vietnamese ? "Điều chỉnh" : "Adjust");
        EXPECT_EQ(find<QLabel>("panel-hint")->text(),
                  vietnamese ? "Chọn một ảnh để dùng công cụ này." : "Select a photo to use this tool.");
    }
}

TEST_F(PanelAreaTest, ResetThisToolRestoresOnlyThePanelsFieldsInOneStep) {
    // An edit that touches colour, geometry and background together. Each reset can then be
    // checked both for what it clears and for what it leaves, which an edit in one group could not
    // show. Designated initializers have to follow the order in which the fields are declared.
    const Adjustments edited = Adjustments({.exposure = 0.5,
                                            .contrast = 0.2,
                                            .highlights = -0.3,
                                            .shadows = 0.3,
                                            .temperature = 0.1,
                                            .tint = -0.1,
                                            .saturation = 0.2,
                                            .vibrance = 0.4,
                                            .crop = CropRatio::r4x5,
                                            .frame = {0.1, 0.1, 0.5, 0.5},
                                            .rotation = 90,
                                            .flipH = true,
                                            .flipV = true,
                                            .angle = 4.0,
                                            .grain = 0.3,
                                            .vignette = -0.2,
                                            .perspectiveV = 0.1,
                                            .perspectiveH = -0.2,
                                            .lensDistortion = 0.15,
                                            .curveRgb = {0, 0.3, 0.5, 0.75, 1},
                                            .curveB = {0, 0.2, 0.5, 0.8, 1}})
                                   .withHsl(HslBand::blue, HslAdjust(10, 0.2, -0.1))
                                   .copyWith({.bgBlur = 0.3,
                                              .bgLight = 0.2,
                                              .bgColor = 0xFF101010,
                                              .bgBalance = 0.5,
                                              .skyEnhance = 0.4,
                                              .skyStyle = 2,
                                              .bgBokeh = 0.2});
    struct Case {
        StudioPanel panel;
        const char* label;
        // The edit after the reset, read field by field.
        std::function<void(const AdjustmentFields&, const Adjustments&)> check;
    };
    // The label of each row is also the label expected on the history step the reset adds. The
    // checks capture the edit by reference, which holds because they are called only within this
    // test.
    const Case cases[] = {
        {StudioPanel::adjust, "Reset adjust",
         [&](const AdjustmentFields& f, const Adjustments& after) {
             for (double v : {f.exposure, f.contrast, f.highlights, f.shadows, f.temperature, f.tint, f.saturation,
                              f.vibrance, f.grain, f.vignette})
                 EXPECT_EQ(v, 0.0);
             EXPECT_TRUE(f.hsl.empty());
             for (const auto* curve : {&f.curveRgb, &f.curveR, &f.curveG, &f.curveB}) EXPECT_TRUE(curve->empty());
             // Compares the geometry as a whole against the edit, so crop, rotation and the like
             // need not be listed one by one.
             EXPECT_EQ(after.geometryOnly(), edited.geometryOnly()) << "the crop is left alone";
         }},
        {StudioPanel::crop, "Reset crop",
         [&](const AdjustmentFields& f, const Adjustments& after) {
             EXPECT_EQ(f.crop, CropRatio::original);
             EXPECT_TRUE(f.frame.empty());
             EXPECT_EQ(f.rotation, 0);
             EXPECT_FALSE(f.flipH);
             EXPECT_FALSE(f.flipV);
             for (double v : {f.angle, f.perspectiveV, f.perspectiveH, f.lensDistortion}) EXPECT_EQ(v, 0.0);
             EXPECT_EQ(f.exposure, 0.5) << "every colour edit is left alone";
             EXPECT_TRUE(after.hasHsl());
             EXPECT_TRUE(after.hasCurves());
             // Vignette is cleared by the reset of Adjust, not by that of Crop.
             EXPECT_EQ(f.vignette, -0.2);
         }},
        {StudioPanel::smart, "Reset background",
         [&](const AdjustmentFields& f, const Adjustments& after) {
             for (double v : {f.bgBlur, f.bgBokeh, f.bgLight, f.bgSaturation, f.bgClean, f.bgBalance, f.skyEnhance})
                 EXPECT_EQ(v, 0.0);
             EXPECT_EQ(f.bgColor, 0u);
             EXPECT_EQ(f.skyStyle, 0);
             EXPECT_EQ(f.exposure, 0.5) << "every other edit is left alone";
             EXPECT_EQ(after.geometryOnly(), edited.geometryOnly());
         }},
    };
    writeThree();
    openFolder();
    showPage();
    const PhotoPtr photo = select("a.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts each round from the full edit, so no row depends on what an earlier reset
        // cleared.
        library().setAdjustments(*photo, edited, "Edit");
        tapRail(c.panel);
        ASSERT_TRUE(shows("panel-reset"));
        // Counted after the edit and the tap on the rail, so the difference measured below comes
        // from the reset alone.
        const std::size_t steps = history(*photo).size();
        tap(find<QWidget>("panel-reset"));
        ASSERT_EQ(history(*photo).size(), steps + 1);
        EXPECT_EQ(history(*photo).back().label(), c.label);
        c.check(photo->adjustments().fields(), photo->adjustments());
        EXPECT_FALSE(isActiveOn(c.panel, *photo));
        EXPECT_FALSE(shows("panel-reset")) << "nothing left to reset";
        // Undoing once must restore every field together. A reset that recorded each field as its
        // own step would bring back only the last of them.
        library().undo(*photo);
        EXPECT_EQ(photo->adjustments(), edited) << "one undo brings the edit back";
    }
}

// Photos a and b get different exposures, so the slider's value tells which photo the panel is
// showing.
TEST_F(PanelAreaTest, ABodyTakesANewSelectionInPlaceAndIsMadeAnewOnlyWhenAnotherPanelIsChosen) {
    writeThree();
    openFolder();
    library().setAdjustments(*photoNamed("a.jpg"), Adjustments({.exposure = 0.5}), "Adjust");
    library().setAdjustments(*photoNamed("b.jpg"), Adjustments({.exposure = -1.0}), "Adjust");
    showPage();
    select("a.jpg");
    tapRail(StudioPanel::adjust);
    const QPointer<AdjustToolPanel> body = page->findChild<AdjustToolPanel*>();
    ASSERT_TRUE(body);
    // Looks the slider up at every call, because the panel that owns it is replaced later in the
    // test.
    const auto exposure = [&] { return page->findChild<AdjustSlider*>("adjust-exposure")->value(); };
    EXPECT_EQ(exposure(), 0.5);

    select("b.jpg");
    EXPECT_EQ(page->findChild<AdjustToolPanel*>(), body);
    EXPECT_EQ(exposure(), -1.0);
    tapRail(StudioPanel::adjust);
    EXPECT_EQ(page->findChild<AdjustToolPanel*>(), body) << "choosing the shown panel again keeps it";

    // Going to Crop and back replaces the panel. The new one must be built from the current
    // selection, so it shows b's exposure of -1.0 and not a default.
    tapRail(StudioPanel::crop);
    tapRail(StudioPanel::adjust);
    ASSERT_TRUE(page->findChild<AdjustToolPanel*>());
    EXPECT_NE(page->findChild<AdjustToolPanel*>(), body);
    EXPECT_EQ(exposure(), -1.0);
}

TEST_F(PanelAreaTest, TheCameraPillsOpenTheTetheredCapturePanel) {
    writeThree();
    openFolder();
    struct Case {
        QSize size;
        const char* pill;
    };
    // The wide and the narrow window have camera pills with different names, and both must lead to
    // the same state.
    for (const Case& c : {Case{{1440, 900}, "camera-pill"}, Case{{899, 700}, "compact-camera-pill"}}) {
        SCOPED_TRACE(c.pill);
        showPage(c.size);
        select("a.jpg");
        if (page->narrow()) {
            // The first tap opens the sheet on Adjust and the second closes it. The pill then has
            // to change the panel and open the sheet, not merely find it open.
            tapStrip(StudioPanel::adjust);
            tapStrip(StudioPanel::adjust);
            ASSERT_FALSE(page->panelSheetOpen());
        } else {
            tapRail(StudioPanel::adjust);
        }
        // Leaves the retouch mode first, so that the pill must also bring the window back to it.
        page->setMode(StudioMode::projects);
        tap(find<QWidget>(c.pill));
        EXPECT_EQ(page->mode(), StudioMode::retouch);
        EXPECT_EQ(page->panel(), StudioPanel::camera);
        EXPECT_EQ(title(), label(StudioPanel::camera));
        if (page->narrow()) {
            EXPECT_TRUE(page->panelSheetOpen());
            EXPECT_TRUE(area()->isVisible());
        }
    }
}

// The workers render the viewer's previews of one size only while the test lets them: the
// renders a drag asks for meanwhile can be counted while they wait. The workers share the
// gate, which outlives the test.
class HeldPreviews {
protected:
    struct Gate {
        std::mutex mutex;
        std::condition_variable released;
        // Guarded by the mutex, like the list of exposures: the test's thread changes it and the
        // workers wait on it.
        bool holding = false;
        // The exposures of the viewer's renders the workers have begun, in order.
        std::vector<double> exposures;
        // The preview size of the viewer's renders; 0 before the test knows it.
        std::atomic<int> viewerSize{0};
    };

    HeldPreviews() {
        // The factory captures the shared pointer, not this fixture, so a handler stays valid
        // after the test object is gone. Each handler made has a WorkerState of its own.
        EngineWorkerPool::startWith([gate = gate_]() -> EngineWorkerPool::Handler {
            auto state = std::make_shared<WorkerState>(std::nullopt);
            return [gate, state](const EngineJob& job) {
                const auto* preview = std::get_if<PreviewJob>(&job);
                // Other jobs, and previews of another size, go straight to the state and are
                // neither counted nor held.
                if (preview && preview->size == gate->viewerSize) {
                    std::unique_lock lock(gate->mutex);
                    // Recorded before the wait, so a held render already counts as begun. The wait
                    // gives up the mutex, which lets the test read the list meanwhile, and the
                    // lock ends with this block, so the rendering itself runs without it.
                    gate->exposures.push_back(preview->adjustments.fields().exposure);
                    gate->released.wait(lock, [&] { return !gate->holding; });
                }
                return state->handle(job);
            };
        });
    }

    void hold() {
        const std::lock_guard lock(gate_->mutex);
        gate_->holding = true;
    }
    void release() {
        {
            // The flag changes under the mutex so that a worker cannot test it and then fall
            // asleep past the wake-up. The lock is dropped before notifying, and all waiters are
            // woken since more than one worker may be held.
            const std::lock_guard lock(gate_->mutex);
            gate_->holding = false;
        }
        gate_->released.notify_all();
    }
    // Returns a copy taken under the lock, because workers may append while the test looks at it.
    std::vector<double> exposures() {
        const std::lock_guard lock(gate_->mutex);
        return gate_->exposures;
    }

    const std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

// HeldPreviews is the first base, so the pool with the gated handlers is started before the
// window's fixture is constructed.
class CoalescingTest : public HeldPreviews, public PanelAreaTest {
protected:
    // Opens the gate before the bases are destroyed. If a failed ASSERT ended the test while it
    // was holding, a worker would otherwise wait forever, and teardown that waits for it would
    // hang.
    ~CoalescingTest() override { release(); }

    // The colours at the centres of the four quadrants of a rendered JPEG.
    static std::vector<QColor> quadrantColors(const std::vector<std::uint8_t>& jpeg) {
        const QImage image = QImage::fromData(jpeg.data(), int(jpeg.size()));
        return at(image, QRectF(QPointF(0, 0), image.size()));
    }
    // The same as the viewer shows them.
    static std::vector<QColor> shownQuadrants(PhotoViewer& viewer) {
        return at(viewer.grab().toImage(), viewer::fitImage(viewer.imageSize(), viewer.size()));
    }
    // Takes the points a quarter of the size away from the centre. For a 400 by 200 picture at the
    // origin these are (100, 50), (300, 50), (100, 150) and (300, 150), in the same order for each
    // caller, so the lists can be compared by index.
    static std::vector<QColor> at(const QImage& image, QRectF picture) {
        const QPointF c = picture.center();
        const QPointF d(picture.width() / 4, picture.height() / 4);
        std::vector<QColor> colors;
        for (const QPointF corner : {QPointF(-1, -1), QPointF(1, -1), QPointF(-1, 1), QPointF(1, 1)})
            colors.push_back(image.pixelColor((c + QPointF(corner.x() * d.x(), corner.y() * d.y())).toPoint()));
        return colors;
    }
    // Allows a difference of up to 8 in each channel, as the viewer's picture may be scaled and so
    // need not match the render exactly. Both lists must have the same length, which at() ensures
    // by giving four colours.
    static bool near(const std::vector<QColor>& a, const std::vector<QColor>& b) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::abs(a[i].red() - b[i].red()) > 8 || std::abs(a[i].green() - b[i].green()) > 8 ||
                std::abs(a[i].blue() - b[i].blue()) > 8)
                return false;
        return true;
    }

    // Adds the counts of exactly two workers, so it has to change if kWorkers does.
    int inPool() const {
        const std::array<int, EngineWorkerPool::kWorkers> pending = EngineWorkerPool::current()->pending();
        return pending[0] + pending[1];
    }
};

TEST_F(CoalescingTest, ADragKeepsOneRenderUnderWayAndOneWaitingAndShowsTheLastValue) {
    writePhoto("a.jpg", quadrants(), 100);
    openFolder();
    showPage();
    select("a.jpg");
    tapRail(StudioPanel::adjust);
    ASSERT_TRUE(rendered());
    const QPointer<PhotoViewer> shown = viewer();
    // The first render and the other jobs must be finished before the size is set. The gate then
    // records only renders the drag causes, which makes the exact counts below meaningful.
    ASSERT_TRUE(eventually([&] { return inPool() == 0; }));
    gate_->viewerSize = shown->inputs().previewSize;
    QSlider* slider = page->findChild<AdjustSlider*>("adjust-exposure")->findChild<QSlider*>();
    ASSERT_TRUE(slider);

    hold();
    panelinput::press(slider, panelinput::trackPoint(slider, 0.5));
    for (int move = 1; move <= 60; ++move) {
        SCOPED_TRACE(move);
        // Sixty even moves from the middle of the track to its end: move 30 is at 0.75 and move 60
        // at 1.0.
        panelinput::moveHeld(slider, panelinput::trackPoint(slider, 0.5 + move * 0.5 / 60));
        // The worker runs on its own thread, so the first move waits until it has begun the
        // render. Otherwise the count checked below could still be 0.
        if (move == 1) ASSERT_TRUE(eventually([&] { return exposures().size() == 1; }));
        QApplication::processEvents();
        EXPECT_LE(inPool(), 1);
        EXPECT_EQ(exposures().size(), 1u) << "the next render waits in the viewer";
    }
    panelinput::release(slider, panelinput::trackPoint(slider, 1.0));
    const double last = library().selected()->adjustments().fields().exposure;
    EXPECT_EQ(last, 3.0);
    EXPECT_EQ(exposures().size(), 1u);

    release();
    // Exactly two renders in all: the one held since the first move and one for the final value.
    // The values in between are never rendered.
    ASSERT_TRUE(eventually([&] { return exposures().size() == 2 && inPool() == 0; }));
    EXPECT_EQ(exposures().back(), last);
    // The last render is shown: the viewer's quadrants as the engine renders the last value.
    const std::vector<QColor> expected = quadrantColors(EditorEngine::renderPreview(
        (folder / "a.jpg").string(), library().selected()->adjustments(), gate_->viewerSize));
    ASSERT_TRUE(eventually([&] {
        // Lets the finished render reach the viewer before each grab.
        QApplication::processEvents();
        return near(shownQuadrants(*shown), expected);
    }));
    EXPECT_EQ(viewer(), shown) << "one viewer throughout";
    EXPECT_EQ(page->findChildren<PhotoViewer*>().size(), 1);
}

// One variant of the screenshots. The name becomes part of both the picture's file name and the
// test's name, so it may hold only letters, digits and underscores.
struct WindowPicture {
    const char* name;
    Brightness brightness;
    bool vietnamese;
};

// Uses WithParamInterface because the fixture already derives from the test class, which
// TestWithParam would bring in a second time.
class PanelAreaScreenshot : public PanelAreaTest, public ::testing::WithParamInterface<WindowPicture> {};

TEST_P(PanelAreaScreenshot, AdjustOnAnEditedPhotoAndTheNarrowSheet) {
    testsupport::pinScreenshotFonts();
    l10n::setVietnamese(GetParam().vietnamese);
    // A folder name of its own: the test's folder has a random one.
    const std::filesystem::path shoot = folder / "Wedding 2026";
    std::filesystem::create_directory(shoot);
    writePhoto("Wedding 2026/a.jpg", quadrants(), 300);
    writePhoto("Wedding 2026/b.jpg", quadrants(400, 600), 200);
    writePhoto("Wedding 2026/c.jpg", quadrants(), 100);
    testsupport::waitForTask(controller->openFolder(shoot));
    // Edited before the page is shown, so the panel, the dot and the thumbnails in the picture all
    // belong to a photo with edits.
    library().setAdjustments(*photoNamed("b.jpg"),
                             Adjustments({.exposure = 0.4, .contrast = 0.3, .saturation = -0.2, .vignette = 0.3}),
                             "Adjust");
    showPage({1440, 900}, GetParam().brightness);
    select("Wedding 2026/b.jpg");
    tapRail(StudioPanel::adjust);
    ASSERT_TRUE(rendered());
    // The thumbnails arrive separately from the viewer's render, so both are awaited; a picture
    // taken earlier could show empty tiles.
    ASSERT_TRUE(thumbnailsShown(3));
    const QString base = QString("app/ui/studio/screenshots/panel_area_%1").arg(GetParam().name);
    EXPECT_TRUE(testsupport::matchesScreenshot(*page, base + "_adjust.png"));

    page->resize(899, 700);
    QApplication::processEvents();
    // Narrowing the window leaves the sheet closed, so this tap on the current panel opens it for
    // the second picture.
    tapStrip(StudioPanel::adjust);
    ASSERT_TRUE(page->panelSheetOpen());
    ASSERT_TRUE(rendered());
    ASSERT_TRUE(thumbnailsShown(3));
    EXPECT_TRUE(testsupport::matchesScreenshot(*page, base + "_sheet.png"));
    // Puts English back, so that the Vietnamese variants do not pass their language on to later
    // tests.
    l10n::setVietnamese(false);
}

// Both brightnesses in both languages. The last argument names each instance after its picture, so
// a failure points to the files concerned.
INSTANTIATE_TEST_SUITE_P(Looks, PanelAreaScreenshot,
                         ::testing::Values(WindowPicture{"light", Brightness::light, false},
                                           WindowPicture{"dark", Brightness::dark, false},
                                           WindowPicture{"light_vi", Brightness::light, true},
                                           WindowPicture{"dark_vi", Brightness::dark, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
