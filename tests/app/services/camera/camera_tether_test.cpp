// The camera service with a simulated Fujifilm camera on the plug-in's USB bus.
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "camera_fixture.h"
#include "test_environment.h"

namespace {

using namespace std::chrono_literals;
using testsupport::waitForTask;

// The camera state one status notification showed.
struct StatusSeen {
    CameraStatus status;
    std::optional<QString> name;
    std::optional<QString> error;
    // Empty until a camera is ready, which differs from false: false is the answer of a camera
    // that lacks live view.
    std::optional<bool> supportsLiveView;
    std::optional<bool> canCapture;
    // Compares all five values. The recorder below uses it to drop repeats, and the tests to
    // compare whole lists.
    friend bool operator==(const StatusSeen&, const StatusSeen&) = default;
    // GoogleTest finds this by its name and argument type and prints states with it when a
    // comparison fails.
    friend void PrintTo(const StatusSeen& seen, std::ostream* out) {
        // Indexed by the value of the status, so the order must be that of CameraStatus.
        const char* names[] = {"unsupported", "waiting", "connecting", "ready", "failed"};
        const auto flag = [](std::optional<bool> f) { return f ? (*f ? "yes" : "no") : "none"; };
        *out << "{" << names[int(seen.status)] << ", " << seen.name.value_or("(none)").toStdString() << ", "
             << seen.error.value_or("(none)").toStdString() << ", live view " << flag(seen.supportsLiveView)
             << ", capture " << flag(seen.canCapture) << "}";
    }
};

class CameraTetherTest : public CameraFixture {
protected:
    CameraTetherTest() {
        // Connected in the constructor, before a test can start the search, so the list begins
        // with the first state.
        QObject::connect(camera.get(), &CameraService::changed, [this] {
            const StatusSeen now{camera->status(), camera->cameraName(), camera->error(), camera->supportsLiveView(),
                                 camera->canCapture()};
            // changed() also fires for log lines, which leave these values as they are. Only a
            // state that differs from the last one is kept, so a later return to waiting still
            // gets its own entry.
            if (statuses.empty() || statuses.back() != now) statuses.push_back(now);
        });
    }

    void startSearch() { waitForTask(camera->start(QString::fromStdString(folder.string()))); }

    void awaitStatus(CameraStatus status) {
        ASSERT_TRUE(eventually([&] { return camera->status() == status; }));
    }

    // Plugs the Fujifilm in and waits until it is ready.
    void connectFujifilm() {
        fujifilm = plugFujifilm();
        awaitStatus(CameraStatus::ready);
    }

