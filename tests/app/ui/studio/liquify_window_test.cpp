// The liquify tool in the studio window over the real controller, workers and library:
// opening it, what closes it, the warped picture the canvas shows while it is open and the
// worker's render after Done.
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QThreadPool>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "app/engine/worker_state.h"
#include "app/l10n/tr.h"
#include "app/ui/panels/liquify_controller.h"
#include "app/ui/panels/liquify_overlay.h"
#include "app/ui/panels/liquify_panel.h"
#include "app/ui/panels/studio_rail.h"
#include "app/ui/studio/liquify_canvas.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/studio_canvas.h"
#include "screenshot.h"
#include "studio_fixture.h"
#include "tests/app/ui/panels/panel_host.h"

namespace {

// 8-bit BGR pixels of a picture.
cv::Mat bgrOf(const QImage& picture) {
    // QImage has no cv::Mat counterpart for its usual formats, so the pixels are first brought to
    // three packed bytes with blue first.
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB888).rgbSwapped();
    // The Mat header only borrows the bytes of `pixels`, a local; clone() gives the caller a copy
    // that outlives it. The stride must be passed because QImage pads its rows to four bytes: a
    // picture 5 pixels wide has 15 bytes of colour in a row of 16.
    return cv::Mat(pixels.height(), pixels.width(), CV_8UC3, const_cast<uchar*>(pixels.constBits()),
                   std::size_t(pixels.bytesPerLine()))
        .clone();
}

// The way back from bgrOf(). copy() detaches the picture from the Mat's memory, so a temporary
// such as the result of field().apply() may be passed.
QImage pictureOf(const cv::Mat& bgr) {
    return QImage(bgr.data, bgr.cols, bgr.rows, int(bgr.step), QImage::Format_BGR888).copy();
}

