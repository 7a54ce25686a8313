// The liquify tool's pieces over the real controller and library: the brush and its
// overlay, the panel's Done and Cancel on the photo's stored field, and the warped preview
// that stands for the canvas's renders during a stroke.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/engine/editor_engine.h"
#include "app/ui/panels/adjust_slider.h"
#include "app/ui/panels/liquify_controller.h"
#include "app/ui/panels/liquify_overlay.h"
#include "app/ui/panels/liquify_panel.h"
#include "app/ui/panels/liquify_preview.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/zoom_transform.h"
#include "screenshot.h"
#include "tests/app/ui/panels/panel_fixture.h"
#include "tests/app/ui/panels/panel_host.h"

namespace fs = std::filesystem;

namespace {

// At 3:2 the photo has an aspect of 1.5, and an overlay of the same size turns pixels into shares
// by plain division: the point (150, 100) is the share (0.25, 0.25).
constexpr int kPhotoWidth = 600;
constexpr int kPhotoHeight = 400;

// Reads in binary mode so that no line-end translation changes the bytes. A file that cannot be
// opened reads as an empty string, so check that it exists where the difference matters.
std::string bytesOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The values are compared exactly, with no tolerance, because a replayed dab or a field read back
// from disk is expected to be identical. The four-iterator form of std::equal also answers false
// for spans of different length.
bool sameField(const LiquifyField& a, const LiquifyField& b) {
    const auto same = [](std::span<const float> x, std::span<const float> y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end());
    };
    return a.w() == b.w() && a.h() == b.h() && same(a.dx(), b.dx()) && same(a.dy(), b.dy()) &&
           same(a.freezeMask(), b.freezeMask());
}

// The displacement of the cell at photo point (x, y), in cells.
double movedAt(const LiquifyField& field, double x, double y) {
    // Cells lie row by row, and both coordinates are cut down to whole cells. In a field of 256 x
    // 171 the point (0.5, 0.5) is row 85, column 128, so index 85 * 256 + 128 = 21888. Shares must
    // stay below 1: x = 1 would land in the next row and y = 1 past the last one.
    const std::size_t k = std::size_t(y * field.h()) * field.w() + std::size_t(x * field.w());
    return std::hypot(field.dx()[k], field.dy()[k]);
}

// Uses the same cell index as movedAt. The tests read 1 as fully frozen and 0 as free.
float maskAt(const LiquifyField& field, double x, double y) {
    return field.freezeMask()[std::size_t(y * field.h()) * field.w() + std::size_t(x * field.w())];
}

// The picture the viewer would show under the overlay, fitted as the viewer fits it.
class PictureUnder : public QWidget {
public:
    explicit PictureUnder(QImage picture) : picture_(std::move(picture)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        // When the picture has the widget's own shape, it fills it. Otherwise the black fill stays
        // visible as bands beside the fitted rectangle.
        painter.drawImage(viewer::fitImage(picture_.size(), size()), picture_);
    }

private:
    QImage picture_;
};

// Expects 8-bit pixels of three channels, which OpenCV keeps as blue, green, red; hence index 2 is
// passed first to qRgb. Previews are compared with the result by QImage's ==, which looks at every
// pixel.
QImage pictureOf(const cv::Mat& bgr) {
    QImage image(bgr.cols, bgr.rows, QImage::Format_RGB32);
    for (int y = 0; y < bgr.rows; ++y)
        for (int x = 0; x < bgr.cols; ++x) {
            const cv::Vec3b pixel = bgr.at<cv::Vec3b>(y, x);
            image.setPixel(x, y, qRgb(pixel[2], pixel[1], pixel[0]));
        }
    return image;
}

class LiquifyTest : public PanelTest {
protected:
    // The panel was given a reference to the controller in `liquify`, and `screen` belongs to the
    // base class, so it would otherwise outlive that controller. Resetting both here takes the
    // widgets down while the controller still exists.
    ~LiquifyTest() override {
        screen.reset();
        under.reset();
    }

    // The photo is written before the folder is opened, so that the library finds it there and can
    // select it.
    PhotoPtr openPhoto() {
        writePhoto("a.jpg", quadrants(kPhotoWidth, kPhotoHeight), 100);
        openFolder();
        library().select(folder / "a.jpg");
        return library().selected();
    }

    fs::path sideFile(const PhotoPtr& photo) const {
        return EditorEngine::liquifyPathFor(photo->path().string());
    }

