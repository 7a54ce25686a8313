// The customer screen over the real controller, library, camera service and booth.
#include <QRegularExpression>

#include "tests/app/services/booth/booth_screen_fixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string emptyState(int shots = 0) {
    return R"({"countdown":null,"live":false,"mirror":false,"session":null,"shots":)" + std::to_string(shots) +
           R"(,"latestId":null,"shareLink":null,"finished":false})";
}

TEST_F(BoothScreenTest, TheUrlOffersThePrivateAddressThePortAndTheKey) {
    openScreen();
    const QString url = *screen->url();
    EXPECT_TRUE(QRegularExpression(R"(^http://192\.168\.1\.5:\d+/[0-9A-HJKMNP-TV-Z]{12}/$)").match(url).hasMatch()) << url.toStdString();
    EXPECT_EQ(get("/")->status, 200);
    EXPECT_EQ(get("")->status, 200);
}

TEST_F(BoothScreenTest, WithoutAPrivateAddressTheUrlIsThisComputersOwn) {
    screen = std::make_unique<BoothScreen>(*controller, [&] {
        BoothScreen::Options chosen = options();
        chosen.addresses = [] { return std::vector<std::string>{"8.8.8.8", "169.254.3.4"}; };
        return chosen;
    }());
    screen->start();
    EXPECT_TRUE(screen->url()->startsWith("http://127.0.0.1:"));
}

TEST_F(BoothScreenTest, TheStateFollowsTheFolderTheSessionAndTheSettings) {
    openScreen();
    EXPECT_EQ(state(), emptyState());
    const PhotoPtr photo = addPhoto("a.jpg");
    const std::string id = BoothScreen::photoId(*photo).toStdString();
    EXPECT_EQ(state(), R"({"countdown":null,"live":false,"mirror":false,"session":null,"shots":1,"latestId":")" + id +
                           R"(","shareLink":null,"finished":false})");
    tether().setMirror(true);
    const BoothSession session = testsupport::waitForTask(controller->booth().start("Anna <b>&"));
    EXPECT_EQ(state(), R"({"countdown":null,"live":false,"mirror":true,"session":")" + session.name.toStdString() +
                           R"(","shots":0,"latestId":null,"shareLink":null,"finished":false})");
    controller->booth().close();
    EXPECT_NE(state().find(R"("shareLink":null,"finished":true)"), std::string::npos);
    // Finished but not shared: no QR.
    EXPECT_EQ(get("/qr.svg")->body, "No link yet");
}

TEST_F(BoothScreenTest, TheCountdownIsInTheStateWhileItRuns) {
    openScreen();
    tether().setCountdown(3);
    controller->shutter().shoot();
    EXPECT_NE(state().find(R"({"countdown":3,)"), std::string::npos) << state();
    controller->shutter().cancel();
    EXPECT_EQ(state(), emptyState());
}

TEST_F(BoothScreenTest, EditingTheShownPhotoChangesItsIdAndRendersItAnew) {
    openScreen();
    const PhotoPtr photo = addPhoto("a.jpg");
    const std::string firstState = state();
    EXPECT_EQ(get("/latest.jpg?v=1")->body, kRendered);
    EXPECT_EQ(get("/latest.jpg?v=2")->body, kRendered);
    EXPECT_EQ(renders, 1);
    library().setAdjustments(*photo, photo->adjustments().copyWith({.exposure = 0.5}), "Adjust");
    EXPECT_NE(state(), firstState);
    EXPECT_EQ(get("/latest.jpg")->body, kRendered);
    EXPECT_EQ(renders, 2);
    EXPECT_EQ(renderedSizes, std::vector<int>({1600, 1600}));
}

TEST_F(BoothScreenTest, AFailedRenderServesThePhotoFileUntilItsEditChanges) {
    openScreen();
    failRenders = true;
    const PhotoPtr photo = addPhoto("a.jpg");
    for (int poll = 0; poll < 2; ++poll) {
        const auto reply = get("/latest.jpg");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->header("content-type"), "image/jpeg");
        EXPECT_EQ(reply->body, testsupport::readBytes(folder / "a.jpg"));
    }
    EXPECT_EQ(renders, 1);
    library().setAdjustments(*photo, photo->adjustments().copyWith({.exposure = 0.5}), "Adjust");
    failRenders = false;
    EXPECT_EQ(get("/latest.jpg")->body, kRendered);
    EXPECT_EQ(renders, 2);
}

TEST_F(BoothScreenTest, TheShownPhotoIsTheNewestOrTheSelectedOne) {
    openScreen();
    const PhotoPtr older = addPhoto("older.jpg");
    const PhotoPtr newer = addPhoto("newer.jpg");
    const auto latestId = [&] { return nlohmann::json::parse(state())["latestId"].get<std::string>(); };
    library().select(older->path());
    EXPECT_EQ(latestId(), BoothScreen::photoId(*newer).toStdString());
    screen->setShows(BoothScreenShows::selected);
    EXPECT_EQ(latestId(), BoothScreen::photoId(*older).toStdString());
}

