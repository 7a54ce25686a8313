// The camera's live picture: the live-view image with its badge, grid and mirror, its frame
// handling under a slow screen, the buttons over it, and the studio canvas that shows it
// between shots.
#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "app/l10n/tr.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/live_view_controls.h"
#include "app/ui/studio/live_view_frames.h"
#include "app/ui/studio/live_view_image.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/studio_canvas.h"
#include "app/ui/theme/studio_theme.h"
#include "screenshot.h"
#include "studio_fixture.h"

namespace {

using namespace std::chrono_literals;
using testsupport::waitForTask;

// Card frames carry their number as their grey level, a step apart that JPEG keeps.
constexpr int kGreyStep = 4;

// Mat takes rows before columns, so height comes first. Number 45, the highest used here, gives
// grey 180; above 63 the level would saturate at 255 and numbers could no longer be told apart.
cv::Mat numbered(int number, int width, int height) {
    return {height, width, CV_8UC3, cv::Scalar::all(number * kGreyStep)};
}

// Reads the middle pixel and rounds to the nearest step, so a small JPEG error does no harm: 7 is
// sent as 28, and a pixel read as 29 gives 7.25, which rounds back to 7.
int numberOf(const QImage& picture) {
    return int(std::lround(qGray(picture.pixel(picture.width() / 2, picture.height() / 2)) / double(kGreyStep)));
}

class LiveViewTest : public StudioTest {
protected:
    // Counts the pictures that leave the camera service, before any live-view image has decoded
    // them.
    LiveViewTest() {
        QObject::connect(&camera(), &CameraService::liveView, [this] { ++arrivals; });
    }

    CameraService& camera() { return controller->camera(); }

    // Live view over the capture card, which sends its first picture at once.
    void startCardLiveView() {
        // The picture numbered 0 is delivered before the live view starts, so tests number their
        // own from 1. A failed ASSERT in this helper ends only the helper, not the test that
        // called it.
        cards[0]->deliver(numbered(0, kPictureWidth, kPictureHeight));
        ASSERT_EQ(waitForTask(camera().startLiveView()), std::nullopt);
        ASSERT_EQ(camera().liveViewSource(), LiveViewSource::hdmi);
    }

    // The card's next picture: the plug-in passes on at most one every 33 ms.
    void deliver(const cv::Mat& picture) {
        // The clock moves first, so the picture comes a full interval after the last one and is
        // not held back by the limit.
        pluginClock.advance(33ms);
        cards[0]->deliver(picture);
    }

    // The same, until the picture has reached the camera service's stream.
    void deliverAndAwait(const cv::Mat& picture) {
        // The count is read before the delivery, so a picture that arrives at once is not missed.
        const int before = arrivals;
        deliver(picture);
        ASSERT_TRUE(eventually([&] { return arrivals > before; }));
    }

    // A live-view image of its own, shown at `size`, its rate on the test's time.
    std::unique_ptr<LiveViewImage> makeImage(LiveViewImage::Options options, QSize size = {600, 300}) {
        // The scheduler comes from the test's `time`, so the frame rate changes only when a test
        // advances it, however long decoding takes.
        auto image = std::make_unique<LiveViewImage>(camera(), time.makeScheduler(), options);
        // This image stands outside the page, so it gets a theme of its own, and gets it before it
        // is first shown.
        StudioTheme::install(image.get(), buildTheme(Brightness::dark, false));
        image->resize(size);
        image->show();
        QApplication::processEvents();
        return image;
    }

    static QString badge(const LiveViewImage& image) { return image.findChild<QLabel*>("live-badge")->text(); }

    StudioCanvas* canvas() const { return find<StudioCanvas>("studio-canvas"); }
    // Null while the canvas shows a photo instead of the live view, which is how the tests tell
    // the two apart.
    LiveViewImage* canvasLive() const { return canvas()->liveView(); }

    // Includes pictures that a test emits through the service's signal itself. Tests compare it
    // with an earlier value or reset it.
    int arrivals = 0;