    // The tool opened on `photo` as the window opens it: over the stored field, if any.
    void openTool(const PhotoPtr& photo) {
        // The cast matters: 600 / 400 in integers would give an aspect of 1 instead of 1.5. The
        // former controller is destroyed here, and overlays or panels made earlier were built on
        // it, so make new ones before sending them input.
        liquify = std::make_unique<LiquifyController>(photo, controller->loadLiquify(*photo),
                                                      double(kPhotoWidth) / kPhotoHeight);
    }

    // The overlay over a picture of the photo's shape, at the photo's own size.
    LiquifyOverlay* showOverlay(QSize size = {kPhotoWidth, kPhotoHeight},
                                QSize imageSize = {kPhotoWidth, kPhotoHeight}) {
        // Replacing the widget also deletes the overlay that was its child, so a pointer from an
        // earlier showOverlay() is dead after this line.
        under = std::make_unique<PictureUnder>(pictureOf(quadrants(imageSize.width(), imageSize.height())));
        StudioTheme::install(under.get(), buildTheme(Brightness::light, false));
        under->resize(size);
        // Owned by `under` through Qt's parent link; the caller must not delete it.
        auto* overlay = new LiquifyOverlay(*liquify, imageSize, under.get());
        under->show();
        // Lets the show and its first paint go through before a test sends input or grabs pixels.
        QApplication::processEvents();
        return overlay;
    }

    LiquifyPanel* showPanel(QSize size = {340, 800}) {
        // The callback is the panel's only link to the test when it wants to close, so `closes`
        // tells whether Done or Cancel got that far.
        auto* panel = new LiquifyPanel(*controller, *liquify, [this] { ++closes; });
        // The whole height, as the panel column gives it.
        panel->setMinimumHeight(size.height());
        showOnScreen(size, Brightness::light, panel);
        return panel;
    }

    // A drag over the overlay through photo points, given as shares of its size.
    static void stroke(LiquifyOverlay* overlay, QPointF from, const std::vector<QPointF>& through) {
        // The shares are of the whole overlay, bands included. They equal shares of the photo only
        // where the photo fills the overlay, as it does at the default sizes: {0.3, 0.5} is then
        // the pixel (180, 200).
        const auto at = [overlay](QPointF share) {
            return QPointF(share.x() * overlay->width(), share.y() * overlay->height());
        };
        std::vector<QPointF> points;
        for (QPointF share : through) points.push_back(at(share));
        testpanels::drag(overlay, at(from), points);
    }

    template <typename T = QAbstractButton>
    T* control(const char* key) const {
        // Searches by object name, and only inside `screen`, so showPanel() must come first. An
        // unknown name, or one of another widget type, gives null.
        return screen->findChild<T*>(key);
    }

    // Declared before `under`, so that it is destroyed after it if both are still set.
    std::unique_ptr<LiquifyController> liquify;
    std::unique_ptr<PictureUnder> under;
    // Runs on over all panels of one test and is not reset by showPanel().
    int closes = 0;
};

