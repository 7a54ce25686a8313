// The Smart Eraser in the studio window: the strokes painted on the layer over the viewer, the
// viewer's brush mode, the panel's Erase and restore over the real workers, and their pictures.
#include <QPushButton>
#include <QSignalSpy>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "app/engine/editor_engine.h"
#include "app/l10n/tr.h"
#include "app/ui/panels/adjust_slider.h"
#include "app/ui/panels/eraser_panel.h"
#include "app/ui/panels/outlined_icon_button.h"
#include "app/ui/spinner.h"
#include "app/ui/studio/panel_area.h"
#include "app/ui/studio/zoom_bar.h"
#include "app/ui/studio/zoom_transform.h"
#include "eraser_fixture.h"
#include "screenshot.h"

namespace {

namespace fs = std::filesystem;

// Base of the stroke tests: a window on a folder of photos, with no eraser open yet. Each test
// opens it on the photo it needs, and the workers have no models unless a test starts them anew.
class EraserStrokesTest : public EraserTest {
protected:
    void SetUp() override {
        // The language is global state, so it is set before the page is built. The tests compare
        // English texts such as the history label "Erase".
        l10n::setVietnamese(false);
        writeThree();
        openFolder();
        showPage();
    }

    // The layer's picture of the finished strokes, drawn as the next paint does.
    static const QImage& layerOf(EraserOverlay& layer) {
        // grab() paints the widget at once, without waiting for the event loop, and that paint
        // brings the picture up to date with the strokes. Reading layer() without it could give
        // the picture of an earlier state.
        layer.grab();
        return layer.layer();
    }
    // Whether the finished strokes cover the place on the photo.
    static bool painted(EraserOverlay& layer, QPointF share) {
        const QImage& picture = layerOf(layer);
        // Widget places are in logical pixels and the picture is in device pixels. At a ratio of
        // 2, the place (100, 50) is read at pixel (200, 100).
        const QPointF at = EraserTest::at(layer, share) * picture.devicePixelRatio();
        return qAlpha(picture.pixel(at.toPoint())) > 0;
    }
};

// One row of the gesture table: what the pointer does, whether an erase is running meanwhile, and
// what must be painted.
struct GestureCase {
    const char* name;
    // Where the pointer goes down, moves and lets go, as shares of the photo; one place: a click.
    std::vector<QPointF> path;
    bool busy;
    // The stroke painted: its points; none, no stroke.
    std::optional<std::vector<QPointF>> stroke;
};

TEST_F(EraserStrokesTest, GesturesOnTheLayerPaintStrokesOnThePhotosOwnGrid) {
    // The place of the press is not part of an expected stroke. A drag from 0.2 over 0.25 to 0.3
    // gives the points 0.25 and 0.3, because painting begins with the move that passes the drag
    // distance. Places outside 0..1 are clamped on each axis, so (1.2, -0.3) becomes (1, 0).
    const GestureCase cases[] = {
        {"a click paints nothing", {{0.5, 0.5}}, false, std::nullopt},
        // The drag starts where it passes the drag distance, and ends there.
        {"a drag ended at its start is one point", {{0.5, 0.5}, {0.52, 0.5}}, false, {{{0.52, 0.5}}}},
        {"a drag is its start and each move", {{0.2, 0.2}, {0.25, 0.2}, {0.3, 0.4}, {0.6, 0.4}}, false,
         {{{0.25, 0.2}, {0.3, 0.4}, {0.6, 0.4}}}},
        {"out of the photo lands on its edge", {{0.8, 0.5}, {0.9, 0.5}, {1.2, 0.5}, {1.2, -0.3}}, false,
         {{{0.9, 0.5}, {1, 0.5}, {1, 0}}}},
        {"while busy nothing is painted", {{0.2, 0.2}, {0.3, 0.2}, {0.4, 0.2}}, true, std::nullopt},
    };
    EraserOverlay* layer = openEraser("a.jpg");
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->cursor().shape(), Qt::CrossCursor);
    // at() turns shares into pixels with the layer's rectangle, so this has to be the one the
    // viewer draws the photo in. Otherwise strokes would land beside what the user sees.
    EXPECT_EQ(layer->imageRect(), viewer::fitImage(viewer()->imageSize(), layer->size()));
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All the cases share one layer, so the strokes of the case before must go first.
        eraser().clear();
        eraser().setBusy(c.busy);
        drag(*layer, c.path);
        EXPECT_EQ(layer->showsSpinner(), c.busy);
        // The release ends the stroke in each case, including those where none was begun.
        EXPECT_FALSE(eraser().painting());
        if (!c.stroke) {
            EXPECT_FALSE(eraser().hasStrokes());
            EXPECT_EQ(qAlpha(layerOf(*layer).pixel(at(*layer, c.path.front()))), 0);
            continue;
        }
        // An assertion and not an expectation: front() on an empty list is undefined, so the test
        // has to stop here.
        ASSERT_EQ(eraser().strokes().size(), 1u);
        const EraseStroke& stroke = eraser().strokes().front();
        EXPECT_EQ(stroke.radius, EraserController::kDefaultRadius);
        ASSERT_EQ(stroke.points.size(), c.stroke->size());
        // A pointer lands on whole pixels.
        const double pixel = 1.0 / layer->imageRect().height();
        // at() rounds to whole pixels, which moves a place by at most half a pixel on each axis.
        // On an image 400 pixels high the tolerance is 1/400 = 0.0025.
        for (std::size_t i = 0; i < stroke.points.size(); ++i) {
            EXPECT_NEAR(stroke.points[i].x, (*c.stroke)[i].x(), pixel) << i;
            EXPECT_NEAR(stroke.points[i].y, (*c.stroke)[i].y(), pixel) << i;
        }
        EXPECT_TRUE(painted(*layer, c.stroke->front())) << "drawn with the brush's width";
    }
    eraser().setBusy(false);
    EXPECT_FALSE(layer->showsSpinner());
}