    // No value means that no bar is shown, which a test can wait on. The whole window is searched,
    // not just the page.
    std::optional<QString> snackBar() const {
        const auto bars = page->window()->findChildren<QWidget*>("snack-bar");
        if (bars.isEmpty()) return std::nullopt;
        return bars.front()->findChild<QLabel*>()->text();
    }
};

// The image's clock ticks three times in each round: before any frame, after the frames and after
// a second without any. Only the middle tick may show a rate above zero.
TEST_F(LiveViewTest, BeforeAnyFrameItWaitsThenTheBadgeCountsTheFramesOfEachSecond) {
    struct Case {
        const char* name;
        bool hdmi;
        QString prefix;
    };
    const Case cases[] = {
        {"capture card", true, "LIVE · HDMI · "},
        {"USB camera", false, "LIVE · "},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = makeImage({.badge = true});
        EXPECT_TRUE(image->findChild<QWidget*>("live-waiting")->isVisible());
        EXPECT_FALSE(image->findChild<QWidget*>("live-badge")->isVisible());
        EXPECT_EQ(image->findChild<QLabel*>("live-waiting-text")->text(), "Waiting for the camera picture…");
        // A whole second without frames must not end the waiting or bring up the badge.
        time.advance(1s);
        EXPECT_TRUE(image->findChild<QWidget*>("live-waiting")->isVisible()) << "no frame, still waiting";

        // Starts the count of this round afresh, since the round before left its own frames in it.
        arrivals = 0;
        if (c.hdmi) {
            startCardLiveView();
            for (int number = 1; number <= 24; ++number)
                deliverAndAwait(numbered(number, kPictureWidth, kPictureHeight));
        } else {
            ASSERT_EQ(waitForTask(camera().startLiveView(/*usb=*/true)), std::nullopt);
            // How many frames the USB camera sends is not fixed, so the test waits for at least
            // five and reads the number afterwards.
            ASSERT_TRUE(passTimeUntil([&] { return arrivals >= 5; }));
        }
        // Lets the frames already on their way reach the image before they are counted, so that
        // the badge and the test count the same ones.
        testsupport::drainUiQueue();
        const int arrived = arrivals;
        // Frames 1 to 24 of the loop; picture 0 was delivered before the live view started and is
        // not among them.
        if (c.hdmi) EXPECT_EQ(arrived, 24);
        EXPECT_FALSE(image->findChild<QWidget*>("live-waiting")->isVisible());
        // The second that held the frames ends here, so for the card the badge reads "LIVE · HDMI
        // · 24 fps".
        time.advance(1s);
        EXPECT_EQ(badge(*image), c.prefix + QString::number(arrived) + " fps");
        time.advance(1s);
        EXPECT_EQ(badge(*image), c.prefix + "0 fps") << "the rate is of the last whole second";
        // The next round starts the live view from the other source, so this one must have ended.
        waitForTask(camera().stopLiveView());
    }
}

TEST_F(LiveViewTest, MirrorFlipsOnlyThePicture) {
    startCardLiveView();
    // Red left, blue right.
    cv::Mat halves(int(kPictureHeight), int(kPictureWidth), CV_8UC3, cv::Scalar(255, 0, 0));
    // OpenCV orders colours blue, green, red: the whole picture was filled with blue, and the left
    // half now becomes red.
    halves(cv::Rect(0, 0, int(kPictureWidth) / 2, int(kPictureHeight))).setTo(cv::Scalar(0, 0, 255));
    // The badge lies on the letterbox beside the picture.
    auto image = makeImage({.mirror = false, .grid = true, .badge = true}, {900, 300});
    deliverAndAwait(halves);
    ASSERT_TRUE(eventually([&] { return !image->frames().picture().isNull(); }));
    // Gives the badge its rate before the first grab. The test's time then stands still, so the
    // badge's text cannot change between the two grabs.
    time.advance(1s);

    const QRectF picture = image->pictureRect();
    // A quarter of the way in lies in the middle of the left half, well clear of the seam between
    // the colours.
    const QPoint leftQuarter(int(picture.left() + picture.width() / 4), int(picture.center().y()));
    const QRect badgeBox = image->findChild<QWidget*>("live-badge")->geometry();
    const QImage plain = image->grab().toImage();
    // The mirror is the one thing changed between the two grabs, so any difference comes from it.
    image->setMirror(true);
    const QImage mirrored = image->grab().toImage();

    // Not exactly 255, as JPEG and scaling shift the colours a little. The same point is red
    // before the flip and blue after it.
    EXPECT_GT(QColor(plain.pixel(leftQuarter)).red(), 200);
    EXPECT_GT(QColor(mirrored.pixel(leftQuarter)).blue(), 200) << "the picture was not flipped";
    EXPECT_EQ(image->findChild<QWidget*>("live-badge")->geometry(), badgeBox);
    // Equal geometry would not show flipped text, so the badge's pixels are compared too.
    EXPECT_EQ(mirrored.copy(badgeBox), plain.copy(badgeBox)) << "the badge was flipped with the picture";
    EXPECT_EQ(image->findChild<ThirdsOverlay*>()->box(), picture) << "the grid left the picture";
}

TEST_F(LiveViewTest, APortraitFramesGridIsAsHighAsTheAreaAndCentredOverIt) {
    // Without a frame ratio the box assumes 1.5: 300 high gives 450 wide, and (600 - 450) / 2 = 75
    // is left on each side.
    EXPECT_EQ(ThirdsOverlay::box({600, 300}, std::nullopt), QRectF(75, 0, 450, 300)) << "1.5 until measured";
    auto image = makeImage({.grid = true});
    // The capture card's pictures are always landscape: a camera held upright sends this.
    std::vector<std::uint8_t> portrait;
    ASSERT_TRUE(cv::imencode(".jpg", numbered(3, 120, 180), portrait));
    // Emitting the service's own signal skips the capture card. The QByteArray copies the encoded
    // bytes, so it does not depend on `portrait`.
    emit camera().liveView(QByteArray(reinterpret_cast<const char*>(portrait.data()), qsizetype(portrait.size())));
    ASSERT_TRUE(eventually([&] { return image->frames().frameRatio().has_value(); }));
    // 120 x 180 in 600 x 300: 200 wide, 300 high.
    auto* thirds = image->findChild<ThirdsOverlay*>();
    // The width is 300 * 120 / 180 = 200, and (600 - 200) / 2 = 200 centres it.
    EXPECT_EQ(thirds->box(), QRectF(200, 0, 200, 300));
    EXPECT_EQ(image->pictureRect(), thirds->box());
}

TEST_F(LiveViewTest, AFrameThatDoesNotDecodeKeepsTheLastPicture) {
    startCardLiveView();
    auto image = makeImage({});
    deliverAndAwait(numbered(7, kPictureWidth, kPictureHeight));
    ASSERT_TRUE(eventually([&] { return !image->frames().picture().isNull(); }));
    QApplication::processEvents();
    // Taken once the good frame is shown, so the next decode counted is that of the bad one.
    const int decodes = image->frames().decodes();

    emit camera().liveView(QByteArray("\xFF\xD8 not a picture"));
    // The attempt counts as a decode even though no picture comes of it, which tells the test that
    // the bad frame has been dealt with.
    ASSERT_TRUE(eventually([&] { return image->frames().decodes() == decodes + 1; }));
    testsupport::drainUiQueue();
    EXPECT_EQ(numberOf(image->frames().picture()), 7);
    // The painted widget is checked as well as the stored picture, since either could have been
    // cleared.
    EXPECT_EQ(numberOf(image->grab().toImage().copy(image->pictureRect().toRect())), 7);

    // A failed decode must also leave the way free for the next frame.
    deliverAndAwait(numbered(8, kPictureWidth, kPictureHeight));
    ASSERT_TRUE(eventually([&] { return numberOf(image->frames().picture()) == 8; })) << "a bad frame stopped the view";
}

// Each paint of the image takes 100 ms while the card sends 30 pictures a second.
TEST_F(LiveViewTest, ASlowScreenDropsFramesInsteadOfQueueingThem) {
    startCardLiveView();
    auto image = makeImage({});
    // An event filter that makes painting slow: it sees each paint before the widget does, sleeps,
    // and returns false so that the paint still goes ahead.
    struct SlowPaints : QObject {
        const LiveViewFrames& frames;
        int paints = 0;
        int newestDecoded = -1;
        int mostWaiting = 0;
        std::vector<int> lags;
        explicit SlowPaints(const LiveViewFrames& f) : frames(f) {}
        bool eventFilter(QObject*, QEvent* event) override {
            // Paints before the first picture are left out; there is no number to read from them.
            if (event->type() != QEvent::Paint || frames.picture().isNull()) return false;
            std::this_thread::sleep_for(100ms);
            ++paints;
            // 0 means the paint is about to draw the newest decoded frame. The sleep blocks this
            // thread's event loop, so the picture cannot change between this reading and the
            // paint.
            lags.push_back(newestDecoded - numberOf(frames.picture()));
            return false;
        }
    } slow(image->frames());
    image->installEventFilter(&slow);
    // With `slow` as the context object, the handler runs in the thread it lives in, the same one
    // that paints, so its fields need no lock.
    QObject::connect(&image->frames(), &LiveViewFrames::changed, &slow, [&] {
        if (!image->frames().picture().isNull()) slow.newestDecoded = numberOf(image->frames().picture());
    });

    constexpr int kFrames = 45;
    // Atomic because the card's thread and the test's thread share them: the first writes `sent`,
    // the second writes `done`.
    std::atomic<int> sent = 0;
    std::atomic<bool> done = false;
    // Real time passes here: 45 pictures 33 ms apart take about 1.5 s, in which a screen that
    // needs 100 ms for a paint manages roughly 15.
    std::thread card([&] {
        for (int number = 1; number <= kFrames; ++number) {
            std::this_thread::sleep_for(33ms);
            deliver(numbered(number, kPictureWidth, kPictureHeight));
            // Set after the delivery, so reaching kFrames means that the last picture has been
            // handed over.
            sent = number;
        }
        // The plug-in's time goes on, so that the last picture leaves it.
        while (!done) {
            std::this_thread::sleep_for(33ms);
            pluginClock.advance(33ms);
        }
    });
    // The number of the last picture that came out of the service. The end of the test is measured
    // against it and not against 45, because pictures may be dropped before they get that far.
    int newestArrived = -1;
    QObject::connect(&camera(), &CameraService::liveView, &slow,
                     [&](const QByteArray& jpeg) { newestArrived = numberOf(QImage::fromData(jpeg)); });
    // The plug-in itself passes on only the newest of the pictures that came meanwhile.
    const auto shownLast = [&] {
        slow.mostWaiting = std::max(slow.mostWaiting, int(image->frames().frameWaiting()));
        // All pictures are sent, the newest arrival is the one shown and nothing waits to be
        // decoded.
        return sent == kFrames && numberOf(image->frames().picture()) == newestArrived &&
               !image->frames().frameWaiting();
    };
    // Kept in a variable instead of asserted at once: a failed ASSERT returns from the test, and
    // destroying a thread that was not joined ends the whole program.
    const bool shown = eventually(shownLast);
    done = true;
    card.join();
    ASSERT_TRUE(shown) << "the newest frame was never shown; painted " << slow.paints << ", decoded "
                       << image->frames().decodes() << ", arrived " << arrivals << " up to " << newestArrived << ", showing "
                       << numberOf(image->frames().picture());

    EXPECT_LE(slow.mostWaiting, 1);
    // Decoding may run at most one frame ahead of painting; more would be work for pictures that
    // no one sees.
    EXPECT_LE(image->frames().decodes(), slow.paints + 1);
    // A screen this slow cannot show all 45, so a decode for each of them would mean that they had
    // queued up.
    EXPECT_LT(image->frames().decodes(), kFrames) << "no frame was dropped";
    for (int lag : slow.lags) EXPECT_LE(lag, 1) << "a paint showed an old frame";
}

TEST_F(LiveViewTest, StopIsNeverShownOnAndMirrorAndGridAreAsTheHostSays) {
    struct Case {
        bool mirror;
        bool grid;
    };
    int stops = 0;
    // Only the third callback, the one for stop, is counted; the other two do nothing, so mirror
    // and grid change through setState() alone.
    LiveViewControls controls([] {}, [] {}, [&] { ++stops; });
    controls.show();
    // Reads a switch's state from its drawing: a light circle means on. This tests what the user
    // sees and not a flag of the button.
    const auto on = [&](const char* key) {
        const QImage button = controls.findChild<QAbstractButton*>(key)->grab().toImage();
        // Inside the circle, clear of the glyph.
        return qGray(button.pixel(7, 20)) > 200;
    };
    // All four combinations, so that one switch lighting up with the other would be noticed.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "mirror " << c.mirror << ", grid " << c.grid);
        controls.setState(c.mirror, c.grid);
        EXPECT_EQ(on("live-mirror"), c.mirror);
        EXPECT_EQ(on("live-grid"), c.grid);
        EXPECT_FALSE(on("live-stop"));
    }
    l10n::setVietnamese(false);
    QEvent change(QEvent::LanguageChange);
    // The event is sent by hand, and sendEvent() delivers it before returning, so the English name
    // can be read on the next line.
    QApplication::sendEvent(&controls, &change);
    EXPECT_EQ(controls.findChild<QAbstractButton*>("live-stop")->accessibleName(), "Stop live view");
    QTest::mouseClick(controls.findChild<QAbstractButton*>("live-stop"), Qt::LeftButton);
    EXPECT_EQ(stops, 1);
}