// Each case gets a new controller and a new overlay from the loop at the end. No case saves its
// field, so each starts from an unpainted one with the default brush, whatever the case before it
// painted.
TEST_F(LiquifyTest, TheBrushOnTheOverlayKeepsItsEdgeCases) {
    struct Case {
        const char* what;
        std::function<void(LiquifyController&, LiquifyOverlay*)> check;
    };
    const Case cases[] = {
        {"a new landscape photo gets 256 x 171 cells, a portrait 171 x 256",
         [](LiquifyController& tool, LiquifyOverlay*) {
             // The longer side gets 256 cells and the other follows the aspect: 256 / 1.5 =
             // 170.67, rounded to 171. The portrait's 256 * 2 / 3 gives the same number for its
             // width.
             EXPECT_EQ(tool.field().w(), 256);
             EXPECT_EQ(tool.field().h(), 171);
             // Passing no stored field makes the controller build a new one from the aspect alone,
             // here 2:3.
             const LiquifyController portrait(tool.photo(), std::nullopt, 2.0 / 3);
             EXPECT_EQ(portrait.field().w(), 171);
             EXPECT_EQ(portrait.field().h(), 256);
             EXPECT_EQ(tool.revision(), 0);
             EXPECT_FALSE(tool.hasChanges());
         }},
        {"the first update of a Pinch stroke dabs twice at its point",
         [](LiquifyController& tool, LiquifyOverlay* overlay) {
             tool.set({.tool = LiquifyTool::pinch});
             testpanels::send(overlay, QEvent::MouseButtonPress, {150, 100}, Qt::LeftButton);
             // One press alone brings the revision to 2, since each dab counts.
             EXPECT_EQ(tool.revision(), 2);
             LiquifyField twice = LiquifyField::forAspect(1.5);
             // Rebuilds the expected field from the default brush: density 0.4 goes in as it is,
             // while the other settings are mapped to ranges. Pressure 0.2 becomes 0.32, size 0.3
             // becomes 0.067 and rate 0.1 becomes 1.9. The press at (150, 100) is the share (0.25,
             // 0.25). A change to a default or to a mapping must be repeated here.
             for (int dab = 0; dab < 2; ++dab) twice.dab(LiquifyTool::pinch, 0.25, 0.25, 0.4, 0, 0, 0.2 * 0.85 + 0.15, 0.3 * 0.19 + 0.01,
                                                                  0.1 * 9 + 1);
             EXPECT_TRUE(sameField(tool.field(), twice));
             testpanels::send(overlay, QEvent::MouseButtonRelease, {150, 100}, Qt::NoButton);
         }},
        {"the first update of a Warp stroke moves nothing but counts",
         [](LiquifyController& tool, LiquifyOverlay* overlay) {
             // No tool is set, so this also relies on Warp being the default. Warp pushes along
             // the pointer's travel, and a press has none yet.
             testpanels::send(overlay, QEvent::MouseButtonPress, {150, 100}, Qt::LeftButton);
             EXPECT_EQ(tool.revision(), 1);
             // hasChanges() is true although no cell is displaced, so it cannot stand in for a
             // look at the field itself.
             EXPECT_TRUE(tool.hasChanges());
             EXPECT_TRUE(tool.field().isEmpty());
             testpanels::send(overlay, QEvent::MouseButtonRelease, {150, 100}, Qt::NoButton);
             EXPECT_FALSE(tool.lastPoint()) << "the stroke ended with the button";
         }},
        {"warping across a frozen area leaves it in place, until Thaw frees it",
         [](LiquifyController& tool, LiquifyOverlay* overlay) {
             // Full pressure lets this one stroke bring the mask to exactly 1, which the checks
             // for a displacement of exactly 0 depend on.
             tool.set({.tool = LiquifyTool::freeze, .pressure = 1.0});
             stroke(overlay, {0.5, 0.5}, {{0.5, 0.5}});
             // A failed ASSERT leaves only this lambda; the loop goes on with the next case.
             ASSERT_EQ(maskAt(tool.field(), 0.5, 0.5), 1.f);
             // The larger brush reaches past the frozen spot, so that the same stroke can be
             // checked inside the spot and beside it.
             tool.set({.tool = LiquifyTool::warp, .size = 1.0});
             stroke(overlay, {0.3, 0.5}, {{0.5, 0.5}, {0.7, 0.5}});
             EXPECT_EQ(movedAt(tool.field(), 0.5, 0.5), 0) << "frozen";
             EXPECT_GT(movedAt(tool.field(), 0.5, 0.3), 0.5) << "beside the frozen area";
             // Back to the size the spot was frozen with, so that Thaw covers the same cells.
             tool.set({.tool = LiquifyTool::thaw, .size = 0.3});
             stroke(overlay, {0.5, 0.5}, {{0.5, 0.5}});
             EXPECT_EQ(maskAt(tool.field(), 0.5, 0.5), 0.f);
             tool.set({.tool = LiquifyTool::warp, .size = 1.0});
             stroke(overlay, {0.3, 0.5}, {{0.5, 0.5}, {0.7, 0.5}});
             EXPECT_GT(movedAt(tool.field(), 0.5, 0.5), 0.5) << "thawed";
         }},
        {"Reset all clears the freeze mask too",
         [](LiquifyController& tool, LiquifyOverlay* overlay) {
             // Paints a mask and a displacement in different places, so that the reset has both to
             // clear.
             tool.set({.tool = LiquifyTool::freeze});
             stroke(overlay, {0.5, 0.5}, {{0.6, 0.5}});
             tool.set({.tool = LiquifyTool::bloat});
             stroke(overlay, {0.2, 0.2}, {{0.2, 0.2}});
             const int before = tool.revision();
             tool.resetAll();
             // The reset counts as a revision of its own, which lets whoever follows the revision
             // see that the field has changed.
             EXPECT_EQ(tool.revision(), before + 1);
             EXPECT_TRUE(tool.field().isEmpty());
             // The mask is checked cell by cell, because an empty field is not taken as proof that
             // the mask is clear.
             const auto mask = tool.field().freezeMask();
             EXPECT_TRUE(std::all_of(mask.begin(), mask.end(), [](float m) { return m == 0; }));
         }},
        {"a stroke beyond the photo's edge dabs on the edge",
         [](LiquifyController& tool, LiquifyOverlay* overlay) {
             testpanels::send(overlay, QEvent::MouseButtonPress, {500, 200}, Qt::LeftButton);
             // Each axis is clamped by itself: 700 / 600 is cut to 1 and -50 / 400 is raised to 0,
             // which gives the top right corner.
             testpanels::send(overlay, QEvent::MouseMove, {700, -50}, Qt::LeftButton);
             EXPECT_EQ(tool.lastPoint(), QPointF(1, 0));
             testpanels::send(overlay, QEvent::MouseButtonRelease, {700, -50}, Qt::NoButton);
         }},
        {"with the frozen area hidden its cells are not drawn and stay protected",
         [](LiquifyController& tool, LiquifyOverlay* overlay) {
             tool.set({.tool = LiquifyTool::freeze, .pressure = 1.0});
             stroke(overlay, {0.5, 0.5}, {{0.5, 0.5}});
             // Grabs the parent, not the overlay, so that the pixel holds the picture with the
             // mask drawn over it. (300, 200) is the centre of the frozen spot.
             const QColor shown = overlay->parentWidget()->grab().toImage().pixelColor(300, 200);
             tool.set({.tool = LiquifyTool::warp, .size = 1.0, .showMask = false});
             const QImage hidden = overlay->parentWidget()->grab().toImage();
             EXPECT_NE(shown, hidden.pixelColor(300, 200));
             // Equality with the bare picture shows that no trace of the tint is left. It works
             // because picture and widget have the same size, so no scaling changes the pixel.
             EXPECT_EQ(hidden.pixelColor(300, 200), pictureOf(quadrants(kPhotoWidth, kPhotoHeight)).pixelColor(300, 200));
             stroke(overlay, {0.3, 0.5}, {{0.5, 0.5}, {0.7, 0.5}});
             // Hiding the mask is a matter of drawing only: the warp just made still moves nothing
             // here.
             EXPECT_EQ(movedAt(tool.field(), 0.5, 0.5), 0);
         }},
        {"the pointer over the photo is the brush's centre; leaving forgets it",
         [](LiquifyController&, LiquifyOverlay* overlay) {
             EXPECT_EQ(overlay->cursor().shape(), Qt::CrossCursor);
             // Sent without a button, so it only hovers. The hover position is kept in the
             // overlay's pixels, not in shares of the photo.
             testpanels::send(overlay, QEvent::MouseMove, {120, 80}, Qt::NoButton);
             EXPECT_EQ(overlay->hover(), QPointF(120, 80));
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(overlay, &leave);
             EXPECT_FALSE(overlay->hover());
         }},
    };
    const PhotoPtr photo = openPhoto();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openTool(photo);
        c.check(*liquify, showOverlay());
    }
}

