/*
 * Follows the shutter from a press through its countdown to the end of the shot, and checks the
 * sentence shown for each kind of error. Every notification is recorded with the countdown and
 * busy values of that moment, so a test compares the whole course and not just its end. The
 * countdown runs on the hand-moved clock, but the camera answers by itself, so the end of a shot
 * is awaited. Most tests plug in no camera: the refusal then proves that a shot was really tried.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/services/camera/shutter.h"
#include "app/services/camera/tether_settings.h"
#include "app/services/settings/language.h"
#include "camera_fixture.h"
#include "test_environment.h"

namespace {

using namespace std::chrono_literals;

// What the shutter shows at one notification.
struct Seen {
    // Empty when no countdown is running.
    std::optional<int> countdown;
    bool busy;
    friend bool operator==(const Seen&, const Seen&) = default;
    friend void PrintTo(const Seen& seen, std::ostream* out) {
        *out << "{" << (seen.countdown ? std::to_string(*seen.countdown) : "none") << (seen.busy ? ", busy}" : "}");
    }
};

// The shutter of a camera with no camera plugged in: each shot is refused with
// "No camera connected".
class ShutterTest : public CameraFixture {
protected:
    ShutterTest() {
        // Equal neighbours are kept, so a superfluous notification shows up in the comparison.
        QObject::connect(&shutter, &Shutter::changed, [this] { seen.push_back({shutter.countdown(), shutter.busy()}); });
    }

    void awaitShotEnd() {
        // Passes at once when nothing has been fired, so it is of use only after a press or a
        // clock step that made the shutter busy.
        ASSERT_TRUE(eventually([&] { return !shutter.busy(); }));
    }

    TetherSettings settings;
    // Declared after settings, which it is given, so settings exists first and is destroyed later.
    Shutter shutter{*camera, settings, time.makeScheduler()};
    std::vector<Seen> seen;
};

TEST_F(ShutterTest, CountsTheSecondsDownThenFires) {
    settings.setCountdown(3);
    shutter.shoot();
    // One millisecond short of three seconds, so that the next step hits the exact moment of
    // firing.
    time.advance(2999ms);
    EXPECT_FALSE(shutter.busy()) << "fired early";
    time.advance(1ms);
    EXPECT_TRUE(shutter.busy());
    awaitShotEnd();
    // A shot after a countdown shows busy in two notifications, one fired at once in a single one.
    EXPECT_EQ(seen, (std::vector<Seen>{{3, false}, {2, false}, {1, false}, {{}, true}, {{}, true}, {{}, false}}));
    EXPECT_EQ(shutter.lastError(), QStringLiteral("No camera connected"));
}

TEST_F(ShutterTest, FiresAtOnceWithoutACountdown) {
    // Both ways around a countdown: a setting of 0 with a plain press, and a setting of 5
    // overruled by now.
    for (const auto& [seconds, now] : {std::pair{0, false}, std::pair{5, true}}) {
        settings.setCountdown(seconds);
        // The shutter is shared by both rounds. Clearing after the setting changed leaves only
        // what the press itself causes.
        seen.clear();
        shutter.shoot(now);
        EXPECT_TRUE(shutter.busy()) << seconds;
        awaitShotEnd();
        EXPECT_EQ(seen, (std::vector<Seen>{{{}, true}, {{}, false}})) << seconds;
    }
}

TEST_F(ShutterTest, ASecondPressCancelsTheCountdown) {
    shutter.shoot();  // five seconds by default
    time.advance(2s);
    shutter.shoot();
    // Far more than the three seconds that were left, so a countdown still alive would fire. The
    // empty error below shows that no shot was tried.
    time.advance(10s);
    EXPECT_EQ(seen, (std::vector<Seen>{{5, false}, {4, false}, {3, false}, {{}, false}}));
    EXPECT_EQ(shutter.lastError(), std::nullopt);
}

TEST_F(ShutterTest, PressesWhileTheCameraIsFiredAreIgnored) {
    shutter.shoot(/*now=*/true);
    shutter.shoot(/*now=*/true);
    // Without now: on an idle shutter this press would start a countdown, which would show in the
    // list.
    shutter.shoot();
    awaitShotEnd();
    EXPECT_EQ(seen, (std::vector<Seen>{{{}, true}, {{}, false}})) << "fired twice";
    EXPECT_EQ(shutter.lastError(), QStringLiteral("No camera connected")) << "a press while busy cleared the error";
}