TEST_F(EraserStrokesTest, AOnePointStrokeIsARoundDotOfTheBrushSize) {
    EraserOverlay* layer = openEraser("a.jpg");
    ASSERT_TRUE(layer);
    // A stroke takes the radius in force when it begins, so the size is set before the drag.
    eraser().setRadius(0.05);
    // The press at 0.5 is left out and the only move becomes the only point. The dot is therefore
    // centred on 0.52, the place measured from below.
    drag(*layer, {{0.5, 0.5}, {0.5, 0.52}});
    ASSERT_EQ(eraser().strokes().front().points.size(), 1u);
    const QRectF image = layer->imageRect();
    // The radius is a share of the photo's longer side. On an image of 800 x 600 pixels, 0.05
    // gives 40 pixels.
    const double radius = 0.05 * std::max(image.width(), image.height());
    const QPointF centre = at(*layer, {0.5, 0.52});
    const QImage& picture = layerOf(*layer);
    const auto paintedAt = [&](QPointF place) {
        return qAlpha(picture.pixel((place * picture.devicePixelRatio()).toPoint())) > 0;
    };
    // The diagonal tells a circle from a square. With a radius of 40, the place 42 pixels out lies
    // about 29.7 along each axis: inside a square of that half width, but outside the circle. The
    // 2 pixels either way leave room for rounding and a soft edge.
    for (const QPointF direction : {QPointF(1, 0), QPointF(0, 1), QPointF(-0.7071, -0.7071)}) {
        EXPECT_TRUE(paintedAt(centre + direction * (radius - 2)));
        EXPECT_FALSE(paintedAt(centre + direction * (radius + 2)));
    }
}