// The photo of 1500 x 1000 is scaled by 0.4 to 600 x 400, which leaves 200 rows, 100 above and 100
// below. The point (150, 200) is then 150 / 600 = 0.25 across and (200 - 100) / 400 = 0.25 down. A
// point in the upper band, or left of the photo, is clamped to 0.
TEST_F(LiquifyTest, TheOverlayMapsPointsOntoTheFittedPhoto) {
    openTool(openPhoto());
    // A 3:2 photo in a square: bands above and below it.
    LiquifyOverlay* overlay = showOverlay({600, 600}, {1500, 1000});
    EXPECT_EQ(overlay->photoRect(), QRectF(0, 100, 600, 400));
    EXPECT_EQ(overlay->normalised({150, 200}), QPointF(0.25, 0.25));
    EXPECT_EQ(overlay->normalised({-10, 20}), QPointF(0, 0));
    // The overlay follows its parent.
    under->resize(300, 300);
    // Checked without running the event loop, so the overlay has to follow within the parent's
    // resize itself. The fit is then 300 x 200 with 50 rows above.
    EXPECT_EQ(overlay->size(), QSize(300, 300));
    EXPECT_EQ(overlay->photoRect(), QRectF(0, 50, 300, 200));
}

// Only Twirl, Pinch and Bloat use the rate. For each tile the test checks the tool, the title and
// the slider's state, then clicks the slider to see whether it really reacts.
TEST_F(LiquifyTest, TheToolTilesAndTheRateSliderFollowTheTool) {
    struct Case {
        const char* tile;
        LiquifyTool tool;
        const char* title;
        bool rate;
    };
    const Case cases[] = {
        {"liquify-tool-warp", LiquifyTool::warp, "Warp", false},
        {"liquify-tool-smooth", LiquifyTool::smooth, "Smooth", false},
        {"liquify-tool-twirl", LiquifyTool::twirl, "Twirl", true},
        {"liquify-tool-pinch", LiquifyTool::pinch, "Pinch", true},
        {"liquify-tool-bloat", LiquifyTool::bloat, "Bloat", true},
        {"liquify-tool-pushLeft", LiquifyTool::pushLeft, "Push left", false},
        {"liquify-tool-pushRight", LiquifyTool::pushRight, "Push right", false},
        {"liquify-tool-restore", LiquifyTool::restore, "Restore", false},
        {"liquify-tool-freeze", LiquifyTool::freeze, "Freeze", false},
        {"liquify-tool-thaw", LiquifyTool::thaw, "Thaw", false},
    };
    openTool(openPhoto());
    showPanel();
    auto* rate = control<AdjustSlider>("liquify-rate");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        QTest::mouseClick(control(c.tile), Qt::LeftButton);
        EXPECT_EQ(liquify->tool(), c.tool);
        EXPECT_TRUE(control(c.tile)->isChecked());
        EXPECT_EQ(control(c.tile)->accessibleName(), c.title);
        EXPECT_EQ(control<QLabel>("liquify-tool-title")->text(), c.title);
        EXPECT_EQ(rate->isEnabled(), c.rate);
        // The cast expects the slider to carry its opacity effect for every tool, at 1 when
        // enabled, rather than to drop it.
        EXPECT_EQ(static_cast<QGraphicsOpacityEffect*>(rate->graphicsEffect())->opacity(), c.rate ? 1 : 0.4);
        const double before = liquify->rate();
        // Two pixels from the right end, far from the default of 0.1, so an enabled slider must
        // change the rate. A disabled one gets no mouse input and keeps it.
        QTest::mouseClick(rate->slider(), Qt::LeftButton, {}, {rate->slider()->width() - 2, rate->slider()->height() / 2});
        EXPECT_EQ(liquify->rate() != before, c.rate);
        // Puts the rate back for the next row. Left near its maximum, the same click would change
        // nothing and the next tool with a rate would fail.
        liquify->set({.rate = 0.1});
    }
}