TEST_F(LiveViewTest, AShotDuringLiveViewShowsFor2500MsAndASecondOneRestartsTheHold) {
    writeThree();
    start();
    showPage();
    startCardLiveView();
    ASSERT_TRUE(eventually([&] { return canvasLive() != nullptr; }));
    // The window's first look at the library, which holds nothing.
    library().select(folder / "a.jpg");
    QApplication::processEvents();
    // Three photos became known with that notification, yet none of them counts as a shot.
    ASSERT_NE(canvasLive(), nullptr);

    shoot("DSCF0001.JPG");
    // The three photos written at the start and the new shot.
    ASSERT_TRUE(awaitPhotos(4));
    ASSERT_TRUE(eventually([&] { return canvas()->viewer() != nullptr && canvas()->viewer()->isVisible(); }));
    EXPECT_EQ(canvasLive(), nullptr);
    time.advance(2000ms);
    EXPECT_EQ(canvasLive(), nullptr);

    shoot("DSCF0002.JPG");
    ASSERT_TRUE(awaitPhotos(5));
    time.advance(2000ms);
    // 2000 ms after the second shot is at least 4000 ms after the first, whose own hold of 2500 ms
    // would have ended long ago. Only a restarted hold keeps the photo up.
    EXPECT_EQ(canvasLive(), nullptr) << "the second shot did not restart the hold";
    // Completes the 2500 ms since the second shot, and the live view comes back.
    time.advance(500ms);
    EXPECT_NE(canvasLive(), nullptr);
}