TEST_F(EraserStrokesTest, StrokesKeepTheirSizeAndUndoTakesTheNewestFirst) {
    EraserOverlay* layer = openEraser("a.jpg");
    ASSERT_TRUE(layer);
    drag(*layer, {{0.2, 0.2}, {0.3, 0.2}});
    // Only the next stroke takes the new size; the finished one keeps the radius stored with it.
    eraser().setRadius(0.06);
    drag(*layer, {{0.2, 0.7}, {0.3, 0.7}});
    ASSERT_EQ(eraser().strokes().size(), 2u);
    EXPECT_EQ(eraser().strokes()[0].radius, EraserController::kDefaultRadius);
    EXPECT_EQ(eraser().strokes()[1].radius, 0.06);
    eraser().undoStroke();
    ASSERT_EQ(eraser().strokes().size(), 1u);
    EXPECT_NEAR(eraser().strokes()[0].points[0].y, 0.2, 0.01);
    // An undo cannot be drawn on top of the existing picture. It has to be made again without the
    // stroke, while the older stroke stays in it.
    EXPECT_FALSE(painted(*layer, {0.3, 0.7}));
    EXPECT_TRUE(painted(*layer, {0.3, 0.2}));
    eraser().undoStroke();
    EXPECT_FALSE(eraser().hasStrokes());
    // The spy is made after the two undos above, so it counts only the one on an empty list.
    QSignalSpy told(&eraser(), &EraserController::changed);
    eraser().undoStroke();
    EXPECT_EQ(told.size(), 1) << "an undo with nothing to undo still tells";
}

TEST_F(EraserStrokesTest, SetActiveKeepsTheStrokesOnlyForTheSamePhoto) {
    // A controller of its own, without page or viewer. It only compares the paths it is given, so
    // these files need not exist.
    EraserController controller;
    QSignalSpy told(&controller, &EraserController::changed);
    controller.setActive(false);
    EXPECT_EQ(told.size(), 0) << "off when off does nothing";
    controller.setActive(true, fs::path("/p/a.jpg"));
    controller.begin({0.1, 0.1});
    controller.endStroke();
    told.clear();
    // Choosing the photo that is already active leaves everything as it is, without a signal. Were
    // this treated as a new start, the strokes painted so far would be lost.
    controller.setActive(true, fs::path("/p/a.jpg"));
    EXPECT_EQ(told.size(), 0);
    EXPECT_TRUE(controller.hasStrokes());
    controller.setActive(true, fs::path("/p/b.jpg"));
    EXPECT_EQ(told.size(), 1);
    EXPECT_FALSE(controller.hasStrokes());
    // This stroke is begun but not ended, so switching off has to drop a stroke in progress as
    // well as the finished ones.
    controller.begin({0.1, 0.1});
    controller.setActive(false);
    EXPECT_FALSE(controller.active());
    EXPECT_FALSE(controller.hasStrokes());
    EXPECT_FALSE(controller.painting());
    told.clear();
    // Stands for a pointer move that arrives after the stroke is gone. It must not start a new
    // one.
    controller.extend({0.2, 0.2});
    EXPECT_EQ(told.size(), 1) << "an extend without a stroke only tells";
    EXPECT_FALSE(controller.hasStrokes());
}

TEST_F(EraserStrokesTest, TheBrushRingShowsOnlyOverThePhoto) {
    EraserOverlay* layer = openEraser("a.jpg");
    ASSERT_TRUE(layer);
    const QRectF image = layer->imageRect();
    // The place beside the photo is taken 8 pixels left of its edge, so the margin must be wider
    // than that for the pointer still to be over the layer.
    ASSERT_GT(image.left(), 12) << "the photo is narrower than the view";
    // Whole pictures of the viewer are compared below. A progress sign still moving would make
    // them differ without any ring.
    ASSERT_TRUE(eventually([&] { return !viewer()->showsProgress(); }));
    // The ring is white: seen over the photo, as the viewer shows it.
    const QImage none = viewer()->grab().toImage();
    hoverAt(*layer, at(*layer, {0.5, 0.5}));
    EXPECT_NE(viewer()->grab().toImage(), none);
    const QPoint beside(int(image.left()) - 8, int(image.center().y()));
    hoverAt(*layer, beside);
    // The layer keeps the pointer's place beside the photo too; it just draws no ring there.
    EXPECT_EQ(layer->hover(), QPointF(beside));
    EXPECT_EQ(viewer()->grab().toImage(), none);
    hoverAt(*layer, at(*layer, {0.5, 0.5}));
    // Sent by hand, since no real pointer leaves the widget here. Without it the last hover place
    // would stay and the ring with it.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(layer, &leave);
    EXPECT_FALSE(layer->hover());
    EXPECT_EQ(viewer()->grab().toImage(), none);
}