TEST_F(LiquifyTest, TheSlidersAndTheSwitchSetTheBrush) {
    openTool(openPhoto());
    showPanel();
    auto* size = control<AdjustSlider>("liquify-size");
    // The readout is in percent: the default size of 0.3 reads as 30.
    EXPECT_EQ(size->readout(), "30");
    size->slider()->setValue(size->slider()->maximum());
    EXPECT_EQ(liquify->size(), 1);
    QTest::mouseDClick(size->findChild<QLabel*>(), Qt::LeftButton);
    EXPECT_EQ(liquify->size(), 0.3) << "a double-click puts it back";
    // These three were not touched above, so they still show the brush's defaults, which the Pinch
    // case in the overlay test also builds on.
    for (const auto& [key, value] : {std::pair{"liquify-density", 0.4}, {"liquify-pressure", 0.2}, {"liquify-rate", 0.1}})
        EXPECT_EQ(control<AdjustSlider>(key)->value(), value) << key;
    auto* showMask = control<QCheckBox>("liquify-show-mask");
    EXPECT_TRUE(showMask->isChecked());
    QTest::mouseClick(showMask, Qt::LeftButton);
    EXPECT_FALSE(liquify->showMask());
}

TEST_F(LiquifyTest, DoneStoresTheFieldBesideThePhotoAndCloses) {
    const PhotoPtr photo = openPhoto();
    openTool(photo);
    LiquifyOverlay* overlay = showOverlay();
    // Needs at least one move after the press, since the first update of a Warp stroke displaces
    // nothing and an empty field would not be stored.
    stroke(overlay, {0.3, 0.3}, {{0.4, 0.35}, {0.5, 0.4}});
    showPanel();
    const int revision = photo->revision();
    QTest::mouseClick(control("liquify-done"), Qt::LeftButton);

    EXPECT_EQ(closes, 1);
    const std::optional<LiquifyField> stored = LiquifyField::load(sideFile(photo));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(sameField(*stored, liquify->field()));
    // A Done with changes has three effects besides the file: the flag in the adjustments, one
    // step in the history and one new revision of the photo.
    EXPECT_TRUE(photo->adjustments().fields().liquify);
    EXPECT_EQ(library().historyOf(*photo).back().label(), "Liquify");
    EXPECT_EQ(photo->revision(), revision + 1);

    // Opening again starts from the stored field; Done without a change writes nothing.
    openTool(photo);
    EXPECT_TRUE(sameField(liquify->field(), *stored));
    const auto steps = library().historyOf(*photo).size();
    showPanel();
    QTest::mouseClick(control("liquify-done"), Qt::LeftButton);
    // The count goes on from the first panel: the second Done closes too, but adds no history step
    // and no revision.
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(library().historyOf(*photo).size(), steps);
    EXPECT_EQ(photo->revision(), revision + 1);
}