TEST_F(ShutterTest, ANewPressClearsTheLastError) {
    shutter.shoot(/*now=*/true);
    awaitShotEnd();
    ASSERT_TRUE(shutter.lastError());
    // Starts a countdown rather than a shot, so the cleared error can be seen before a new refusal
    // sets it again.
    shutter.shoot();
    EXPECT_EQ(shutter.lastError(), std::nullopt);
    EXPECT_EQ(shutter.countdown(), 5);
}

TEST_F(ShutterTest, FiresTheCameraWhoseShotArrivesOnShots) {
    testsupport::waitForTask(camera->start(QString::fromStdString(testsupport::makeTempDir("shots").string())));
    const auto fujifilm = plugFujifilm();
    ASSERT_TRUE(eventually([&] { return camera->status() == CameraStatus::ready; }));
    QSignalSpy shots(camera.get(), &CameraService::shots);
    shutter.shoot(/*now=*/true);
    awaitShotEnd();
    EXPECT_EQ(shutter.lastError(), std::nullopt);
    // The shutter is free again without waiting for the photo, which arrives later through the
    // service.
    EXPECT_TRUE(passTimeUntil([&] { return shots.count() == 1; }));

    // A body that cannot focus: the error, and the sentence for the person at the camera.
    fujifilm->setAutoFocusScript({3});
    shutter.shoot(/*now=*/true);
    awaitShotEnd();
    EXPECT_EQ(shutter.lastError(), QStringLiteral("Fujifilm could not focus"));
    // The language is shared by the whole process, so it is set here and not assumed from an
    // earlier test.
    Language::instance().set(AppLanguage::en);
    EXPECT_EQ(shootErrorMessage(*shutter.lastError()),
              QStringLiteral("The camera could not focus. Step back a little, or move the camera further away."));
}

TEST_F(ShutterTest, AShotAnsweredAfterItsShutterIsGoneIsDropped) {
    // Held by pointer so that it can be destroyed in the middle of its shot.
    auto gone = std::make_unique<Shutter>(*camera, settings, time.makeScheduler());
    gone->shoot(/*now=*/true);
    ASSERT_TRUE(gone->busy());
    gone.reset();
    // The camera answers in order: this shot ends after the one of the shutter that is gone.
    shutter.shoot(/*now=*/true);
    // When this shot has ended, the answer to the earlier one has come too, so its handling
    // without a shutter has been put to the test.
    awaitShotEnd();
    EXPECT_EQ(shutter.lastError(), QStringLiteral("No camera connected"));
}

TEST_F(ShutterTest, CancelWhileIdleOnlyNotifies) {
    shutter.cancel();
    EXPECT_EQ(seen, (std::vector<Seen>{{{}, false}}));
}

struct ErrorCase {
    const char* error;
    const char* english;
    const char* vietnamese;
};

TEST(ShootErrorMessage, FocusThenBusyThenTheErrorItself) {
    // The second error names both focus and 0x2019 and must give the focus advice, so focus is
    // checked before busy. "Could Not Focus" gets the general sentence, as upper and lower case
    // count.
    const ErrorCase cases[] = {
        {"Fujifilm could not focus", "The camera could not focus. Step back a little, or move the camera further away.",
         "Máy ảnh không lấy nét được. Hãy lùi ra xa một chút hoặc đặt máy ảnh xa hơn."},
        {"focus: InitiateCapture -> 0x2019",
         "The camera could not focus. Step back a little; if it keeps happening, turn the camera off and on again.",
         "Máy ảnh không lấy nét được. Hãy lùi ra xa một chút; nếu vẫn lỗi, tắt máy ảnh rồi bật lại."},
        {"InitiateCapture -> 0x2019", "The camera is busy. Turn the camera off and on again.",
         "Máy ảnh đang bận. Hãy tắt máy ảnh rồi bật lại."},
        {"Could Not Focus", "Could not shoot: Could Not Focus", "Không chụp được: Could Not Focus"},
        {"No camera connected", "Could not shoot: No camera connected", "Không chụp được: No camera connected"},
    };
    for (const auto& [error, english, vietnamese] : cases) {
        // Set before each call, since the sentence follows the language of that moment and the
        // round before left it on Vietnamese.
        Language::instance().set(AppLanguage::en);
        EXPECT_EQ(shootErrorMessage(error), QString::fromUtf8(english)) << error;
        Language::instance().set(AppLanguage::vi);
        EXPECT_EQ(shootErrorMessage(error), QString::fromUtf8(vietnamese)) << error;
    }
}

}  // namespace
