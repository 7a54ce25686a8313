// The studio window as a whole: layouts, zoom by keys, bar and gestures, the viewer's real
// renders, the empty state, camera shots and the screenshots.
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "app/ui/panels/look_grid.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/studio_canvas.h"
#include "app/ui/studio/studio_zoom.h"
#include "app/ui/studio/tool_button.h"
#include "app/ui/studio/zoom_transform.h"
#include "screenshot.h"
#include "studio_fixture.h"

namespace {

// Fixture for tests of the whole studio window. It selects photos through the library, sends keys
// to the page and wheel or drag events to the viewer, then checks the page's zoom, the viewer's
// inputs and the pixels on screen. Rendering happens in the background, so a test that looks at
// the picture waits for rendered() first. Tests that only look at the zoom or the buttons need not
// wait.
class HomePageTest : public StudioTest {
protected:
    // Looked up from the canvas on each call, as the canvas may have no viewer at the time.
    // rendered() allows for null; the tests that use the result directly do so once a photo is
    // selected.
    PhotoViewer* viewer() const { return find<StudioCanvas>("studio-canvas")->viewer(); }

    // Runs the events of the selection but does not wait for the render it starts.
    void select(const std::string& name) {
        library().select(folder / name);
        QApplication::processEvents();
    }

    // Until the viewer shows a render of the photo at the present preview size.
    bool rendered() {
        // Polls, since the picture arrives from a worker some time after the selection. The viewer
        // is fetched again on each round.
        return eventually([&] {
            PhotoViewer* shown = viewer();
            return shown && !shown->imageSize().isEmpty();
        });
    }

    void key(int key, Qt::KeyboardModifiers modifiers = {}) {
        // Sent to the page itself, whichever child is under the pointer.
        QTest::keyClick(page.get(), Qt::Key(key), modifiers);
    }