TEST_F(EraserStrokesTest, PointerMovesKeepTheFinishedStrokesPicture) {
    EraserOverlay* layer = openEraser("a.jpg");
    ASSERT_TRUE(layer);
    drag(*layer, {{0.2, 0.2}, {0.3, 0.2}, {0.4, 0.3}});
    // A QImage gets a new cache key when its pixels are changed, so an equal key shows that the
    // picture was not drawn again, which comparing pixels could not tell.
    const qint64 finished = layerOf(*layer).cacheKey();
    // The events are sent one by one instead of through drag(), because the picture is checked
    // between the moves.
    send(layer, QEvent::MouseButtonPress, at(*layer, {0.2, 0.6}), Qt::LeftButton);
    for (double x = 0.25; x < 0.8; x += 0.05) {
        send(layer, QEvent::MouseMove, at(*layer, {x, 0.6}), Qt::LeftButton);
        EXPECT_EQ(layerOf(*layer).cacheKey(), finished) << x;
    }
    EXPECT_FALSE(painted(*layer, {0.5, 0.6})) << "the stroke being painted is not in the picture";
    // The release makes the stroke a finished one. Only now does it enter the picture, and so the
    // key has to change.
    send(layer, QEvent::MouseButtonRelease, at(*layer, {0.75, 0.6}), Qt::NoButton);
    EXPECT_NE(layerOf(*layer).cacheKey(), finished);
    EXPECT_TRUE(painted(*layer, {0.5, 0.6}));
    EXPECT_TRUE(painted(*layer, {0.3, 0.2}));
    // The stroke added to the picture draws as a picture made anew does.
    EraserOverlay fresh(eraser(), viewer()->imageSize(), viewer());
    // Stroke places and widths are scaled to the layer's size, so the two pictures can be equal
    // only at the same size. The fresh layer draws both strokes in one go, the old one added the
    // second to the first.
    fresh.resize(layer->size());
    EXPECT_EQ(layerOf(fresh), layerOf(*layer));
}

TEST_F(EraserStrokesTest, TheViewerShowsTheUncroppedPhotoUnzoomedWhileTheEraserIsActive) {
    const PhotoPtr photo = select("a.jpg");
    // Every setting that moves or cuts the picture is given a value other than its default. The
    // exposure is there to tell the edited photo from the unedited one.
    library().setAdjustments(*photo,
                             Adjustments({.exposure = 0.3,
                                          .crop = CropRatio::r1x1,
                                          .rotation = 1,
                                          .flipH = true,
                                          .flipV = true,
                                          .angle = 4.0}),
                             "Edit");
    // Compare, original and zoom are switched on before the eraser, so that the checks below see
    // each of them overridden and not merely at rest.
    page->setCompare(true);
    page->setShowOriginal(true);
    page->setZoom(2);
    choose(StudioPanel::eraser);
    EXPECT_EQ(page->zoomScale(), 1) << "the zoom is reset";
    EraserOverlay* layer = overlay();
    ASSERT_TRUE(layer);
    const ViewerInputs& inputs = viewer()->inputs();
    const AdjustmentFields& shown = inputs.adjustments.fields();
    EXPECT_EQ(shown.crop, CropRatio::original);
    EXPECT_EQ(shown.rotation, 0);
    EXPECT_EQ(shown.angle, 0.0);
    // Strokes are stored as shares of the whole photo. A flip, turn or crop left in the view would
    // put them on another part of it.
    EXPECT_FALSE(shown.flipH);
    EXPECT_FALSE(shown.flipV);
    EXPECT_EQ(shown.exposure, 0.3) << "the edit, not the unedited photo";
    EXPECT_FALSE(inputs.compare);
    // The viewer is given no zoom at all, which is more than a zoom of 1: nothing can scale the
    // photo under the layer while strokes are painted.
    EXPECT_EQ(inputs.zoom, nullptr);
    EXPECT_EQ(layer->geometry(), viewer()->rect());
    EXPECT_EQ(layer->imageRect(), viewer::fitImage(viewer()->imageSize(), viewer()->size()));
    EXPECT_FALSE(find<ZoomBar>("zoom-bar")->isVisible());
    EXPECT_FALSE(find<QWidget>("original-tag")->isVisible());

    // Leaving the eraser brings back what it had overridden. The original is still chosen, so the
    // viewer gets empty adjustments, and the page's own zoom is connected again.
    choose(StudioPanel::adjust);
    EXPECT_FALSE(eraser().active());
    EXPECT_EQ(page->findChild<EraserOverlay*>(), nullptr);
    EXPECT_TRUE(viewer()->inputs().compare == false) << "the unedited photo has nothing to compare";
    EXPECT_EQ(viewer()->inputs().adjustments, Adjustments());
    EXPECT_EQ(viewer()->inputs().zoom, &page->zoom());
    EXPECT_TRUE(find<QWidget>("original-tag")->isVisible());
}

