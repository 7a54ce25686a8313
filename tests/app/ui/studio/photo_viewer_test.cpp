// The photo viewer over a renderer the test answers by hand: when it renders, what it keeps,
// what it drops, and the before/after split.
#include <QPromise>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <qcoro/qcorofuture.h>
#include <stdexcept>

#include "app/l10n/tr.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/shared_renders.h"
#include "app/ui/theme/studio_theme.h"

namespace {

using Jpeg = PhotoViewer::Jpeg;

// The colour is in OpenCV's blue, green, red order, so {0, 0, 255} is red, and cv::Mat takes rows
// before columns, hence the height first. JPEG is lossy, so tests compare a drawn colour with a
// threshold, not with the exact value.
Jpeg flat(int width, int height, cv::Scalar bgr) {
    Jpeg jpeg;
    cv::imencode(".jpg", cv::Mat(height, width, CV_8UC3, bgr), jpeg);
    return jpeg;
}

// Both pictures have one size, so shown({120, 80}) can't tell them apart; a test that needs to
// know which one is up reads a pixel with colorAt().
const Jpeg kRed = flat(120, 80, {0, 0, 255});
const Jpeg kGreen = flat(120, 80, {0, 255, 0});

// Every render asked, each finished or failed when the test says so; an empty answer fails.
struct ScriptedRenderer {
    // The promise is shared between this record and the suspended coroutine, so the test can
    // finish it long after the renderer returned.
    struct Call {
        std::string path;
        Adjustments adjustments;
        int size;
        std::shared_ptr<QPromise<Jpeg>> result;
    };

    // The function it returns holds a pointer to this object, which must therefore outlive every
    // caller that may still ask for a render. The call is recorded before the first suspension, so
    // it is in the list as soon as the renderer has been called.
    PhotoViewer::Renderer renderer() {
        return [this](std::string path, Adjustments adjustments, int size,
                      std::optional<LiquifyField>) -> QCoro::Task<Jpeg> {
            auto promise = std::make_shared<QPromise<Jpeg>>();
            promise->start();
            calls.push_back({std::move(path), std::move(adjustments), size, promise});
            QFuture<Jpeg> future = promise->future();
            Jpeg jpeg = co_await future;
            // Thrown after the await, so the failure reaches the caller through the task, like
            // that of a render which started and then broke. Its text is what the tests expect to
            // read back.
            if (jpeg.empty()) throw std::runtime_error("broken file");
            co_return jpeg;
        };
    }

    // Call it once for each index, and only after calls() has confirmed that the render was asked,
    // since at() throws for an index that isn't there. It runs no event loop itself, so a test has
    // to wait before it looks at the viewer.
    void answer(std::size_t call, Jpeg jpeg) {
        calls.at(call).result->addResult(std::move(jpeg));
        calls.at(call).result->finish();
    }

    // In the order asked. For a photo just opened, index 0 is the after image and index 1 the
    // before image.
    std::vector<Call> calls;
};

class PhotoViewerTest : public ::testing::Test {
protected:
    PhotoViewerTest() { l10n::setVietnamese(false); }

    void open(ViewerInputs inputs) { open(std::move(inputs), script.renderer()); }
    void open(ViewerInputs inputs, PhotoViewer::Renderer renderer) {
        viewer = std::make_unique<PhotoViewer>(std::move(inputs), std::move(renderer));
        StudioTheme::install(viewer.get(), buildTheme(Brightness::light, false));
        // The size is fixed because tests use its numbers: the divider at half of 400, the sample
        // points at height 150 and the mark's place in the corner.
        viewer->resize(400, 300);
        viewer->show();
    }

    // True only for exactly this many renders since the test began. It waits up to five seconds
    // for the count to be reached, then a little longer, so calls(3) fails both when a third
    // render never comes and when a fourth follows it.
    bool calls(std::size_t count) {
        (void)QTest::qWaitFor([&] { return script.calls.size() >= count; }, 5000);
        // Give a wrong extra render the time to show up.
        QTest::qWait(30);
        return script.calls.size() == count;
    }

    // Compares the picture's own size, not the size it is drawn at in the widget.
    bool shown(QSize size) {
        return QTest::qWaitFor([&] { return viewer->imageSize() == size; }, 5000);
    }

    // Answers the first render of a photo (after and before image) and waits for it.
    void settleFirst(const Jpeg& after = kGreen, const Jpeg& before = kRed) {
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(calls(2));
        script.answer(0, after);
        script.answer(1, before);
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->hasBeforeImage(); }, 5000));
    }

    // Paints the widget into an image and reads one pixel of it, so the point is in widget
    // coordinates as long as the device pixel ratio is 1.
    QColor colorAt(QPoint at) { return viewer->grab().toImage().pixelColor(at); }

    // Declared before the viewer, so it is destroyed after it; the viewer's renderer points into
    // this object.
    ScriptedRenderer script;
    std::unique_ptr<PhotoViewer> viewer;
};