// The photos are there and the live view runs before the page is shown, so the page meets a newest
// photo it has never seen. That must not be taken for a shot just made.
TEST_F(LiveViewTest, TheWindowsFirstLookAtTheLibraryNeverHoldsTheLiveView) {
    writeThree();
    openFolder();
    startCardLiveView();
    showPage();
    // Its first notification, with c.jpg newest.
    library().select(folder / "a.jpg");
    QApplication::processEvents();
    EXPECT_NE(canvasLive(), nullptr);
}

TEST_F(LiveViewTest, TheMirrorFollowsTheTetherSettingUntilSwitchedOnTheCanvas) {
    startCardLiveView();
    showPage();
    ASSERT_NE(canvasLive(), nullptr);
    EXPECT_FALSE(canvasLive()->mirror());
    // The canvas has no choice of its own yet, so the change of the setting reaches it at once.
    tether().setMirror(true);
    EXPECT_TRUE(canvasLive()->mirror());

    // The mirror was on, so the click turns it off and makes the canvas's choice its own.
    QTest::mouseClick(canvas()->findChild<QAbstractButton*>("live-mirror"), Qt::LeftButton);
    EXPECT_FALSE(canvasLive()->mirror());
    // The setting is already on, so it goes off and on again to be a real change. It ends on while
    // the canvas stays off.
    tether().setMirror(false);
    tether().setMirror(true);
    EXPECT_FALSE(canvasLive()->mirror()) << "switched on the canvas, it no longer follows the setting";

    // Unlike the mirror, the grid is on from the start.
    EXPECT_TRUE(canvasLive()->grid());
    QTest::mouseClick(canvas()->findChild<QAbstractButton*>("live-grid"), Qt::LeftButton);
    EXPECT_FALSE(canvasLive()->grid());
}