TEST_F(EraserStrokesTest, AnotherPhotoSelectedEndsTheEraserUntilItIsChosenAgain) {
    EraserOverlay* layer = openEraser("a.jpg");
    ASSERT_TRUE(layer);
    drag(*layer, {{0.2, 0.2}, {0.3, 0.2}});
    // Another photo ends the eraser and drops the strokes, but the panel stays open. An open
    // eraser panel is therefore no proof that the eraser is active.
    select("b.jpg");
    EXPECT_FALSE(eraser().active());
    EXPECT_FALSE(eraser().hasStrokes());
    EXPECT_EQ(page->panel(), StudioPanel::eraser);
    settle();
    EXPECT_EQ(page->findChild<EraserOverlay*>(), nullptr);
    EXPECT_TRUE(find<ZoomBar>("zoom-bar")->isVisible());
    select("a.jpg");
    EXPECT_FALSE(eraser().active()) << "only choosing the panel again switches it on";
    choose(StudioPanel::eraser);
    EXPECT_TRUE(eraser().active());
    EXPECT_EQ(eraser().photoPath(), folder / "a.jpg");
}

TEST_F(EraserStrokesTest, TheNarrowStripChoosesTheEraserAgainAndKeepsItsSheetOpen) {
    // At this width the page uses its narrow layout, where the panels open as a sheet from a strip
    // with an object name of its own.
    page->resize(800, 900);
    settle();
    ASSERT_TRUE(page->narrow());
    select("a.jpg");
    auto* strip = find<StudioRail>("studio-strip");
    // The second tap meets a panel that is already chosen and open. It must neither close the
    // sheet nor switch the eraser off.
    for (int tap = 0; tap < 2; ++tap) {
        QTest::mouseClick(strip->buttonFor(StudioPanel::eraser), Qt::LeftButton);
        settle();
        EXPECT_TRUE(page->panelSheetOpen()) << tap;
        EXPECT_TRUE(eraser().active()) << tap;
    }
    EXPECT_TRUE(overlay());
}