    // The colour the viewer shows at the picture point `p` (viewer-area coordinates at fit).
    QColor shownAt(QPointF p) {
        // Grabs the widget as painted, with zoom and pan applied, so the point given at fit is
        // first mapped through the zoom transform to find its pixel. The mapped point must lie
        // inside the viewer.
        const QImage picture = viewer()->grab().toImage();
        return picture.pixelColor(page->zoom().value().map(p).toPoint());
    }
};

// Which of the quadrants' colours `c` is, or "other".
std::string colorName(QColor c) {
    // The two limits leave a wide gap, so slight JPEG shifts do not change the name: (230, 40, 30)
    // is still "red". A channel from 60 to 200 is neither high nor low and leads to "other". The
    // four cases exclude one another, so their order does not matter.
    const auto high = [](int v) { return v > 200; };
    const auto low = [](int v) { return v < 60; };
    if (high(c.red()) && low(c.green()) && low(c.blue())) return "red";
    if (high(c.green()) && low(c.red()) && low(c.blue())) return "green";
    if (high(c.blue()) && low(c.red()) && low(c.green())) return "blue";
    if (high(c.red()) && high(c.green()) && low(c.blue())) return "yellow";
    return "other";
}

TEST_F(HomePageTest, NarrowBelow900LogicalPixels) {
    openFolder();
    // One pixel below the limit; the resize further down lands exactly on 900, which already
    // counts as wide.
    showPage({899, 700});
    EXPECT_TRUE(page->narrow());
    EXPECT_FALSE(find<QWidget>("panel-area")->isVisible());
    EXPECT_TRUE(find<QWidget>("studio-strip")->isVisible());
    EXPECT_FALSE(find<QWidget>("update-banner")->isVisible());
    page->resize(900, 700);
    // The new layout takes effect once the resize has been processed.
    QApplication::processEvents();
    EXPECT_FALSE(page->narrow());
    EXPECT_TRUE(find<QWidget>("panel-area")->isVisible());
    EXPECT_EQ(find<QWidget>("panel-area")->width(), 340);
    EXPECT_TRUE(find<QWidget>("studio-rail")->isVisible());
    EXPECT_FALSE(find<QWidget>("studio-strip")->isVisible());
    EXPECT_TRUE(page->hasFocus()) << "the window takes the focus when it opens";
}

TEST_F(HomePageTest, TheViewerShowsTheQuadrantsWhereTheZoomPutsThem) {
    writeThree();
    openFolder();
    showPage();
    select("a.jpg");
    ASSERT_TRUE(rendered());
    // The viewer fills the whole viewer area, so points computed in its coordinates can be passed
    // through the page's zoom without an offset.
    ASSERT_EQ(viewer()->size(), page->viewerAreaSize());
    EXPECT_EQ(viewer()->inputs().previewSize, studio_zoom::previewSize(page->viewerAreaSize(), 1, 1));

    const QRectF fit = viewer::fitImage(viewer()->imageSize(), viewer()->size());
    for (double s : {1.0, 2.0, 8.0}) {
        page->setZoom(s);
        ASSERT_TRUE(rendered());
        EXPECT_EQ(viewer()->inputs().previewSize, studio_zoom::previewSize(page->viewerAreaSize(), 1, s)) << s;
        // The quadrants' centres as zoomed: a quarter of the picture from its centre on screen.
        const QPointF c = fit.center();
        // Dividing by s undoes the zoom. With a picture 800 wide at s = 8, the point lies 25 from
        // the centre at fit, and the zoom carries it back to 200 on screen. The sampled spots
        // therefore stay well inside the viewer at each scale, while the part of the picture they
        // show moves towards its centre.
        const QPointF d(fit.width() / 4 / s, fit.height() / 4 / s);
        EXPECT_EQ(colorName(shownAt(c + QPointF(-d.x(), -d.y()))), "red") << s;
        EXPECT_EQ(colorName(shownAt(c + QPointF(d.x(), -d.y()))), "green") << s;
        EXPECT_EQ(colorName(shownAt(c + QPointF(-d.x(), d.y()))), "blue") << s;
        EXPECT_EQ(colorName(shownAt(c + QPointF(d.x(), d.y()))), "yellow") << s;
    }
}

TEST_F(HomePageTest, ATruncatedFileShowsTheEngineErrorAndTheNextPhotoClearsIt) {
    writePhoto("a.jpg", quadrants(), 300);
    writeTruncated("broken.jpg", 100);
    openFolder();
    showPage();
    select("broken.jpg");
    // The error comes from the engine, so it arrives later, like a picture would. The assertion
    // also guards the dereference on the next line.
    ASSERT_TRUE(eventually([&] { return viewer()->errorText().has_value(); }));
    EXPECT_EQ(*viewer()->errorText(), "Unsupported or unreadable image");
    select("a.jpg");
    ASSERT_TRUE(rendered());
    // The message belongs to the broken photo and must not stay over the next one.
    EXPECT_FALSE(viewer()->errorText());
}

TEST_F(HomePageTest, ZoomKeysStepByOneAndAHalfWithinOneToEight) {
    writeThree();
    openFolder();
    showPage();
    select("a.jpg");
    key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1.5);
    EXPECT_EQ(find<QPushButton>("zoom-readout")->text(), "150%");
    key(Qt::Key_Equal, Qt::ControlModifier);
    // The steps multiply: 1.5 x 1.5 = 2.25, not 2.
    EXPECT_DOUBLE_EQ(page->zoomScale(), 2.25);
    key(Qt::Key_F, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 2.25) << "Shift+F is not F";
    key(Qt::Key_F);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1);
    // Back at fit the whole transform has to be the identity, so no pan is left over from the
    // zoom.
    EXPECT_EQ(page->zoom().value(), QTransform());
    // One step down from 1 would be about 0.67; the scale is held at 1 instead.
    key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1);
    key(Qt::Key_Equal, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1) << "the keypad is not bound";
}

TEST_F(HomePageTest, ZoomingAboutTheCentreOfTheViewerArea) {
    // The zoom acts on the canvas less its 16-pixel insets: 800 x 600 there.
    EXPECT_EQ(ZoomTransform::centred(2, {800, 600}), QTransform(2, 0, 0, 2, -400, -300));
    // A scale beyond the range is brought down to 8 by the transform itself, whoever calls it.
    EXPECT_EQ(ZoomTransform::centred(20, {800, 600}).m11(), 8);
    openFolder();
    showPage({1440, 900});
    // 32 is the inset of 16 pixels counted on both sides.
    EXPECT_EQ(page->viewerAreaSize(), page->canvasSize() - QSize(32, 32));
    page->setZoom(2);
    const QSize area = page->viewerAreaSize();
    // The offset of minus half the area keeps the centre in place: for a width of 800, x = 400
    // maps to 2 x 400 - 400 = 400.
    EXPECT_EQ(page->zoom().value(), QTransform(2, 0, 0, 2, -area.width() / 2.0, -area.height() / 2.0));
}