TEST_F(PhotoViewerTest, ABurstOfEditsRendersOnceMoreWithTheFinalValue) {
    open({.path = "/photos/a.jpg"});
    settleFirst();
    viewer->setInputs({.path = "/photos/a.jpg", .adjustments = Adjustments({.exposure = 0.1})});
    // Exposure leaves the before image valid, so the edit asks for one render, not two. It stays
    // unanswered while the next three edits arrive.
    ASSERT_TRUE(calls(3));
    for (double exposure : {0.2, 0.3, 0.4})
        viewer->setInputs({.path = "/photos/a.jpg", .adjustments = Adjustments({.exposure = exposure})});
    EXPECT_TRUE(calls(3)) << "one render runs, the others wait as one";
    script.answer(2, kGreen);
    ASSERT_TRUE(calls(4));
    // 0.2 and 0.3 were overwritten while they waited and are never rendered.
    EXPECT_EQ(script.calls[3].adjustments, Adjustments({.exposure = 0.4}));
}

TEST_F(PhotoViewerTest, APhotoSwitchedMidRenderNeverShows) {
    open({.path = "/photos/a.jpg"});
    ASSERT_TRUE(calls(2));
    viewer->setInputs({.path = "/photos/b.jpg"});
    // The old photo's answers are 50 by 100, so either of them would make imageSize() non-empty if
    // it were applied.
    script.answer(0, flat(50, 100, {0, 0, 255}));
    script.answer(1, flat(50, 100, {0, 0, 255}));
    // Besides counting, this runs the event loop after the late answers, which gives them the
    // chance to show before the size is checked.
    ASSERT_TRUE(calls(4));
    EXPECT_TRUE(viewer->imageSize().isEmpty()) << "the first photo's render was shown";
    EXPECT_EQ(script.calls[2].path, "/photos/b.jpg");
    script.answer(2, kGreen);
    script.answer(3, kRed);
    EXPECT_TRUE(shown({120, 80}));
}

TEST_F(PhotoViewerTest, ANewSourceVersionDropsBothPicturesAndRendersAgain) {
    open({.path = "/photos/a.jpg"});
    settleFirst();
    // The path and the adjustments equal the previous ones; the version alone has to make the
    // inputs count as changed.
    viewer->setInputs({.path = "/photos/a.jpg", .sourceVersion = 1});
    // Checked without waiting: setInputs() itself has to drop the old pictures, not the render
    // that follows.
    EXPECT_TRUE(viewer->imageSize().isEmpty());
    EXPECT_FALSE(viewer->hasBeforeImage());
    EXPECT_TRUE(calls(4)) << "after and before again, for equal adjustments";
}

TEST_F(PhotoViewerTest, ExposureKeepsTheBeforeImageAndCropRenewsIt) {
    open({.path = "/photos/a.jpg"});
    settleFirst();
    viewer->setInputs({.path = "/photos/a.jpg", .adjustments = Adjustments({.exposure = 0.5})});
    // Three and not four: only the after image is asked again.
    ASSERT_TRUE(calls(3));
    script.answer(2, kGreen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !script.calls[2].result->future().isRunning(); }, 5000));

    // Exposure stays at 0.5, so the crop is the only difference from the inputs before.
    const Adjustments cropped({.exposure = 0.5, .crop = CropRatio::r1x1});
    viewer->setInputs({.path = "/photos/a.jpg", .adjustments = cropped});
    // Two more than before, since both sides of the comparison need the new framing.
    ASSERT_TRUE(calls(5));
    EXPECT_EQ(script.calls[3].adjustments, cropped);
    // The before image takes the edit's geometry and nothing else, so the exposure must not be in
    // it.
    EXPECT_EQ(script.calls[4].adjustments, cropped.geometryOnly());
}

TEST_F(PhotoViewerTest, EqualInputsRenderNothing) {
    open({.path = "/photos/a.jpg", .previewSize = 2400});
    settleFirst();
    viewer->setInputs({.path = "/photos/a.jpg", .previewSize = 2400});
    // Two calls exist already, so this returns after the short extra wait, in which a needless
    // third render would be noticed.
    EXPECT_TRUE(calls(2));
    viewer->setInputs({.path = "/photos/a.jpg", .previewSize = 3200});
    // A new preview size renders the after image alone; the before image is kept at the size it
    // had.
    EXPECT_TRUE(calls(3));
    EXPECT_EQ(script.calls[2].size, 3200);
}