TEST_F(EraserStrokesTest, ADragOverA24MegapixelPhotoStartsNoRender) {
    writePhoto("big.jpg", quadrants(6000, 4000), 10);
    // The folder was opened before the big photo was written, so it is opened again for the
    // library to list it.
    openFolder();
    EraserOverlay* layer = openEraser("big.jpg");
    ASSERT_TRUE(layer);
    // The first preview has to be finished before the count is read, or it would be counted as one
    // the drag had started.
    ASSERT_TRUE(eventually([&] { return !viewer()->showsProgress(); }));
    const int rendered = previews();
    send(layer, QEvent::MouseButtonPress, at(*layer, {0.1, 0.5}), Qt::LeftButton);
    // The move with i = 0 repeats the place of the press and passes no drag distance. Each of the
    // 100 moves after it adds one point, the last at x = 0.1 + 0.8 = 0.9.
    for (int i = 0; i <= 100; ++i) {
        send(layer, QEvent::MouseMove, at(*layer, {0.1 + 0.008 * i, 0.5 + 0.3 * std::sin(i / 10.0)}), Qt::LeftButton);
        // Events are handled after each move, so a render the move had asked for would show up at
        // that move and not be missed.
        settle();
        ASSERT_FALSE(viewer()->showsProgress()) << i;
    }
    send(layer, QEvent::MouseButtonRelease, at(*layer, {0.9, 0.5}), Qt::NoButton);
    settle();
    EXPECT_FALSE(viewer()->showsProgress());
    EXPECT_EQ(previews(), rendered);
    // The first move is where the drag starts.
    EXPECT_EQ(eraser().strokes().front().points.size(), 100u);
}

// Adds the panel beside the viewer. The panel and its buttons exist only while the eraser panel is
// open, and the helpers use them unchecked, so a test opens the eraser first.
class EraserPanelTest : public EraserStrokesTest {
protected:
    EraserPanel* panel() const { return page->findChild<EraserPanel*>(); }
    QPushButton* eraseButton() const { return panel()->findChild<QPushButton*>("eraser-erase"); }
    QAbstractButton* undoButton() const { return panel()->findChild<QAbstractButton*>("eraser-undo"); }
    QPushButton* restoreButton() const { return panel()->findChild<QPushButton*>("eraser-restore"); }
    bool restoreShown() const { return restoreButton()->isVisible(); }
    // The spinner is a child of the button, so its visibility tells whether the button shows a
    // running erase.
    bool erasing() const { return eraseButton()->findChild<Spinner*>()->isVisible(); }
    // Leaves one stroke of two points, (0.35, 0.4) and (0.4, 0.45); the first place is only the
    // press.
    static void paintOne(EraserOverlay& layer) { drag(layer, {{0.3, 0.4}, {0.35, 0.4}, {0.4, 0.45}}); }

    std::vector<QString> labels(const Photo& photo) {
        std::vector<QString> found;
        for (const HistoryEntry& entry : library().historyOf(photo)) found.push_back(entry.label());
        return found;
    }
};

TEST_F(EraserPanelTest, EraseWritesTheBaseCopyAndRestoreTakesItAway) {
    // The workers change only under no window: a render of the old ones would never end.
    page.reset();
    // The fixture's own workers have no models, and without them an erase fails. The page is built
    // only after the change, so that its requests go to the new workers.
    startEngineWithModels();
    showPage();
    EraserOverlay* layer = openEraser("a.jpg");
    ASSERT_TRUE(layer);
    const PhotoPtr photo = library().selected();
    const std::string base = EditorEngine::basePathFor(photo->path().string());
    EXPECT_FALSE(restoreShown());
    const int revision = photo->revision();
    // The counts are taken before the erase, so the checks do not depend on how many steps or
    // revisions opening the photo made.
    const std::size_t steps = labels(*photo).size();

    struct Enabled {
        bool erase, undo, restore;
    };
    const auto enabled = [&]() {
        return Enabled{eraseButton()->isEnabled(), undoButton()->isEnabled(), restoreButton()->isEnabled()};
    };
    const auto expect = [&](Enabled want, const char* when) {
        const Enabled now = enabled();
        EXPECT_EQ(now.erase, want.erase) << when;
        EXPECT_EQ(now.undo, want.undo) << when;
        EXPECT_EQ(now.restore, want.restore) << when;
    };
    // The restore button is enabled although it is hidden: isEnabled() says nothing of visibility,
    // which restoreShown() checks separately.
    expect({false, false, true}, "no strokes");
    paintOne(*layer);
    expect({true, true, true}, "one stroke");

    eraseButton()->click();
    // The erase runs on a worker, so the busy state can be read straight after the click, before
    // its result is taken in.
    EXPECT_TRUE(erasing());
    expect({false, false, false}, "erasing");
    // The layer refuses the drag while busy. The strokes handed to the erase must not change
    // before it ends, since a success clears the list.
    drag(*layer, {{0.6, 0.6}, {0.7, 0.6}});
    EXPECT_EQ(eraser().strokes().size(), 1u) << "no painting while busy";
    ASSERT_TRUE(eventually([&] { return !eraser().busy(); }));
    EXPECT_FALSE(erasing());
    EXPECT_TRUE(fs::exists(base));
    EXPECT_GT(photo->revision(), revision);
    EXPECT_EQ(labels(*photo).size(), steps + 1);
    EXPECT_EQ(labels(*photo).back(), "Erase");
    EXPECT_FALSE(eraser().hasStrokes());
    EXPECT_EQ(snackBar(), std::nullopt);
    settle();
    EXPECT_TRUE(restoreShown());
    expect({false, false, true}, "erased");

    // Busy again, now with the way back shown.
    layer = overlay();
    ASSERT_TRUE(layer);
    paintOne(*layer);
    eraseButton()->click();
    expect({false, false, false}, "erasing again");
    ASSERT_TRUE(eventually([&] { return !eraser().busy(); }));

    // Read again, because the second erase has moved the revision and the history on as well.
    const int erased = photo->revision();
    const std::size_t erasedSteps = labels(*photo).size();
    restoreButton()->click();
    settle();
    EXPECT_FALSE(fs::exists(base));
    EXPECT_GT(photo->revision(), erased);
    // A restore raises the revision, as the photo's base is another one now, but it adds nothing
    // to the history.
    EXPECT_EQ(labels(*photo).size(), erasedSteps) << "no history step";
    EXPECT_FALSE(restoreShown());
}