TEST_F(LiquifyTest, CancelLeavesTheStoredFieldAndTheEdit) {
    const PhotoPtr photo = openPhoto();
    openTool(photo);
    stroke(showOverlay(), {0.3, 0.3}, {{0.5, 0.5}});
    // Saved through the controller rather than the panel, so `closes` is still 0 when Cancel is
    // clicked.
    controller->saveLiquify(*photo, liquify->field());
    // The bytes, the edit and the history are noted after this save, so they describe the state
    // that Cancel has to leave alone.
    const std::string bytes = bytesOf(sideFile(photo));
    const Adjustments edit = photo->adjustments();
    const auto steps = library().historyOf(*photo).size();

    openTool(photo);
    // A stroke and then a reset make the working field differ from the stored one; had Cancel
    // saved it, the side file would have changed or gone.
    stroke(showOverlay(), {0.6, 0.6}, {{0.2, 0.7}});
    liquify->resetAll();
    showPanel();
    QTest::mouseClick(control("liquify-cancel"), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(bytesOf(sideFile(photo)), bytes);
    EXPECT_EQ(photo->adjustments(), edit);
    EXPECT_EQ(library().historyOf(*photo).size(), steps);
}

// Each round first stores a real displacement and then reopens the tool, so that there is a file
// and a flag to remove. The first round's Done removes both, so the second starts without them.
TEST_F(LiquifyTest, DoneOnAFieldWithoutDisplacementRemovesTheStoredOne) {
    struct Case {
        const char* what;
        std::function<void(LiquifyController&, LiquifyOverlay*)> paint;
    };
    const Case cases[] = {
        {"Reset all", [](LiquifyController& tool, LiquifyOverlay*) { tool.resetAll(); }},
        {"a freeze mask alone",
         [](LiquifyController& tool, LiquifyOverlay* overlay) {
             // The tool opened on the stored field, so its displacement must go first; only then
             // is the mask alone in the field.
             tool.resetAll();
             tool.set({.tool = LiquifyTool::freeze});
             stroke(overlay, {0.2, 0.2}, {{0.8, 0.8}});
         }},
    };
    const PhotoPtr photo = openPhoto();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openTool(photo);
        stroke(showOverlay(), {0.3, 0.3}, {{0.5, 0.5}});
        controller->saveLiquify(*photo, liquify->field());
        ASSERT_TRUE(fs::exists(sideFile(photo)));
        ASSERT_TRUE(photo->adjustments().fields().liquify);

        openTool(photo);
        c.paint(*liquify, showOverlay());
        showPanel();
        QTest::mouseClick(control("liquify-done"), Qt::LeftButton);
        EXPECT_FALSE(fs::exists(sideFile(photo)));
        EXPECT_FALSE(photo->adjustments().fields().liquify);
        // Removing the edit is a step in the history as well, under the same label as storing it.
        EXPECT_EQ(library().historyOf(*photo).back().label(), "Liquify");
    }
}

TEST_F(LiquifyTest, ASaveThatFailsSaysWhyAndKeepsTheToolOpen) {
    const PhotoPtr photo = openPhoto();
    // The side files' folder cannot be made under a regular file.
    std::ofstream(folder / ".caprivo") << "a file";
    openTool(photo);
    stroke(showOverlay(), {0.3, 0.3}, {{0.5, 0.5}});
    const Adjustments edit = photo->adjustments();
    showPanel();
    QTest::mouseClick(control("liquify-done"), Qt::LeftButton);
    // The panel asks to close only after a save that worked, so the strokes are not lost with it.
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(toast().startsWith("Could not save the liquify edit: ")) << toast().toStdString();
    // Longer than the fixed text, so a reason follows it.
    EXPECT_GT(toast().size(), QString("Could not save the liquify edit: ").size());
    EXPECT_EQ(photo->adjustments(), edit);
    EXPECT_TRUE(liquify->hasChanges()) << "the strokes are still there to save";
}