TEST_F(BoothScreenTest, APhotoIdChangesWithThePathThePixelsAndTheEdit) {
    const PhotoPtr a = addPhoto("a.jpg");
    const PhotoPtr b = addPhoto("b.jpg");
    const QString id = BoothScreen::photoId(*a);
    EXPECT_TRUE(QRegularExpression("^[1-9a-f][0-9a-f]{0,7}$").match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(BoothScreen::photoId(*a), id);
    EXPECT_NE(BoothScreen::photoId(*b), id);
    library().sourceChanged(*a);
    const QString afterPixels = BoothScreen::photoId(*a);
    EXPECT_NE(afterPixels, id);
    library().setAdjustments(*a, a->adjustments().copyWith({.contrast = 0.2}), "Adjust");
    EXPECT_NE(BoothScreen::photoId(*a), afterPixels);
}

TEST_F(BoothScreenTest, LiveViewGivesWayToAFreshShotForTwoAndAHalfSeconds) {
    openScreen();
    screen->setShows(BoothScreenShows::live);
    const auto live = [&] { return nlohmann::json::parse(state())["live"].get<bool>(); };
    EXPECT_FALSE(live()) << "no live view running";
    cards[0]->deliver(cv::Mat(int(kPictureHeight), int(kPictureWidth), CV_8UC3, cv::Scalar(40, 120, 200)));
    ASSERT_EQ(testsupport::waitForTask(controller->camera().startLiveView()), std::nullopt);
    EXPECT_TRUE(live()) << "an empty folder";
    const PhotoPtr photo = addPhoto("a.jpg");
    clock.set(photo->modified().addMSecs(1000));
    EXPECT_FALSE(live());
    clock.set(photo->modified().addMSecs(3000));
    EXPECT_TRUE(live());
    screen->setShows(BoothScreenShows::latest);
    EXPECT_FALSE(live());
}

TEST_F(BoothScreenTest, AStreamCarriesTheCamerasFramesUntilLiveViewStops) {
    openScreen();
    const cv::Mat picture(int(kPictureHeight), int(kPictureWidth), CV_8UC3, cv::Scalar(40, 120, 200));
    cards[0]->deliver(picture);
    ASSERT_EQ(testsupport::waitForTask(controller->camera().startLiveView()), std::nullopt);
    http_probe::Connection stream(port());
    stream.send("GET " + base() + "/live.mjpg HTTP/1.1\r\nHost: x\r\n\r\n");
    std::string received;
    for (int i = 0; i < 200 && received.find("Content-Type: image/jpeg\r\nContent-Length: ") == std::string::npos; ++i) {
        pluginClock.advance(33ms);
        cards[0]->deliver(picture);
        QTest::qWait(10);
        received += stream.receive(1 << 20);
    }
    EXPECT_NE(received.find("--frame\r\nContent-Type: image/jpeg\r\nContent-Length: "), std::string::npos);
    testsupport::waitForTask(controller->camera().stopLiveView());
    bool closed = false;
    for (int i = 0; i < 100 && !closed; ++i) {
        QTest::qWait(10);
        closed = stream.closedByServer();
    }
    EXPECT_TRUE(closed);
}

TEST_F(BoothScreenTest, TheKeyOutlivesARestartButNotAStop) {
    openScreen();
    const QString first = *screen->url();
    screen.reset();
    openScreen();
    EXPECT_EQ(screen->url()->section('/', 3), first.section('/', 3)) << "a screen left running keeps its address";
    screen->stop();
    EXPECT_EQ(screen->url(), std::nullopt);
    EXPECT_EQ(SettingsStore::instance().getBool("boothScreen.enabled"), false);
    screen->start();
    EXPECT_NE(screen->url()->section('/', 3), first.section('/', 3));
}

TEST_F(BoothScreenTest, LoadStartsTheScreenOnlyWhenItWasLeftRunningAndKeepsWhatItShows) {
    SettingsStore::instance().setString("boothScreen.shows", "live");
    screen = std::make_unique<BoothScreen>(*controller, options());
    testsupport::waitForTask(screen->load());
    EXPECT_FALSE(screen->running());
    EXPECT_EQ(screen->shows(), BoothScreenShows::live);
    SettingsStore::instance().setBool("boothScreen.enabled", true);
    SettingsStore::instance().setString("boothScreen.shows", "sideways");
    screen = std::make_unique<BoothScreen>(*controller, options());
    testsupport::waitForTask(screen->load());
    EXPECT_TRUE(screen->running());
    EXPECT_EQ(screen->shows(), BoothScreenShows::latest);
}

}  // namespace