TEST_F(LiveViewTest, StopAndTheTopBarsLiveViewEndAndStartIt) {
    start();
    showPage();
    auto* live = find<IconButton>("top-bar-live");
    // The button can be clicked only once it is enabled, which takes a while after start().
    ASSERT_TRUE(eventually([&] { return live->isEnabled(); }));
    EXPECT_EQ(live->color(), std::nullopt);
    // The card needs a picture to give before the live view is asked for, as in
    // startCardLiveView().
    cards[0]->deliver(numbered(0, kPictureWidth, kPictureHeight));
    QTest::mouseClick(live, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return camera().liveViewOn() && canvasLive() != nullptr; }));
    // No colour of its own stands for not selected, the theme's accent for selected.
    EXPECT_EQ(live->color(), StudioTheme::colors(live).accent) << "not shown selected while live view runs";

    QTest::mouseClick(canvas()->findChild<QAbstractButton*>("live-stop"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !camera().liveViewOn(); }));
    EXPECT_EQ(canvasLive(), nullptr);
    // Stopping from the canvas must reach the button in the top bar too.
    EXPECT_EQ(live->color(), std::nullopt);
}

TEST_F(LiveViewTest, ALiveViewThatCannotStartSaysWhyInASnackBar) {
    SettingsStore::instance().setString("workingFolder", QString::fromStdString(folder.string()));
    waitForTask(controller->init());
    // Rules out the capture card, so the live view would have to come from the camera plugged in
    // next.
    camera().setHdmiInput("off");
    rig.plug(rig.makeCamera(tethra::simcam::SimPersonality::Generic()));
    ASSERT_TRUE(passTimeUntil([&] { return camera().status() == CameraStatus::ready; }));
    showPage();
    // The log already holds lines from connecting the camera; only those after this point can
    // belong to the click.
    const qsizetype logged = camera().log().size();
    QTest::mouseClick(find<QAbstractButton>("top-bar-live"), Qt::LeftButton);
    ASSERT_TRUE(passTimeUntil([&] { return snackBar().has_value(); }));
    EXPECT_FALSE(camera().liveViewOn());
    ASSERT_TRUE(logHas("Live view: ", logged));
    // The bar shows the very line that was logged last, so the user and the log give the same
    // reason.
    EXPECT_EQ(snackBar(), camera().log().back());
}

}  // namespace