// The workers here are those of the fixture's constructor, started without models. The erase
// therefore reaches a worker and fails there.
TEST_F(EraserPanelTest, AFailedEraseSaysWhyAndKeepsTheStrokes) {
    EraserOverlay* layer = openEraser("a.jpg");
    ASSERT_TRUE(layer);
    const PhotoPtr photo = library().selected();
    const int revision = photo->revision();
    const std::vector<QString> before = labels(*photo);
    paintOne(*layer);
    eraseButton()->click();
    // The failure comes back from the worker later, so the test waits for the message and only
    // then looks at the state.
    ASSERT_TRUE(eventually([&] { return snackBar().has_value(); }));
    EXPECT_EQ(snackBar(), "Could not erase: AI models are not available");
    EXPECT_FALSE(eraser().busy());
    EXPECT_EQ(eraser().strokes().size(), 1u);
    EXPECT_TRUE(eraseButton()->isEnabled()) << "ready to try again";
    // A failed erase leaves nothing behind: no base copy, no new revision and no history step.
    EXPECT_FALSE(fs::exists(EditorEngine::basePathFor(photo->path().string())));
    EXPECT_EQ(photo->revision(), revision);
    EXPECT_EQ(labels(*photo), before);
}

TEST_F(EraserPanelTest, ARestoreThatCannotRemoveTheCopySaysWhy) {
    const PhotoPtr photo = select("a.jpg");
    // The base copy's name is a folder with something in it: it cannot be removed.
    const fs::path base = EditorEngine::basePathFor(photo->path().string());
    // The folder is made before the panel opens, because the way back is shown when something
    // exists under the base copy's name.
    fs::create_directories(base / "inside");
    choose(StudioPanel::eraser);
    ASSERT_TRUE(restoreShown());
    restoreButton()->click();
    // Read directly after the click without waiting: unlike an erase, the restore is done when
    // click() returns.
    ASSERT_TRUE(snackBar().has_value());
    // Only the beginning is compared, since the reason after it comes from the failed removal and
    // its wording can differ between systems.
    EXPECT_TRUE(snackBar()->startsWith("Could not restore the original: ")) << snackBar()->toStdString();
    EXPECT_TRUE(restoreShown());
}