    const std::filesystem::path folder = testsupport::makeTempDir("shots");
    std::shared_ptr<tethra::simcam::SimCamera> fujifilm;
    std::vector<StatusSeen> statuses;
};

TEST_F(CameraTetherTest, TheStatusFollowsTheCameraWithWhatItCanDo) {
    startSearch();
    connectFujifilm();
    rig.unplug(cameraId);
    awaitStatus(CameraStatus::waiting);
    // The short name shows while connecting. The full name and both abilities come together with
    // ready, and the unplugging clears them all.
    EXPECT_EQ(statuses, (std::vector<StatusSeen>{
                            {CameraStatus::waiting, {}, {}, {}, {}},
                            {CameraStatus::connecting, "X-T4", {}, {}, {}},
                            {CameraStatus::ready, "FUJIFILM X-T4", {}, true, true},
                            {CameraStatus::waiting, {}, {}, {}, {}},
                        }));
}

TEST_F(CameraTetherTest, LiveViewIsImpossibleOnlyForACameraWithoutItAndNoCaptureCard) {
    auto personality = tethra::simcam::SimPersonality::Fujifilm();
    std::erase(personality.operations, std::uint16_t{0x101C});  // no InitiateOpenCapture: no live view
    startSearch();
    // plugFujifilm() is not used here, since the camera must be built from the changed
    // personality.
    rig.plug(rig.makeCamera(personality));
    awaitStatus(CameraStatus::ready);
    EXPECT_EQ(camera->supportsLiveView(), false);
    EXPECT_TRUE(camera->liveViewPossible()) << "the capture card can still show it";
    // Needs no new start: the next question to liveViewPossible() already counts the card out.
    camera->setHdmiInput("off");
    EXPECT_FALSE(camera->liveViewPossible());
}

TEST_F(CameraTetherTest, ARemoteShotReachesEveryListenerOfShots) {
    startSearch();
    connectFujifilm();
    QSignalSpy shots(camera.get(), &CameraService::shots);
    QSignalSpy alsoShots(camera.get(), &CameraService::shots);
    // No error here need not mean that the photo has arrived; it is awaited below by letting time
    // pass.
    EXPECT_EQ(waitForTask(camera->capture()), std::nullopt);
    ASSERT_TRUE(passTimeUntil([&] { return shots.count() == 1; }));
    const QString path = shots.at(0).at(0).toString();
    // The photo lands in the folder given to start(), under the name the camera gave it.
    EXPECT_EQ(path, QString::fromStdString((folder / "DSCF0001.JPG").string()));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(alsoShots.count(), 1);
}

TEST_F(CameraTetherTest, UsbLiveViewStreamsUntilStopped) {
    startSearch();
    connectFujifilm();
    QSignalSpy pictures(camera.get(), &CameraService::liveView);
    EXPECT_EQ(waitForTask(camera->startLiveView(/*usb=*/true)), std::nullopt);
    EXPECT_TRUE(camera->liveViewOn());
    EXPECT_EQ(camera->liveViewSource(), LiveViewSource::usb);
    EXPECT_EQ(card().opens(), 0) << "a USB start touched the capture card";
    // Two pictures show a running stream; one alone could be a single answer.
    ASSERT_TRUE(passTimeUntil([&] { return pictures.count() >= 2; }));
    EXPECT_TRUE(pictures.at(0).at(0).toByteArray().startsWith("\xFF\xD8")) << "not a JPEG";

    waitForTask(camera->stopLiveView());
    EXPECT_FALSE(camera->liveViewOn());
    EXPECT_FALSE(camera->wantLiveView());
    // The service is off as soon as the stop returns, but the camera may close its stream later,
    // so this is awaited.
    ASSERT_TRUE(passTimeUntil([&] { return !fujifilm->liveViewOpen(); })) << "the camera still streams";
}

TEST_F(CameraTetherTest, LiveViewComesBackWithTheCameraCaptureCardFirst) {
    startSearch();
    connectFujifilm();
    ASSERT_EQ(waitForTask(camera->startLiveView(/*usb=*/true)), std::nullopt);

    rig.unplug(cameraId);
    awaitStatus(CameraStatus::waiting);
    // The unplugging ends the stream but not the wish, and the wish is what brings live view back
    // below.
    EXPECT_FALSE(camera->liveViewOn());
    EXPECT_TRUE(camera->wantLiveView());

    fujifilm->plugIn();
    // The same simulated camera returns, and its new id replaces the one that was unplugged.
    cameraId = rig.plug(fujifilm);
    awaitStatus(CameraStatus::ready);
    EXPECT_TRUE(logHas("Camera back: restarting live view"));
    // The capture card is tried first; it sends no picture, so after 8 s USB takes over.
    awaitFirstFrameWait();
    EXPECT_EQ(card().opens(), 1);
    time.advance(CameraService::hdmiFirstFrameWait);
    ASSERT_TRUE(eventually([&] { return camera->liveViewOn(); }));
    EXPECT_EQ(camera->liveViewSource(), LiveViewSource::usb);
    EXPECT_EQ(camera->hdmiProblem(), (HdmiProblem{"HDMI Capture", true, "no picture"}));
}

}  // namespace