TEST_F(PhotoViewerTest, AFailureShowsItsTextAndTheNextRenderClearsIt) {
    std::vector<QByteArray> rendered;
    open({.path = "/photos/a.jpg"});
    // Set before any answer is given, so no landed render can be missed.
    viewer->setOnRendered([&](const QByteArray& bytes) { rendered.push_back(bytes); });
    ASSERT_TRUE(calls(2));
    script.answer(0, {});
    script.answer(1, kRed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->errorText().has_value(); }, 5000));
    EXPECT_EQ(*viewer->errorText(), "broken file");
    EXPECT_TRUE(rendered.empty());

    viewer->setInputs({.path = "/photos/a.jpg", .adjustments = Adjustments({.exposure = 0.2})});
    ASSERT_TRUE(calls(4)) << "no before image was kept, so both render";
    script.answer(2, kGreen);
    script.answer(3, kRed);
    ASSERT_TRUE(shown({120, 80}));
    EXPECT_FALSE(viewer->errorText());
    // One report for the pair: the callback gets the after image's bytes, and neither the before
    // image nor the failed render is reported.
    ASSERT_EQ(rendered.size(), 1u);
    EXPECT_EQ(rendered[0].size(), qsizetype(kGreen.size()));
}

TEST_F(PhotoViewerTest, ABeforeImageThatFailsShowsItsTextAndAppliesNeitherPicture) {
    std::vector<QByteArray> rendered;
    open({.path = "/photos/a.jpg"});
    viewer->setOnRendered([&](const QByteArray& bytes) { rendered.push_back(bytes); });
    ASSERT_TRUE(calls(2));
    // The after picture comes first and starts its decode; then the before image fails.
    script.answer(0, kGreen);
    script.answer(1, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->errorText().has_value(); }, 5000));
    EXPECT_EQ(*viewer->errorText(), "broken file");
    // The after picture was good, but the two are applied together, so one failure withholds both.
    EXPECT_TRUE(viewer->imageSize().isEmpty());
    EXPECT_FALSE(viewer->hasBeforeImage());
    EXPECT_TRUE(rendered.empty());

    viewer->setInputs({.path = "/photos/a.jpg", .adjustments = Adjustments({.exposure = 0.2})});
    ASSERT_TRUE(calls(4)) << "the view was left free for the next render";
    script.answer(2, kGreen);
    script.answer(3, kRed);
    EXPECT_TRUE(shown({120, 80}));
}

TEST_F(PhotoViewerTest, TheSplitShowsBeforeLeftOfTheDividerAndFollowsClicks) {
    open({.path = "/photos/a.jpg", .compare = true});
    settleFirst(kGreen, kRed);
    EXPECT_DOUBLE_EQ(viewer->split(), 0.5);
    // The divider starts at x = 200, so these points lie on either side of it. A 120 by 80 picture
    // fitted into 400 by 300 is 400 by 266.7 from y = 16.7, so y = 150 is well inside it.
    const QPoint left(60, 150);
    const QPoint right(340, 150);
    EXPECT_GT(colorAt(left).red(), 200);
    EXPECT_GT(colorAt(right).green(), 200);

    QTest::mouseClick(viewer.get(), Qt::LeftButton, {}, QPoint(0, 150));
    EXPECT_DOUBLE_EQ(viewer->split(), 0);
    EXPECT_GT(colorAt(left).green(), 200) << "split 0 shows only the after image";

    // One pixel past the last column: 400 / 400 gives exactly 1, where a click on column 399 would
    // give 0.9975.
    QTest::mouseClick(viewer.get(), Qt::LeftButton, {}, QPoint(viewer->width(), 150));
    EXPECT_DOUBLE_EQ(viewer->split(), 1);
    EXPECT_GT(colorAt(right).red(), 200) << "split 1 shows only the before image";
}

TEST_F(PhotoViewerTest, TheMarkStandsOverThePictureWhileAnEditRendersAndGoesWithTheLast) {
    const auto mark = [&] { return viewer->findChild<QWidget*>("viewer-progress"); };
    const auto edit = [&](double exposure) {
        viewer->setInputs({.path = "/photos/a.jpg", .adjustments = Adjustments({.exposure = exposure})});
    };
    open({.path = "/photos/a.jpg"});
    EXPECT_FALSE(viewer->showsProgress()) << "no picture yet: the spinner in the middle says it";
    settleFirst();
    EXPECT_FALSE(viewer->showsProgress());

    edit(0.1);
    // No events run between the edit and this check, so the mark has to be due from setInputs()
    // on.
    EXPECT_TRUE(viewer->showsProgress()) << "due at once, before the render starts";
    ASSERT_TRUE(calls(3));
    edit(0.2);
    // Red for the first edit and green for the last, so the colour read below tells which of them
    // stayed.
    script.answer(2, kRed);
    ASSERT_TRUE(calls(4));
    EXPECT_TRUE(viewer->showsProgress()) << "the waiting render began";
    // The mark is 20 pixels square and 12 from the edges: 400 - 20 - 12 = 368 from the left.
    EXPECT_EQ(mark()->geometry(), QRect(400 - 20 - 12, 12, 20, 20)) << "top right";
    script.answer(3, kGreen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer->showsProgress(); }, 5000));
    EXPECT_GT(colorAt({200, 150}).green(), 200) << "the last render is shown";

    edit(0.3);
    ASSERT_TRUE(calls(5));
    script.answer(4, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->errorText().has_value(); }, 5000));
    EXPECT_FALSE(viewer->showsProgress()) << "a failure ends the wait";

    edit(0.4);
    ASSERT_TRUE(calls(6));
    // The sixth render is still open here; changing the photo must end the mark without waiting
    // for its answer.
    viewer->setInputs({.path = "/photos/b.jpg"});
    EXPECT_FALSE(viewer->showsProgress()) << "another photo has no picture to stand over";
}

