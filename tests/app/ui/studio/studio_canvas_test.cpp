// What lies over the studio canvas: the shutter's countdown, the "ORIGINAL" tag over the
// unedited photo, the histogram card and its feed from the viewer's previews, the drop hint;
// and the notice of a failed shot.
#include <QBuffer>
#include <QLabel>
#include <QPointer>
#include <QSemaphore>
#include <QThreadPool>
#include <chrono>
#include <memory>
#include <numeric>
#include <gtest/gtest.h>

#include "app/l10n/tr.h"
#include "app/mobile/histogram.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/studio_canvas.h"
#include "screenshot.h"
#include "studio_fixture.h"

namespace {

// While alive, every thread of Qt's pool waits: work handed to it stays unfinished.
class HeldPool {
public:
    HeldPool() {
        for (int thread = 0; thread < threads_; ++thread) pool_.start([hold = hold_] { hold->acquire(); });
    }
    ~HeldPool() { hold_->release(threads_); }
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;

private:
    QThreadPool& pool_ = *QThreadPool::globalInstance();
    const int threads_ = pool_.maxThreadCount();
    // Shared with the waiting threads, which may still be leaving it when this is gone.
    std::shared_ptr<QSemaphore> hold_ = std::make_shared<QSemaphore>();
};

using namespace std::chrono_literals;

// The pixels of a picture already at the histogram's width.
constexpr qint64 kPixels = 160 * 120;

QByteArray png(QColor colour) {
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

class StudioCanvasTest : public StudioTest {
protected:
    // In the middle of its histogram bin, so that a level's rounding keeps it there.
    static constexpr int kGrey = 114;

    StudioCanvas* canvas() const { return find<StudioCanvas>("studio-canvas"); }
    PhotoViewer* viewer() const { return canvas()->viewer(); }
    QWidget* overlay(const char* key) const { return canvas()->findChild<QWidget*>(key); }
    bool shown(const char* key) const { return overlay(key)->isVisible(); }

    // A photo of one flat grey, so that an edit of its exposure shows in every pixel.
    void openGreyPhoto() {
        writePhoto("grey.jpg", cv::Mat(kHeight, kWidth, CV_8UC3, cv::Scalar(kGrey, kGrey, kGrey)), 100);
        openFolder();
    }

    void select(const std::string& name) {
        library().select(folder / name);
        QApplication::processEvents();
    }

    // The grey level the viewer shows right of its centre (on the edited side while split).
    int shownGrey() const {
        const QImage picture = viewer()->grab().toImage();
        return picture.pixelColor(picture.width() * 3 / 4, picture.height() / 2).green();
    }

    bool showsGrey(int level) const {
        return eventually([&] { return viewer() && !viewer()->imageSize().isEmpty() && std::abs(shownGrey() - level) <= 6; });
    }

    // Until every count started has ended and its result has reached the window.
    void settle() {
        QThreadPool::globalInstance()->waitForDone();
        ASSERT_TRUE(eventually([&] { return !page->histogramBusy(); }));
    }

    // The snack bars over the window, the newest last.
    std::vector<QLabel*> snackBars() const {
        std::vector<QLabel*> texts;
        for (QWidget* bar : page->findChildren<QWidget*>("snack-bar", Qt::FindDirectChildrenOnly))
            texts.push_back(bar->findChild<QLabel*>());
        return texts;
    }
};

TEST_F(StudioCanvasTest, TheCountdownShowsItsSecondsOverTheEmptyStateThenGoes) {
    showPage();
    tether().setCountdown(2);
    ASSERT_TRUE(find<QWidget>("empty-state")->isVisible());
    EXPECT_FALSE(shown("countdown"));
    controller->shutter().shoot();
    auto* countdown = static_cast<QLabel*>(overlay("countdown"));
    EXPECT_TRUE(countdown->isVisible());
    EXPECT_EQ(countdown->text(), "2");
    EXPECT_EQ(countdown->geometry(), canvas()->rect());
    EXPECT_TRUE(countdown->testAttribute(Qt::WA_TransparentForMouseEvents));
    time.advance(1s);
    EXPECT_EQ(countdown->text(), "1");
    time.advance(1s);
    EXPECT_FALSE(countdown->isVisible()) << "the shot fired, the number goes";
    EXPECT_TRUE(find<QWidget>("empty-state")->isVisible());
    // No camera takes it: the shot ends at once with its error.
    ASSERT_TRUE(eventually([&] { return !controller->shutter().busy(); }));
}

TEST_F(StudioCanvasTest, EachFailedShotIsToldOnceInTheOperatorsWordsAndASuccessIsNot) {
    start();
    tether().setCountdown(0);
    showPage();
    const auto shootAndWait = [&] {
        page->shoot();
        ASSERT_TRUE(controller->shutter().busy());
        ASSERT_TRUE(passTimeUntil([&] { return !controller->shutter().busy(); }));
        QApplication::processEvents();
    };
    shootAndWait();
    ASSERT_EQ(controller->shutter().lastError(), std::nullopt);
    EXPECT_TRUE(snackBars().empty()) << "a shot that worked";

    fujifilm->setOperation(ptp::kInitiateCapture, [](const tethra::simcam::SimRequest&) {
        return tethra::simcam::SimReply{0x2019, {}, nullptr};
    });
    shootAndWait();
    std::vector<QLabel*> bars = snackBars();
    ASSERT_EQ(bars.size(), 1u);
    // The body answers Device Busy to the release, which it gives when it cannot focus.
    EXPECT_EQ(bars[0]->text(),
              "The camera could not focus. Step back a little; if it keeps happening, turn the camera off and on again.");
    const QPointer<QLabel> first = bars[0];

    l10n::setVietnamese(true);
    shootAndWait();
    bars = snackBars();
    ASSERT_EQ(bars.size(), 1u) << "the second notice replaces the first";
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(bars[0]->text(),
              QString::fromUtf8("Máy ảnh không lấy nét được. Hãy lùi ra xa một chút; nếu vẫn lỗi, tắt máy ảnh rồi bật lại."));
}

TEST_F(StudioCanvasTest, TheUneditedPhotoIsRenderedWithoutItsEditUnderTheOriginalTag) {
    openGreyPhoto();
    showPage();
    select("grey.jpg");
    ASSERT_TRUE(showsGrey(kGrey));
    library().setAdjustments(*library().selected(), Adjustments({.exposure = 1}), "Exposure");
    ASSERT_TRUE(eventually([&] { return shownGrey() > 160; })) << "the edit brightens the photo";
    const int edited = shownGrey();
    page->setCompare(true);

    struct Case {
        const char* name;
        bool showOriginal, peek;
    };
    for (const Case& c : {Case{"show original", true, false}, Case{"peek", false, true}}) {
        SCOPED_TRACE(c.name);
        page->setShowOriginal(c.showOriginal);
        page->setPeek(c.peek);
        EXPECT_EQ(viewer()->inputs().adjustments, Adjustments());
        EXPECT_FALSE(viewer()->inputs().compare) << "nothing to compare the unedited photo with";
        EXPECT_TRUE(showsGrey(kGrey));
        EXPECT_TRUE(shown("original-tag"));
        EXPECT_TRUE(overlay("original-tag")->testAttribute(Qt::WA_TransparentForMouseEvents));
        page->setShowOriginal(false);
        page->setPeek(false);
        EXPECT_FALSE(shown("original-tag"));
        EXPECT_TRUE(viewer()->inputs().compare);
        EXPECT_TRUE(showsGrey(edited));
    }
}

TEST_F(StudioCanvasTest, ThePreviewsHistogramShowsInTheTopRightCorner) {
    openGreyPhoto();
    showPage();
    page->setShowHistogram(true);
    select("grey.jpg");
    ASSERT_TRUE(eventually([&] { return page->histogram().has_value() && !page->histogramBusy(); }));
    const Histogram& histogram = *page->histogram();
    const qint64 pixels = std::accumulate(histogram.luminance.begin(), histogram.luminance.end(), qint64(0));
    EXPECT_EQ(pixels, histogram.luminance[kGrey / 4]) << "one grey, one bin";
    auto* card = static_cast<HistogramCard*>(overlay("histogram-card"));
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->histogram(), histogram);
    EXPECT_EQ(card->geometry().topRight(), QPoint(canvas()->width() - 1 - 24, 24));
}

TEST_F(StudioCanvasTest, WithTheHistogramOffNoneIsCountedAndSwitchingOnWaitsForTheNextPreview) {
    openGreyPhoto();
    showPage();
    select("grey.jpg");
    ASSERT_TRUE(showsGrey(kGrey));
    settle();
    EXPECT_FALSE(page->histogram());
    page->setShowHistogram(true);
    EXPECT_FALSE(page->histogramBusy());
    EXPECT_FALSE(shown("histogram-card")) << "nothing counted before";
    library().setAdjustments(*library().selected(), Adjustments({.exposure = 1}), "Exposure");
    ASSERT_TRUE(eventually([&] { return page->histogram().has_value(); }));
    EXPECT_TRUE(shown("histogram-card"));
}

TEST_F(StudioCanvasTest, APreviewThatComesWhileOneIsCountedIsSkipped) {
    openGreyPhoto();
    showPage();
    select("grey.jpg");
    ASSERT_TRUE(showsGrey(kGrey));
    page->setShowHistogram(true);
    const auto& feed = viewer()->onRendered();
    {
        // The first count is still running when the second preview comes, however fast the
        // machine.
        const HeldPool held;
        feed(png(Qt::white));
        EXPECT_TRUE(page->histogramBusy());
        feed(png(Qt::black));
    }
    settle();
    ASSERT_TRUE(page->histogram());
    EXPECT_EQ(page->histogram()->luminance[63], kPixels) << "the white preview's";
    EXPECT_EQ(page->histogram()->luminance[0], 0) << "the black one was not queued either";

    // A count that fails leaves the histogram shown and the feed free for the next.
    feed(QByteArray("no picture"));
    settle();
    EXPECT_EQ(page->histogram()->luminance[63], kPixels);
    feed(png(Qt::black));
    settle();
    EXPECT_EQ(page->histogram()->luminance[0], kPixels);
}

TEST_F(StudioCanvasTest, TheLastHistogramIsKeptWhileSwitchedOff) {
    openGreyPhoto();
    showPage();
    select("grey.jpg");
    ASSERT_TRUE(showsGrey(kGrey));
    page->setShowHistogram(true);
    viewer()->onRendered()(png(Qt::white));
    settle();
    ASSERT_TRUE(shown("histogram-card"));
    page->setShowHistogram(false);
    EXPECT_FALSE(shown("histogram-card"));
    viewer()->onRendered()(png(Qt::black));
    EXPECT_FALSE(page->histogramBusy()) << "nothing counted while off";
    page->setShowHistogram(true);
    EXPECT_TRUE(shown("histogram-card")) << "at once, with the histogram of before";
    EXPECT_EQ(page->histogram()->luminance[63], kPixels);
}

TEST_F(StudioCanvasTest, ACountEndingAfterTheWindowClosedChangesNothing) {
    openGreyPhoto();
    showPage();
    select("grey.jpg");
    ASSERT_TRUE(showsGrey(kGrey));
    page->setShowHistogram(true);
    {
        const HeldPool held;
        viewer()->onRendered()(png(Qt::white));
        ASSERT_TRUE(page->histogramBusy());
        page.reset();
    }
    QThreadPool::globalInstance()->waitForDone();
    // The count's end reaches the UI loop and finds no window.
    testsupport::drainUiQueue();
    QApplication::processEvents();
}

TEST_F(StudioCanvasTest, TheDropHintCoversTheCanvasWhileFilesAreDragged) {
    showPage();
    EXPECT_FALSE(shown("drop-hint"));
    page->setDragging(true);
    EXPECT_TRUE(shown("drop-hint"));
    EXPECT_EQ(overlay("drop-hint")->geometry(), canvas()->rect());
    EXPECT_TRUE(overlay("drop-hint")->testAttribute(Qt::WA_TransparentForMouseEvents));
    page->setDragging(false);
    EXPECT_FALSE(shown("drop-hint"));
}

// The canvas alone, in English and in Vietnamese, light theme.
class CanvasScreenshot : public StudioCanvasTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        testsupport::pinScreenshotFonts();
        l10n::setVietnamese(GetParam());
    }

    bool matches(const char* name) {
        QApplication::processEvents();
        return testsupport::matchesScreenshot(*canvas(), QString("app/ui/studio/screenshots/canvas_%1_%2.png")
                                                             .arg(name, GetParam() ? "vi" : "en"));
    }

    // The quadrants photo selected, once the viewer shows it.
    void showQuadrants(const std::function<void()>& beforeSelecting = [] {}) {
        writePhoto("a.jpg", quadrants(), 100);
        openFolder();
        showPage({1100, 700});
        beforeSelecting();
        select("a.jpg");
        ASSERT_TRUE(eventually([&] { return !viewer()->imageSize().isEmpty(); }));
    }
};

TEST_P(CanvasScreenshot, TheOriginalTagAndTheHistogramCardOverAPhoto) {
    ASSERT_NO_FATAL_FAILURE(showQuadrants([&] {
        page->setShowHistogram(true);
        page->setShowOriginal(true);
    }));
    ASSERT_TRUE(eventually([&] { return shown("histogram-card"); }));
    EXPECT_TRUE(matches("original_histogram"));
}

TEST_P(CanvasScreenshot, TheCountdownOverTheEmptyState) {
    showPage({1100, 700});
    tether().setCountdown(3);
    controller->shutter().shoot();
    EXPECT_TRUE(matches("countdown"));
}

TEST_P(CanvasScreenshot, TheDropHintOverAPhoto) {
    ASSERT_NO_FATAL_FAILURE(showQuadrants());
    page->setDragging(true);
    EXPECT_TRUE(matches("drop_hint"));
}

INSTANTIATE_TEST_SUITE_P(Languages, CanvasScreenshot, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "vietnamese" : "english"; });

}  // namespace