TEST_F(HomePageTest, TheZoomBarStepsByAQuarterAndReadsFit) {
    writeThree();
    openFolder();
    showPage();
    select("a.jpg");
    auto* zoomIn = find<QAbstractButton>("zoom-in");
    auto* zoomOut = find<QAbstractButton>("zoom-out");
    auto* readout = find<QPushButton>("zoom-readout");
    EXPECT_EQ(readout->text(), "Fit");
    // At fit there is nothing further to zoom out to, so the button is off.
    EXPECT_FALSE(zoomOut->isEnabled());
    zoomIn->click();
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1.25);
    EXPECT_EQ(readout->text(), "125%");
    // The step is a factor of 1.25, which would take 7 to 8.75; the result stops at 8 and the
    // button goes off.
    page->setZoom(7);
    zoomIn->click();
    EXPECT_DOUBLE_EQ(page->zoomScale(), 8);
    EXPECT_FALSE(zoomIn->isEnabled());
    // The slider counts in percent, so 300 is a scale of 3.
    find<QSlider>("zoom-slider")->setValue(300);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 3);
    // The readout doubles as the button that goes back to fit.
    readout->click();
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1);
    // Scales a hair above 1 still read as fit, so a tiny rounding remainder does not turn the text
    // into a percentage.
    EXPECT_EQ(studio_zoom::readout(1.0005), "Fit");
    EXPECT_EQ(studio_zoom::readout(1.002), "Fit");
}

// The expected numbers follow from the longer side times the second argument times the zoom,
// rounded up to a multiple of 800 and held between 1800 and 12000. 1000 x 2 = 2000 gives 2400, and
// 1392 x 2 = 2784 gives 3200. 1000 x 1.04 = 1040 stays at the lower bound, while 1000 x 2 x 8 =
// 16000 is cut to 12000.
TEST(StudioZoom, PreviewSizesFollowTheAreaAndTheZoomInStepsOf800) {
    EXPECT_EQ(studio_zoom::previewSize({1000, 700}, 1, 1), 1800);
    EXPECT_EQ(studio_zoom::previewSize({1000, 700}, 1, 1.04), 1800);
    EXPECT_EQ(studio_zoom::previewSize({1000, 700}, 1, 2), 2400);
    EXPECT_EQ(studio_zoom::previewSize({1000, 700}, 1, 8), 8000);
    EXPECT_EQ(studio_zoom::previewSize({1000, 700}, 2, 8), 12000);
    EXPECT_EQ(studio_zoom::previewSize({1392, 788}, 2, 1), 3200);
}

TEST_F(HomePageTest, WheelZoomsAboutThePointerAndDragsStopAtTheEdges) {
    writeThree();
    openFolder();
    showPage();
    select("a.jpg");
    ASSERT_TRUE(rendered());
    PhotoViewer* view = viewer();
    const QPointF at(200, 150);
    // An angle delta of 120 is one notch of an ordinary wheel. The event carries both local and
    // global positions, built from the same point.
    QWheelEvent in(at, view->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &in);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1.25);
    // With a scale of 1.25 the point (200, 150) stays put only if the offset is (-50, -37.5): 1.25
    // x 200 - 50 = 200.
    EXPECT_EQ(page->zoom().value().map(at), at) << "the point under the pointer stays";
    QWheelEvent out(at, view->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &out);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1);
    // The notch back also has to remove the offset, since at scale 1 the picture fits with no room
    // to pan.
    EXPECT_EQ(page->zoom().value(), QTransform());

    page->setZoom(2);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(400, 300));
    // At scale 2 the offset starts at minus half the size. The drag asks for far more than that,
    // so it ends at 0, where the picture's left and top edges meet the viewer's.
    QTest::mouseMove(view, QPoint(4000, 3000));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(4000, 3000));
    EXPECT_EQ(page->zoom().value(), QTransform(2, 0, 0, 2, 0, 0)) << "the left and top edges hold";
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(400, 300));
    QTest::mouseMove(view, QPoint(-4000, -3000));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(-4000, -3000));
    // At scale 2 the content is twice as wide as the viewer, so its right edge meets the viewer's
    // when the offset is minus one full width; the same holds for the height.
    EXPECT_EQ(page->zoom().value(), QTransform(2, 0, 0, 2, -view->width(), -view->height()));
}

TEST_F(HomePageTest, ANewSelectionFits) {
    writeThree();
    openFolder();
    showPage();
    select("a.jpg");
    // A zoom is set first, so that the identity below shows a reset and not just the starting
    // state.
    page->setZoom(3);
    select("b.jpg");
    EXPECT_EQ(page->zoom().value(), QTransform());
    EXPECT_EQ(find<QPushButton>("zoom-readout")->text(), "Fit");
}

TEST_F(HomePageTest, TheCompareButtonSplitsTheViewer) {
    writeThree();
    openFolder();
    showPage();
    select("a.jpg");
    auto* compare = find<StudioToolButton>("status-compare");
    compare->click();
    EXPECT_TRUE(page->compare());
    // One click has to reach three places: the page's flag, the button's look and the inputs the
    // viewer renders from.
    EXPECT_TRUE(compare->active());
    EXPECT_TRUE(viewer()->inputs().compare);
    compare->click();
    EXPECT_FALSE(viewer()->inputs().compare);
}