namespace {

// `name` ends the test's name and is part of the names of both pictures.
struct ScreenshotCase {
    const char* name;
    bool vietnamese;
    QSize size;
};

class LiveViewScreenshot : public LiveViewTest, public ::testing::WithParamInterface<ScreenshotCase> {};

// The canvas waiting for the first picture, then showing it with its badge, grid and buttons.
TEST_P(LiveViewScreenshot, WaitingThenShowingThePicture) {
    const ScreenshotCase& c = GetParam();
    testsupport::pinScreenshotFonts();
    // Language and fonts are set before showPage() builds the widgets.
    l10n::setVietnamese(c.vietnamese);
    startCardLiveView();
    showPage(c.size);
    ASSERT_NE(canvasLive(), nullptr);
    // Picture 0 was delivered before this page existed, so the canvas still waits for a frame of
    // its own.
    ASSERT_TRUE(canvasLive()->findChild<QWidget*>("live-waiting")->isVisible());
    const QString prefix = QString("app/ui/studio/screenshots/live_view_") + c.name;
    EXPECT_TRUE(testsupport::matchesScreenshot(*page, prefix + "_waiting.png"));

    deliverAndAwait(quadrants(kPictureWidth, kPictureHeight));
    ASSERT_TRUE(eventually([&] { return !canvasLive()->frames().picture().isNull(); }));
    // Lets the badge work out its rate. The test's clock makes that rate the same in each run, as
    // a comparison of pictures needs.
    time.advance(1s);
    EXPECT_TRUE(testsupport::matchesScreenshot(*page, prefix + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Languages, LiveViewScreenshot,
                         ::testing::Values(ScreenshotCase{"en", false, {1440, 900}},
                                           ScreenshotCase{"vi", true, {1440, 900}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