TEST_F(EraserPanelTest, TheBrushSizeSliderSetsTheRadiusForTheNextStroke) {
    openEraser("a.jpg");
    auto* size = panel()->findChild<AdjustSlider*>("eraser-brush-size");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->readout(), "25");
    // The readout is the radius times 1000: the upper end 0.08 reads 80 and the lower end 0.005
    // reads 5.
    size->slider()->setValue(size->slider()->maximum());
    EXPECT_DOUBLE_EQ(eraser().radius(), 0.08);
    EXPECT_EQ(size->readout(), "80");
    size->slider()->setValue(size->slider()->minimum());
    EXPECT_DOUBLE_EQ(eraser().radius(), 0.005);
    EXPECT_EQ(size->readout(), "5");
}

// The name ends up in the picture's file name and in the test's name, so it holds only characters
// that both allow.
struct EraserPicture {
    const char* name;
    bool vietnamese;
};

// The panel fixture is already a gtest test class, so only the parameter interface is added.
// TestWithParam would bring in a second test base.
class EraserScreenshot : public EraserPanelTest, public ::testing::WithParamInterface<EraserPicture> {};

TEST_P(EraserScreenshot, ThePanelErasingAndWithTheWayBack) {
    testsupport::pinScreenshotFonts();
    l10n::setVietnamese(GetParam().vietnamese);
    // SetUp has built the page in English. It is taken down and built again, so that all its texts
    // are made in the language of the picture.
    page.reset();
    showPage();
    const PhotoPtr photo = select("a.jpg");
    // An erased copy left by an earlier run.
    fs::create_directories(fs::path(EditorEngine::basePathFor(photo->path().string())).parent_path());
    // copy_file() makes no folders and throws when the target exists, hence the folder made just
    // before. The copy has to be there before the eraser opens, so that the panel shows the way
    // back.
    fs::copy_file(photo->path(), EditorEngine::basePathFor(photo->path().string()));
    EraserOverlay* layer = openEraser("a.jpg");
    ASSERT_TRUE(layer);
    paintOne(*layer);
    auto* area = find<PanelArea>("panel-area");
    const QString base = QString("app/ui/studio/screenshots/eraser_panel_%1").arg(GetParam().name);
    EXPECT_TRUE(testsupport::matchesScreenshot(*area, base + ".png"));
    // Busy is set directly and no erase is started, so no result can arrive and change the panel
    // while its picture is taken. For "en" the two files end in eraser_panel_en.png and
    // eraser_panel_en_busy.png.
    eraser().setBusy(true);
    EXPECT_TRUE(testsupport::matchesScreenshot(*area, base + "_busy.png"));
    eraser().setBusy(false);
}

INSTANTIATE_TEST_SUITE_P(Pictures, EraserScreenshot,
                         ::testing::Values(EraserPicture{"en", false}, EraserPicture{"vi", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EraserStrokesTest, StrokesAndTheBrushRingPicture) {
    testsupport::pinScreenshotFonts();
    EraserOverlay* layer = openEraser("a.jpg");
    ASSERT_TRUE(layer);
    // The picture takes in the whole viewer, so the photo must be rendered and the progress sign
    // gone before it is compared.
    ASSERT_TRUE(eventually([&] { return !viewer()->showsProgress(); }));
    drag(*layer, {{0.1, 0.2}, {0.15, 0.2}, {0.3, 0.3}, {0.45, 0.25}});
    eraser().setRadius(0.05);
    // The larger brush applies from here on, while the curve above keeps the default width. The
    // drag after this one has a single move and so leaves a round dot.
    drag(*layer, {{0.3, 0.2}, {0.3, 0.22}, {0.35, 0.5}, {0.3, 0.8}});
    drag(*layer, {{0.7, 0.7}, {0.7, 0.72}});
    // The ring is hovered away from the strokes, so that it is seen over the bare photo, and it
    // has the size of the brush now set.
    hoverAt(*layer, at(*layer, {0.6, 0.4}));
    EXPECT_TRUE(testsupport::matchesScreenshot(*viewer(), "app/ui/studio/screenshots/eraser_strokes.png"));
}

}  // namespace