TEST_F(HomePageTest, TheEmptyStateTellsWhetherACameraIsReady) {
    showPage();
    // The same label is kept across the change, so its text has to be updated in place when the
    // camera becomes ready.
    auto* title = find<QLabel>("empty-state-title");
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), "Connect a camera or import photos");
    start();
    // The camera connects in the background after start(), so its status is polled before the text
    // is read.
    ASSERT_TRUE(eventually([&] { return controller->camera().status() == CameraStatus::ready; }));
    EXPECT_EQ(title->text(), "Take a photo — it appears here");
}

TEST_F(HomePageTest, AShotJoinsTheFilmstripAndWithLocateLatestTheViewer) {
    writeThree();
    start();
    showPage();
    select("a.jpg");
    // The lambda is called on the spot and hands over the bytes of a real JPEG, so the viewer has
    // a picture it can decode.
    shoot("DSCF0001.JPG", [] {
        std::vector<std::uint8_t> jpeg;
        cv::imencode(".jpg", quadrants(), jpeg);
        return jpeg;
    }());
    ASSERT_TRUE(awaitPhotos(4));
    QApplication::processEvents();
    // Four photos are the three written ones and the shot, which takes the first place in the
    // strip.
    EXPECT_EQ(find<QLabel>("status-position")->text(), "1 / 4");
    ASSERT_TRUE(viewer());
    EXPECT_EQ(viewer()->inputs().path.filename(), "DSCF0001.JPG");

    tether().update({.preview = TetherPreview::stay});
    // The first shot had taken over the viewer, so the older photo is selected again before the
    // setting to stay is tried.
    select("a.jpg");
    shoot("DSCF0002.JPG");
    ASSERT_TRUE(awaitPhotos(5));
    QApplication::processEvents();
    EXPECT_EQ(viewer()->inputs().path.filename(), "a.jpg");
    // The second shot goes in at the front, which moves the selected photo to place 5 without
    // changing the selection.
    EXPECT_EQ(find<QLabel>("status-position")->text(), "5 / 5");
}

// Runs its test once per theme; the parameter reaches the window through showPage().
class StudioScreenshot : public HomePageTest, public ::testing::WithParamInterface<Brightness> {};

TEST_P(StudioScreenshot, ThreePhotosWithTheSecondSelected) {
    testsupport::pinScreenshotFonts();
    writeThree();
    openFolder();
    showPage({1440, 900}, GetParam());
    select("b.jpg");
    ASSERT_TRUE(rendered());
    auto* list = find<QListView>("filmstrip-list");
    // Every thumbnail decoded: each tile shows more than the panel colour.
    ASSERT_TRUE(eventually([&] {
        // Events are run on each round so that thumbnails finished by the workers can reach the
        // list before it is grabbed again.
        QApplication::processEvents();
        const QImage strip = list->grab().toImage();
        for (int row = 0; row < 3; ++row) {
            const QRect tile = list->visualRect(list->model()->index(row, 0));
            // The sample lies a quarter of the tile up and to the left of its centre. While it
            // still has the panel's colour, the tile counts as not yet decoded and the wait goes
            // on.
            const QColor c = strip.pixelColor(tile.center() - QPoint(tile.width() / 4, tile.height() / 4));
            if (c == StudioTheme::colors(list).panel) return false;
        }
        return true;
    }));
    // Every look card in view shows its picture, faded in.
    auto* looks = find<LookGrid>("look-grid");
    ASSERT_TRUE(eventually([&] {
        QApplication::processEvents();
        for (int row = 0; row < looks->model()->rowCount(); ++row) {
            const QRect card = looks->visualRect(looks->model()->index(row, 0));
            // Cards outside the viewport do not appear in the picture, so the wait does not depend
            // on them.
            if (!card.intersects(looks->viewport()->rect())) continue;
            // A card in the middle of its fade would give different pixels from run to run, so
            // full opacity is needed, not only a loaded preview.
            if (looks->preview(row).isNull() || looks->previewOpacity(row) < 1) return false;
        }
        return true;
    }));
    const char* name = GetParam() == Brightness::light ? "studio_light.png" : "studio_dark.png";
    // The whole page is compared, which is why the picture, the thumbnails and the look cards all
    // have to be ready by now.
    EXPECT_TRUE(testsupport::matchesScreenshot(*page, QString("app/ui/studio/screenshots/") + name));
}

// The generator turns the brightness into the words light and dark for the tests' names.
INSTANTIATE_TEST_SUITE_P(Themes, StudioScreenshot, ::testing::Values(Brightness::light, Brightness::dark),
                         [](const auto& info) { return info.param == Brightness::light ? "light" : "dark"; });

}  // namespace