TEST_F(LiquifyTest, TwoFingersSetOnlyTheViewTransform) {
    openTool(openPhoto());
    LiquifyOverlay* overlay = showOverlay();
    QPointingDevice* touchScreen = QTest::createTouchDevice();
    QWidget* window = overlay->window();
    // The touches are sent to the window, so points on the overlay are mapped to the window's
    // coordinates first.
    const auto at = [overlay](QPoint point) { return overlay->mapTo(overlay->window(), point); };
    // The temporary sequence sends its event when it is destroyed at the end of the statement, so
    // both fingers go down in one event.
    QTest::touchEvent(window, touchScreen).press(0, at({250, 200})).press(1, at({350, 200}));
    // The fingers move apart from 100 to 300 pixels, a spread of three times. The check asks only
    // for more than 1.5, which leaves room for travel spent before the pinch is recognised.
    for (int step = 1; step <= 5; ++step)
        QTest::touchEvent(window, touchScreen).move(0, at({250 - 20 * step, 200})).move(1, at({350 + 20 * step, 200}));
    ASSERT_TRUE(eventually([&] { return ZoomTransform::scaleOf(liquify->view()) > 1.5; }));
    EXPECT_TRUE(liquify->field().isEmpty()) << "no dab";
    EXPECT_FALSE(overlay->hover());
    QTest::touchEvent(window, touchScreen).release(0, at({150, 200})).release(1, at({450, 200}));
    QApplication::processEvents();
    EXPECT_GT(ZoomTransform::scaleOf(liquify->view()), 1.5) << "kept past the end of the gesture";
    EXPECT_TRUE(liquify->field().isEmpty());
}

// The steps build on each other in one controller and one preview, unlike the fresh tools of the
// overlay test. After each one the preview must equal a warp of the whole base, pixel for pixel,
// however much of the picture it worked out anew.
TEST_F(LiquifyTest, ThePreviewIsTheBaseWarpedByTheWorkingField) {
    struct Step {
        const char* what;
        std::function<void(LiquifyController&, LiquifyOverlay*)> paint;
    };
    const Step steps[] = {
        {"a first stroke", [](LiquifyController&, LiquifyOverlay* overlay) {
             stroke(overlay, {0.3, 0.3}, {{0.45, 0.4}, {0.6, 0.5}});
         }},
        {"a bloat at a corner, over the picture before",
         [](LiquifyController& tool, LiquifyOverlay* overlay) {
             tool.set({.tool = LiquifyTool::bloat, .size = 0.5});
             // The share (0.98, 0.02) is the pixel (588, 8), so the brush runs over two edges of
             // the photo at once.
             stroke(overlay, {0.98, 0.02}, {{0.98, 0.02}});
         }},
        {"a freeze mask alone", [](LiquifyController& tool, LiquifyOverlay* overlay) {
             tool.set({.tool = LiquifyTool::freeze});
             stroke(overlay, {0.5, 0.8}, {{0.6, 0.8}});
         }},
        {"Reset all", [](LiquifyController& tool, LiquifyOverlay*) { tool.resetAll(); }},
    };
    openTool(openPhoto());
    LiquifyOverlay* overlay = showOverlay();
    // Fine detail everywhere, so that any pixel read from elsewhere shows.
    cv::Mat base(kPhotoHeight, kPhotoWidth, CV_8UC3);
    cv::randu(base, 0, 256);
    LiquifyPreview preview;
    // The preview gets its own copy, so `base` stays untouched for the comparisons below.
    preview.setBase(base.clone());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.paint(*liquify, overlay);
        preview.show(liquify->revision(), liquify->field());
        // The warp is answered later, from the event loop; until then the preview still carries
        // the earlier revision and image.
        ASSERT_TRUE(eventually([&] { return preview.revision() == liquify->revision(); }));
        EXPECT_EQ(preview.image(), pictureOf(liquify->field().apply(base)));
    }
    // With no displacement left, the warp must give back the base exactly, without any softening
    // from resampling.
    EXPECT_EQ(preview.image(), pictureOf(base)) << "after Reset all";
}