// The number of renders that reach the script. With no edit or with geometry alone, the after
// image's adjustments equal the before image's, so one render serves both; exposure makes them
// differ, which takes two.
struct OpenedWith {
    const char* what;
    Adjustments adjustments;
    std::size_t renders;
};

class SharedRendersTest : public PhotoViewerTest, public ::testing::WithParamInterface<OpenedWith> {};

// A photo opened with an edit of geometry alone asks for the same picture twice at once.
TEST_P(SharedRendersTest, APhotoOpenedRendersEachDistinctPictureOnce) {
    open({.path = "/photos/a.jpg", .adjustments = GetParam().adjustments, .compare = true},
         viewer::sharingRenders(script.renderer()));
    ASSERT_TRUE(calls(GetParam().renders));
    for (std::size_t call = 0; call < GetParam().renders; ++call) script.answer(call, kGreen);
    // The script ignores the adjustments, so even the square crop is answered with a 120 by 80
    // picture.
    ASSERT_TRUE(shown({120, 80}));
    EXPECT_TRUE(viewer->hasBeforeImage()) << "the split has both sides";
}

INSTANTIATE_TEST_SUITE_P(
    Edits, SharedRendersTest,
    ::testing::Values(OpenedWith{"none", Adjustments(), 1},
                      OpenedWith{"crop", Adjustments({.crop = CropRatio::r1x1, .rotation = 90}), 1},
                      OpenedWith{"exposure", Adjustments({.exposure = 0.5}), 2}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(PhotoViewerTest, ASharedRenderThatFailsFailsEveryCallerAndIsNotKept) {
    const PhotoViewer::Renderer shared = viewer::sharingRenders(script.renderer());
    QStringList failures;
    int ended = 0;
    // Runs up to its await as soon as it is called, so the returned task can be dropped. It uses
    // the test's locals by reference, so each one started must have ended before the test returns.
    const auto ask = [&]() -> QCoro::Task<> {
        try {
            auto rendering = shared("/photos/a.jpg", Adjustments(), 1800, std::nullopt);
            co_await rendering;
        } catch (const std::exception& error) {
            failures << QString::fromUtf8(error.what());
        }
        // Counted after success and failure alike, which is what lets the test wait for the third
        // caller.
        ++ended;
    };
    ask();
    ask();
    ASSERT_TRUE(calls(1));
    script.answer(0, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures.size() == 2; }, 5000));
    EXPECT_EQ(failures, QStringList({"broken file", "broken file"}));

    ask();
    EXPECT_TRUE(calls(2)) << "a render that ended is asked anew";
    script.answer(1, kGreen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended == 3; }, 5000));
    EXPECT_EQ(failures.size(), 2);
}

TEST_F(PhotoViewerTest, RendersWithALiquifyFieldAreNeverShared) {
    const PhotoViewer::Renderer shared = viewer::sharingRenders(script.renderer());
    const LiquifyField field = LiquifyField::forAspect(1.5);
    auto first = shared("/photos/a.jpg", Adjustments(), 1800, field.copy());
    auto second = shared("/photos/a.jpg", Adjustments(), 1800, field.copy());
    // Path, adjustments, size and field are all equal, and still each request gets a render of its
    // own.
    EXPECT_TRUE(calls(2));
    script.answer(0, kGreen);
    script.answer(1, kGreen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isReady() && second.isReady(); }, 5000));
}

TEST(ViewerFit, FitsWholeAndCentres) {
    // The smaller ratio wins: 800 / 600 = 1.333 against 600 / 400 = 1.5. The height becomes
    // 533.33, and half of the 66.67 left over goes above.
    EXPECT_EQ(viewer::fitImage({600, 400}, {800, 600}), QRectF(0, 33.333333333333336, 800, 533.33333333333337));
    // Here the height limits: min(800 / 400, 600 / 600) = 1, so the picture keeps its size and 200
    // are left on each side.
    EXPECT_EQ(viewer::fitImage({400, 600}, {800, 600}), QRectF(200, 0, 400, 600));
}

}  // namespace