// The largest difference of any channel between the two pictures inside `area`.
int largestDifference(const QImage& a, const QImage& b, QRect area) {
    // An empty area gives 0. QRect's bottom() and right() are the last row and column inside it,
    // hence the <= in both loops. The area must lie inside both pictures.
    int largest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// `picture` fitted into a black view of `size` as the viewer fits it.
QImage fitted(const QImage& picture, QSize size) {
    // Black outside the photo, and the same format the grabbed canvas is converted to, so that the
    // two can be compared pixel by pixel.
    QImage view(size, QImage::Format_RGB32);
    view.fill(Qt::black);
    QPainter painter(&view);
    // The hints affect only what is drawn after them, so they come before drawImage().
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(viewer::fitImage(picture.size(), size), picture);
    return view;
}

// The mean absolute difference per channel, from 0 to 255: the L1 norm adds up the differences of
// all pixels and channels. Two 10 x 10 pictures that differ by 2 everywhere give 600 / 300 = 2.
// Both must have the same size, or cv::norm() throws.
double meanDifference(const QImage& a, const QImage& b) {
    return cv::norm(bgrOf(a), bgrOf(b), cv::NORM_L1) / (double(a.width()) * a.height() * 3);
}

class LiquifyWindowTest : public StudioTest {
protected:
    // The worker pool is replaced before the folder is opened and the page is shown, so previews
    // rendered for the page pass through the counting handler.
    LiquifyWindowTest() {
        // Workers that count the previews they render.
        delete EngineWorkerPool::current();
        // Each call of this factory makes a handler with a WorkerState of its own. The counter is
        // captured as a shared_ptr by value, so it stays alive for a worker even after the fixture
        // is gone.
        EngineWorkerPool::startWith([previews = previews_]() -> EngineWorkerPool::Handler {
            auto state = std::make_shared<WorkerState>(std::nullopt);
            return [previews, state](const EngineJob& job) {
                // Only previews are counted; jobs of all kinds still go on to the real
                // WorkerState, so the tests see true renders.
                if (std::holds_alternative<PreviewJob>(job)) ++*previews;
                return state->handle(job);
            };
        });
        writeThree();
        openFolder();
        showPage();
    }

    // Objects given to deleteLater() can outlast processEvents(), so their deletion is sent
    // explicitly. Without it findChild() could still find a panel or overlay that the page has
    // already closed.
    static void settle() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Returns the photo the library holds as selected after the events are handled, which tests
    // compare with the controller's photo.
    PhotoPtr select(const std::string& name) {
        library().select(folder / name);
        settle();
        return library().selected();
    }

    // A click on the rail's button, with no event handled after it.
    void click(StudioPanel panel) { find<StudioRail>("studio-rail")->buttonFor(panel)->click(); }

    // Liquify chosen on the photo, up to its layer over the viewer's first picture.
    LiquifyOverlay* openLiquify(const std::string& name) {
        // The overlay stays null if it does not appear in time, so callers must assert the result
        // before using it.
        select(name);
        click(StudioPanel::liquify);
        LiquifyOverlay* overlay = nullptr;
        eventually([&] { return (overlay = page->findChild<LiquifyOverlay*>()) != nullptr; });
        return overlay;
    }

    PhotoViewer* viewer() const { return page->findChild<PhotoViewer*>(); }
    // Null while the tool is closed; the tests read it both as a check and as the way to the
    // warped preview.
    LiquifyCanvas* warped() const { return page->findChild<StudioCanvas*>()->liquify(); }

    // Waits for the canvas to show the tool's newest revision.
    bool showsNewestRevision() const {
        // The canvas may not be there yet, so it is checked first. The revision must match the
        // controller's, and no warp may still be running, before a test reads the picture.
        return eventually([&] {
            return warped() && warped()->preview().revision() == page->liquify()->revision() &&
                   !warped()->preview().warping();
        });
    }

    // A drag over the fitted photo through points given as shares of it; the pointer then
    // leaves, taking the brush outline with it.
    static void stroke(LiquifyOverlay* overlay, QPointF from, const std::vector<QPointF>& through) {
        // With a photo 400 wide starting at x = 100, a share of 0.3 lands on 100 + 0.3 * 400 =
        // 220. Shares keep the strokes independent of the window's size.
        const QRectF photo = overlay->photoRect();
        const auto at = [&](QPointF share) {
            return QPointF(photo.left() + share.x() * photo.width(), photo.top() + share.y() * photo.height());
        };
        std::vector<QPointF> points;
        for (QPointF share : through) points.push_back(at(share));
        testpanels::drag(overlay, at(from), points);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(overlay, &leave);
    }

    int previews() const { return *previews_; }

    // Empty when no bar is shown, so a test comparing the text fails with a readable message
    // instead of following a null pointer.
    QString snackBarText() const {
        const auto* bar = page->findChild<QWidget*>("snack-bar");
        return bar ? bar->findChild<QLabel*>()->text() : QString();
    }

    // Atomic because workers count while the test reads. Its initializer runs before the
    // constructor's body, which hands it to the workers.
    std::shared_ptr<std::atomic<int>> previews_ = std::make_shared<std::atomic<int>>(0);
};

TEST_F(LiquifyWindowTest, OpeningShowsTheSpinnerThenThePanelOverTheUncroppedPhoto) {
    // A 24-megapixel photo standing: its measuring takes long enough to be seen.
    writePhoto("big.jpg", quadrants(4000, 6000), 10);
    // The constructor opened the folder before big.jpg was written, so it is opened again.
    openFolder();
    const PhotoPtr photo = select("big.jpg");
    // One adjustment that the open tool must keep, the exposure, and one that it must set aside,
    // the crop.
    library().setAdjustments(*photo, Adjustments({.exposure = 0.2, .crop = CropRatio::r1x1}), "Edit");
    click(StudioPanel::liquify);
    // No event has been handled since the click, so the click itself must have put up the spinner.
    EXPECT_TRUE(find<QWidget>("liquify-opening")) << "the spinner while the photo is measured";
    EXPECT_FALSE(page->findChild<LiquifyPanel*>());
    EXPECT_EQ(page->brushTool(), BrushTool::none);

    ASSERT_TRUE(eventually([&] { return page->findChild<LiquifyPanel*>() != nullptr; }));
    settle();
    EXPECT_FALSE(find<QWidget>("liquify-opening"));
    ASSERT_TRUE(page->liquify());
    EXPECT_EQ(page->liquify()->photo(), photo);
    // The field has the photo's shape: at a height of 256 its width is 256 * 4000 / 6000 = 170.7,
    // rounded to 171.
    EXPECT_EQ(page->liquify()->field().w(), 171);
    EXPECT_EQ(page->liquify()->field().h(), 256) << "the photo stands";
    EXPECT_EQ(page->brushTool(), BrushTool::liquify);
    ASSERT_TRUE(eventually([&] { return page->findChild<LiquifyOverlay*>() != nullptr; }));
    // What the viewer asks the workers for while the tool is open: the exposure as set, the whole
    // photo instead of the square crop, and no liquify, which would otherwise be applied twice.
    const AdjustmentFields& shown = viewer()->inputs().adjustments.fields();
    EXPECT_EQ(shown.crop, CropRatio::original);
    EXPECT_EQ(shown.exposure, 0.2);
    EXPECT_FALSE(shown.liquify) << "the canvas warps the picture itself";
    EXPECT_EQ(viewer()->inputs().liquify, nullptr);
}

TEST_F(LiquifyWindowTest, AnOpeningOvertakenByAnotherPhotoChangesNothing) {
    // Its measuring takes long enough for another photo to come first.
    writePhoto("big.jpg", quadrants(6000, 4000), 10);
    openFolder();
    select("big.jpg");
    // The click handles no events, so the result of the opening cannot be taken up before the next
    // photo is selected.
    click(StudioPanel::liquify);
    select("b.jpg");
    EXPECT_EQ(page->panel(), StudioPanel::looks);
    // The opening's decode is done and its end has been handled.
    QThreadPool::globalInstance()->waitForDone();
    // The first round handles what the pool's task posted, the second what that handling posted in
    // turn. The checks below expect nothing to happen, so they must not come too early.
    settle();
    settle();
    EXPECT_EQ(page->liquify(), nullptr);
    EXPECT_EQ(page->panel(), StudioPanel::looks);
    EXPECT_FALSE(page->findChild<LiquifyPanel*>());
}

TEST_F(LiquifyWindowTest, AnOpeningThatCannotDecodeThePhotoKeepsTheSpinner) {
    writeTruncated("broken.jpg", 50);
    openFolder();
    select("broken.jpg");
    click(StudioPanel::liquify);
    // Waiting for the pool makes sure the decode has really failed by now; otherwise the spinner
    // would prove nothing.
    QThreadPool::globalInstance()->waitForDone();
    settle();
    settle();
    EXPECT_EQ(page->panel(), StudioPanel::liquify);
    EXPECT_EQ(page->liquify(), nullptr);
    EXPECT_TRUE(find<QWidget>("liquify-opening"));

    // Another photo, Liquify again: it opens.
    select("a.jpg");
    // The new selection has left the liquify panel, so the next click is a fresh opening.
    EXPECT_EQ(page->panel(), StudioPanel::looks);
    click(StudioPanel::liquify);
    EXPECT_TRUE(eventually([&] { return page->liquify() != nullptr; }));
}

// Looks follows the tool when another photo or Cancel closes it; a click on another panel's button
// leaves that panel showing.
TEST_F(LiquifyWindowTest, AnotherPhotoOrPanelClosesTheToolOntoLooks) {
    struct Case {
        const char* what;
        std::function<void()> close;
        StudioPanel after;
    };
    const Case cases[] = {
        {"another photo", [this] { select("c.jpg"); }, StudioPanel::looks},
        {"another panel", [this] { click(StudioPanel::adjust); }, StudioPanel::adjust},
        {"Cancel", [this] { QTest::mouseClick(find<QPushButton>("liquify-cancel"), Qt::LeftButton); },
         StudioPanel::looks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round opens the tool anew on a.jpg, whatever the round before left selected.
        ASSERT_TRUE(openLiquify("a.jpg"));
        ASSERT_TRUE(eventually([&] { return page->findChild<LiquifyPanel*>() != nullptr; }));
        c.close();
        // The overlay, panel and canvas must be truly deleted before the searches below.
        settle();
        EXPECT_EQ(page->panel(), c.after);
        EXPECT_EQ(page->liquify(), nullptr);
        EXPECT_EQ(page->brushTool(), BrushTool::none);
        EXPECT_FALSE(page->findChild<LiquifyOverlay*>());
        EXPECT_FALSE(page->findChild<LiquifyPanel*>());
        EXPECT_FALSE(warped());
    }
}

TEST_F(LiquifyWindowTest, TheCanvasShowsTheBaseWarpedByTheWorkingField) {
    LiquifyOverlay* overlay = openLiquify("a.jpg");
    ASSERT_TRUE(overlay);
    // With the mask hidden the canvas can be compared with the bare warped picture.
    page->liquify()->set({.size = 0.6, .showMask = false});
    stroke(overlay, {0.3, 0.3}, {{0.4, 0.4}, {0.5, 0.5}, {0.6, 0.5}});
    ASSERT_TRUE(showsNewestRevision());
    settle();

    // The viewer's picture is the unwarped base. The expected view is made apart from the canvas,
    // by applying the whole field to that base and then fitting it.
    const QImage base = viewer()->picture();
    const QImage expected = fitted(pictureOf(page->liquify()->field().apply(bgrOf(base))), viewer()->size());
    const QImage canvas = viewer()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Two pixels are cut from each side, since the fitted edges can fall between pixels and blend
    // with the background.
    const QRect photo = viewer::fitImage(base.size(), viewer()->size()).toAlignedRect().adjusted(2, 2, -2, -2);
    EXPECT_LE(largestDifference(canvas, expected, photo), 1);
    // Guards the check above: a stroke that moved nothing would make all three pictures alike and
    // pass it.
    EXPECT_GT(largestDifference(canvas, fitted(base, viewer()->size()), photo), 100)
        << "the warp shows";
}

TEST_F(LiquifyWindowTest, AStrokeOverA24MegapixelPhotoAsksTheWorkersForNoRender) {
    writePhoto("big.jpg", quadrants(6000, 4000), 10);
    openFolder();
    LiquifyOverlay* overlay = openLiquify("big.jpg");
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(showsNewestRevision());
    // The render for the opening must be over before the count is taken, or it would be blamed on
    // the stroke.
    ASSERT_TRUE(eventually([&] { return !viewer()->showsProgress(); }));
    const int rendered = previews();
    std::vector<QPointF> wave;
    // 61 points: x runs from 0.1 to 0.1 + 0.013 * 60 = 0.88 and y stays between 0.2 and 0.8, so
    // the whole wave lies on the photo.
    for (int i = 0; i <= 60; ++i) wave.emplace_back(0.1 + 0.013 * i, 0.5 + 0.3 * std::sin(i / 10.0));
    stroke(overlay, {0.1, 0.5}, wave);
    ASSERT_TRUE(showsNewestRevision());
    EXPECT_FALSE(viewer()->showsProgress());
    EXPECT_EQ(previews(), rendered);
}

TEST_F(LiquifyWindowTest, ChoosingLiquifyAgainReloadsTheStoredField) {
    LiquifyOverlay* overlay = openLiquify("a.jpg");
    ASSERT_TRUE(overlay);
    const LiquifyController* first = page->liquify();
    stroke(overlay, {0.3, 0.3}, {{0.5, 0.5}});
    // Without a stroke in the first field, the empty one below would prove nothing.
    ASSERT_FALSE(first->field().isEmpty());
    click(StudioPanel::liquify);
    // The page may have no controller while the photo is measured again, so null does not count as
    // the new one.
    ASSERT_TRUE(eventually([&] { return page->liquify() != first && page->liquify() != nullptr; }));
    settle();
    EXPECT_TRUE(page->liquify()->field().isEmpty()) << "nothing stored: the strokes are gone";
    // The old panel must have gone, not merely been covered by the new one.
    EXPECT_EQ(page->findChild<LiquifyPanel*>()->parentWidget()->findChildren<LiquifyPanel*>().size(), 1);
    ASSERT_TRUE(showsNewestRevision());
    EXPECT_EQ(&warped()->controller(), page->liquify());
}

TEST_F(LiquifyWindowTest, AfterDoneTheWorkersRenderIsTheLastWarpedPicture) {
    LiquifyOverlay* overlay = openLiquify("a.jpg");
    ASSERT_TRUE(overlay);
    page->liquify()->set({.size = 0.6});
    stroke(overlay, {0.3, 0.3}, {{0.4, 0.4}, {0.5, 0.5}, {0.6, 0.5}});
    ASSERT_TRUE(showsNewestRevision());
    // Kept before Done, which closes the tool and its canvas with it.
    const QImage lastWarped = warped()->preview().image();
    const PhotoPtr photo = library().selected();
    QTest::mouseClick(find<QPushButton>("liquify-done"), Qt::LeftButton);
    settle();
    EXPECT_EQ(page->panel(), StudioPanel::looks);
    EXPECT_TRUE(photo->adjustments().fields().liquify);
    // The edit must be in the viewer's inputs, no render may be pending and the size must match,
    // since meanDifference() needs pictures of equal size.
    ASSERT_TRUE(eventually([&] {
        return viewer()->inputs().adjustments.fields().liquify && !viewer()->showsProgress() &&
               viewer()->picture().size() == lastWarped.size();
    }));
    // The worker renders the stored edit by itself, so the two pictures need only be close: 2 of
    // 255 levels on average.
    EXPECT_LE(meanDifference(viewer()->picture(), lastWarped), 2.0);
}

TEST_F(LiquifyWindowTest, ASaveThatFailsSaysWhyAndKeepsTheToolOpen) {
    LiquifyOverlay* overlay = openLiquify("a.jpg");
    ASSERT_TRUE(overlay);
    // The side files' folder cannot be made under a regular file.
    std::ofstream(folder / ".caprivo") << "a file";
    stroke(overlay, {0.3, 0.3}, {{0.5, 0.5}});
    // The message is compared in English.
    l10n::setVietnamese(false);
    QTest::mouseClick(find<QPushButton>("liquify-done"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(snackBarText().startsWith("Could not save the liquify edit: ")) << snackBarText().toStdString();
    EXPECT_EQ(page->panel(), StudioPanel::liquify);
    EXPECT_TRUE(page->liquify());
    EXPECT_TRUE(page->findChild<LiquifyOverlay*>());
}

// `name` ends both the test's name and the screenshot's file name.
struct WindowPicture {
    const char* name;
    bool vietnamese;
};

class LiquifyWindowScreenshot : public LiquifyWindowTest, public ::testing::WithParamInterface<WindowPicture> {
protected:
    // The window made anew in the picture's language.
    LiquifyWindowScreenshot() {
        // The base constructor has already shown a page, so fonts and language are set first and
        // the page is then built again with them.
        testsupport::pinScreenshotFonts();
        l10n::setVietnamese(GetParam().vietnamese);
        page.reset();
        showPage();
    }
    // The language is global state and would carry over into later tests.
    ~LiquifyWindowScreenshot() override { l10n::setVietnamese(false); }
};

TEST_P(LiquifyWindowScreenshot, TheToolOpenWithAFrozenArea) {
    LiquifyOverlay* overlay = openLiquify("a.jpg");
    ASSERT_TRUE(overlay);
    page->liquify()->set({.tool = LiquifyTool::freeze, .size = 0.2, .pressure = 1.0});
    std::vector<QPointF> band;
    // 30 steps of 0.02 draw a level band from x = 0.2 to 0.8 at 0.6 of the height.
    for (int step = 1; step <= 30; ++step) band.emplace_back(0.2 + 0.02 * step, 0.6);
    stroke(overlay, {0.2, 0.6}, band);
    // Fields left out here are passed with their defaults, not with the values of the call before.
    page->liquify()->set({.tool = LiquifyTool::warp, .size = 0.4});
    stroke(overlay, {0.3, 0.3}, {{0.4, 0.35}, {0.5, 0.4}});
    // The last warp must be on the canvas before the window is compared, or the picture would
    // depend on timing.
    ASSERT_TRUE(showsNewestRevision());
    settle();
    EXPECT_TRUE(testsupport::matchesScreenshot(
        *page, QString("app/ui/studio/screenshots/liquify_window_%1.png").arg(GetParam().name)));
}

// The names become test suffixes, where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pictures, LiquifyWindowScreenshot,
                         ::testing::Values(WindowPicture{"en", false}, WindowPicture{"vi", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