TEST_F(LiquifyTest, ABurstOfDabsWarpsOneRevisionAtATimeAndOnlyTheNewestWaits) {
    openTool(openPhoto());
    LiquifyOverlay* overlay = showOverlay();
    LiquifyPreview preview;
    preview.setBase(quadrants(kPhotoWidth, kPhotoHeight));
    std::vector<int> shown;
    // Records the revision of each picture shown. The dereference relies on the preview having a
    // revision whenever it signals a change.
    QObject::connect(&preview, &LiquifyPreview::changed, [&] { shown.push_back(*preview.revision()); });
    QObject::connect(liquify.get(), &LiquifyController::changed,
                     [&] { preview.show(liquify->revision(), liquify->field()); });
    // Twenty pointer updates before the first warp can be answered.
    testpanels::send(overlay, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    // The press is revision 1, and with nothing else under way its warp starts at once.
    EXPECT_TRUE(preview.warping());
    // Nineteen moves make revisions 2 to 20. The event loop does not run between them, so each one
    // replaces the revision that was waiting.
    for (int step = 1; step < 20; ++step)
        testpanels::send(overlay, QEvent::MouseMove, {100.0 + 10 * step, 100}, Qt::LeftButton);
    EXPECT_TRUE(preview.revisionWaiting());
    ASSERT_TRUE(eventually([&] { return !preview.warping(); }));
    // Revision 1 was already being warped and 20 was the last to wait; those between are never
    // shown.
    EXPECT_EQ(shown, (std::vector<int>{1, 20}));
    EXPECT_EQ(preview.image(), pictureOf(liquify->field().apply(quadrants(kPhotoWidth, kPhotoHeight))));

    // A warp of a former base is not shown.
    testpanels::send(overlay, QEvent::MouseMove, {400, 120}, Qt::LeftButton);
    preview.setBase(quadrants(kPhotoWidth, kPhotoHeight) * 0.5);
    testpanels::send(overlay, QEvent::MouseMove, {420, 130}, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !preview.warping(); }));
    EXPECT_EQ(shown, (std::vector<int>{1, 20, 22}));
}

// The name becomes part of both the test's name and the picture's file name, as in
// liquify_en_panel.png.
struct LiquifyPicture {
    const char* name;
    bool vietnamese;
};

class LiquifyScreenshot : public LiquifyTest, public ::testing::WithParamInterface<LiquifyPicture> {};

TEST_P(LiquifyScreenshot, ThePanelAndAFrozenAreaUnderTheBrush) {
    testsupport::pinScreenshotFonts();
    // Set before the panel is built, so that its texts are made in the language of the picture.
    l10n::setVietnamese(GetParam().vietnamese);
    const QString base = QString("app/ui/studio/screenshots/liquify_%1").arg(GetParam().name);
    openTool(openPhoto());
    LiquifyPanel* panel = showPanel({340, 800});
    EXPECT_TRUE(testsupport::matchesScreenshot(*panel, base + "_panel.png"));

    // A small picture in a wider layer, a frozen band across it and the brush over it.
    LiquifyOverlay* overlay = showOverlay({320, 180}, {150, 100});
    // A thin brush at full pressure, so that the band is narrow and its mask strong enough to see.
    liquify->set({.tool = LiquifyTool::freeze, .size = 0.1, .pressure = 1.0});
    std::vector<QPointF> band;
    // Starting from (0.2, 0.4), the points run to (0.8, 0.64). On a layer 320 wide they are 8
    // pixels apart, close enough to follow the line evenly.
    for (int step = 1; step <= 24; ++step) band.emplace_back(0.2 + 0.025 * step, 0.4 + 0.01 * step);
    stroke(overlay, {0.2, 0.4}, band);
    // Moves without a button, so the brush is drawn at this point and nothing more is frozen.
    testpanels::send(overlay, QEvent::MouseMove, {190, 70}, Qt::NoButton);
    EXPECT_TRUE(testsupport::matchesScreenshot(*under, base + "_mask.png"));
    // The language is shared by the whole program, so it is put back for the tests that follow.
    // The picture checks are EXPECTs, so a mismatch does not skip this line.
    l10n::setVietnamese(false);
}

// The last argument names each run after its picture, so a failure reads as en or vi instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Pictures, LiquifyScreenshot,
                         ::testing::Values(LiquifyPicture{"en", false}, LiquifyPicture{"vi", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
