/*
 * Checks how the camera service picks, starts, ends and reports live view over a capture card, and
 * how it keeps its log, with fake cards in place of hardware. Two clocks are moved by hand: time
 * drives the service's own waits, pluginClock the spacing of the card's pictures. waitForTask()
 * runs a call to its end, while startTask() leaves it open so that a test can move a clock or make
 * a second call meanwhile. What arrives later is awaited with eventually() or awaitLog() before it
 * is checked.
 */
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <opencv2/core.hpp>

#include "camera_fixture.h"
#include "tests/app/support/file_helpers.h"
#include "test_environment.h"

namespace {

using namespace std::chrono_literals;
using testsupport::startTask;
using testsupport::waitForTask;


// Must equal the name of cards[0]. It is also spelled out inside kNoPictureNote, so the two change
// together.
const QString kCardName = QStringLiteral("HDMI Capture");
const QString kNoPictureNote =
    QStringLiteral("HDMI live view: no picture from HDMI Capture (is the camera on, with HDMI output?). Using USB.");

class CameraServiceTest : public CameraFixture {
protected:
    // cv::Mat takes rows before columns, so the height comes first. One flat colour will do: the
    // tests look at whether a picture arrives and how its bytes begin, not at what it shows.
    const cv::Mat kPicture{int(kPictureHeight), int(kPictureWidth), CV_8UC3, cv::Scalar(40, 120, 200)};

    // A later picture of the running card: the plug-in passes on at most one every 33 ms.
    void deliverNextPicture() {
        // The clock moves before the delivery. The other way round, the picture would fall inside
        // the 33 ms after the one before it and be dropped.
        pluginClock.advance(33ms);
        card().deliver(kPicture);
    }

    // Starts live view over the card, which sends its first picture at once.
    void startHdmiLiveView() {
        // Delivered before the start, so the wait for a first picture can end without moving the
        // service's clock.
        card().deliver(kPicture);
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_EQ(waitForTask(camera->startLiveView()), std::nullopt);
        ASSERT_EQ(camera->liveViewSource(), LiveViewSource::hdmi);
    }
};

TEST_F(CameraServiceTest, StartAndNewFoldersReachThePluginWhoseLinesFillTheLog) {
    const QString folder = QString::fromStdString(testsupport::makeTempDir("shots").string());
    waitForTask(camera->start(folder));
    waitForTask(camera->setDestination(folder + "/day 2"));
    // The log is read only after the last expected line has come in, as a finished task does not
    // promise that the plug-in's line is there.
    awaitLog("Saving to " + folder + "/day 2");
    EXPECT_EQ(camera->status(), CameraStatus::waiting);
    // The whole list is compared, so a doubled or extra line fails too, which logHas() would let
    // pass.
    EXPECT_EQ(camera->log(), QStringList({"Waiting for camera over USB... saving to " + folder,
                                          "Saving to " + folder + "/day 2"}));
}

TEST_F(CameraServiceTest, ASearchThatCannotBeginIsAnErrorOfStart) {
    rig.threads.failWith(EAGAIN);
    // start() reports this failure by throwing from its task, unlike capture() and
    // startLiveView(), which return their error as text. Hence outcomeOf() instead of
    // waitForTask().
    const auto failure = testsupport::outcomeOf(camera->start("/photos"))->thrown<std::runtime_error>();
    ASSERT_TRUE(failure);
    EXPECT_STREQ(failure->what(), "Could not start the camera thread: EAGAIN: Resource temporarily unavailable");
    ASSERT_TRUE(eventually([&] { return camera->status() == CameraStatus::failed; }));
}

TEST_F(CameraServiceTest, WithoutACameraShotsAndUsbLiveViewAreRefused) {
    // A text is the reason for the refusal; std::nullopt would mean success.
    EXPECT_EQ(waitForTask(camera->capture()), QStringLiteral("No camera connected"));
    EXPECT_EQ(waitForTask(camera->startLiveView(/*usb=*/true)), QStringLiteral("No camera connected"));
    EXPECT_FALSE(camera->liveViewOn());
    // A start that is refused leaves no wish for live view behind, while a running stream that
    // ends by itself keeps it.
    EXPECT_FALSE(camera->wantLiveView());
    EXPECT_TRUE(logHas("Live view: No camera connected"));
    EXPECT_EQ(card().opens(), 0) << "a USB start touched the capture card";
}

TEST_F(CameraServiceTest, VideoInputsAreTheCardsThePluginOffers) {
    // The first value of each pair is the id that setHdmiInput() takes as a choice.
    const std::vector<VideoInput> expected = {
        {QString::fromStdString(cards[0]->id()), kCardName},
        {QStringLiteral("/dev/video2"), QStringLiteral("USB Video")}};
    EXPECT_EQ(waitForTask(camera->videoInputs()), expected);
}

TEST_F(CameraServiceTest, LiveViewComesFromTheCaptureCardOnceItsFirstPictureArrives) {
    QSignalSpy pictures(camera.get(), &CameraService::liveView);
    startHdmiLiveView();
    EXPECT_TRUE(camera->liveViewOn());
    EXPECT_TRUE(camera->wantLiveView());
    EXPECT_EQ(camera->hdmiName(), kCardName);
    EXPECT_EQ(camera->hdmiProblem(), std::nullopt);
    EXPECT_TRUE(logHas("Live view over HDMI: HDMI Capture"));

    deliverNextPicture();
    ASSERT_TRUE(eventually([&] { return pictures.count() == 1; }));
    // The card delivers raw pixels and the signal carries them encoded: FF D8 are the two bytes a
    // JPEG starts with.
    EXPECT_TRUE(pictures.at(0).at(0).toByteArray().startsWith("\xFF\xD8")) << "not a JPEG";

    // A stop clears the wish as well as the source and the card's name, and interrupts the card
    // exactly once.
    waitForTask(camera->stopLiveView());
    EXPECT_FALSE(camera->liveViewOn());
    EXPECT_FALSE(camera->wantLiveView());
    EXPECT_EQ(camera->liveViewSource(), std::nullopt);
    EXPECT_EQ(camera->hdmiName(), std::nullopt);
    EXPECT_EQ(card().interruptions(), 1) << "the card was not stopped";
}

TEST_F(CameraServiceTest, ACardWithoutPictureFor8SecondsIsStoppedAndUsbIsTried) {
    // Not waitForTask(): the start cannot end before the clock moves, and only this test moves it.
    auto start = startTask(camera->startLiveView());
    // The wait must be running before time is advanced. Otherwise the 8 s would be spent before
    // the deadline is set, and the start would stay open.
    awaitFirstFrameWait();
    // Checks the limit from both sides: at 7999 ms the start is still open, and one more
    // millisecond ends it.
    time.advance(CameraService::hdmiFirstFrameWait - 1ms);
    EXPECT_FALSE(start->done) << "gave up before 8 s";

    time.advance(1ms);
    ASSERT_TRUE(start->waitUntilDone());
    // The start returns the error of USB, which was tried last. What went wrong with the card is
    // kept apart, in hdmiProblem().
    EXPECT_EQ(start->value, QStringLiteral("No camera connected"));
    // The middle value is true for a card that started but sent nothing, and false for one that
    // could not start; the last is the reason.
    EXPECT_EQ(camera->hdmiProblem(), (HdmiProblem{kCardName, true, "no picture"}));
    EXPECT_TRUE(logHas(kNoPictureNote));
    EXPECT_TRUE(logHas("Live view: No camera connected"));
    EXPECT_EQ(card().interruptions(), 1) << "the silent card was left running";
    EXPECT_FALSE(camera->liveViewOn());
}

TEST_F(CameraServiceTest, ACardThatEndsBeforeItsFirstPictureFallsBackAtOnce) {
    // No clock is moved in this test: the end of the card alone must end the wait. The record
    // still says "no picture", without the EIO.
    card().fail(EIO);
    const auto error = waitForTask(camera->startLiveView());
    EXPECT_EQ(error, QStringLiteral("No camera connected"));
    EXPECT_EQ(camera->hdmiProblem(), (HdmiProblem{kCardName, true, "no picture"}));
    EXPECT_TRUE(logHas(kNoPictureNote));
}

TEST_F(CameraServiceTest, ACardThatCannotStartIsRecordedWithItsError) {
    card().setStartError(EBUSY);
    const QString cardError = QStringLiteral("Cannot open the capture card (EBUSY): unplugged or in use by another app");
    EXPECT_EQ(waitForTask(camera->startLiveView()), QStringLiteral("No camera connected"));
    // False, because the card never ran; the reason is then the card's own error text instead of
    // "no picture".
    EXPECT_EQ(camera->hdmiProblem(), (HdmiProblem{kCardName, false, cardError}));
    EXPECT_TRUE(logHas("HDMI live view (HDMI Capture): " + cardError + ". Using USB."));
    EXPECT_FALSE(time.hasPendingTask()) << "a failed start still waits for a picture";

    // A choice that leaves the card out clears the record.
    camera->setHdmiInput("off");
    waitForTask(camera->startLiveView());
    EXPECT_EQ(camera->hdmiProblem(), std::nullopt);
}

class OnlyAWebcamTest : public CameraFixture {
protected:
    // Replaces the usual cards with a single webcam, so card() means the webcam here.
    OnlyAWebcamTest() : CameraFixture({std::make_shared<tethra::testing::FakeCard>("/dev/video0", "Integrated Webcam")}) {}
};

TEST_F(OnlyAWebcamTest, ChoicesThatNameNoPresentCardGoStraightToUsb) {
    // Three ways to end up without a card: "auto" does not take a webcam for one, "off" rules
    // cards out, and the last id is not present. As no card was tried, no problem is recorded.
    for (const char* choice : {"auto", "off", "/dev/v4l/by-id/gone"}) {
        camera->setHdmiInput(choice);
        EXPECT_EQ(waitForTask(camera->startLiveView()), QStringLiteral("No camera connected")) << choice;
        EXPECT_EQ(camera->hdmiProblem(), std::nullopt) << choice;
    }
    EXPECT_EQ(card().opens(), 0) << "the webcam was started";
}

TEST_F(CameraServiceTest, AChosenCardIdIsStartedEvenWhenItsNameIsNoCardName) {
    camera->setHdmiInput("/dev/video2");
    // The picture goes to the second card, the one chosen. card() is the first one and must stay
    // unopened.
    cards[1]->deliver(kPicture);
    EXPECT_EQ(waitForTask(camera->startLiveView()), std::nullopt);
    EXPECT_EQ(camera->hdmiName(), QStringLiteral("USB Video"));
    EXPECT_EQ(card().opens(), 0);
}

TEST_F(CameraServiceTest, TheCardsEndStopsItsLiveViewWithTheReason) {
    startHdmiLiveView();
    pluginClock.advance(33ms);
    // Once a picture has come, the card's own error reaches the log. The same EIO before the first
    // picture counts only as "no picture".
    card().fail(EIO);
    ASSERT_TRUE(eventually([&] { return !camera->liveViewOn(); }));
    EXPECT_EQ(camera->liveViewSource(), std::nullopt);
    EXPECT_EQ(camera->hdmiName(), std::nullopt);
    EXPECT_TRUE(logHas("HDMI live view ended: The capture card stopped (EIO): unplugged?"));
    EXPECT_TRUE(camera->wantLiveView()) << "only the user's stop clears the wish";
}

TEST_F(CameraServiceTest, CardLiveViewOutlivesTheUsbCameraStatus) {
    startHdmiLiveView();
    // Created after live view is running, so that only the notifications caused by start() are
    // counted.
    QSignalSpy changes(camera.get(), &CameraService::changed);
    waitForTask(camera->start(QStringLiteral("/photos")));
    // The plug-in's "waiting" follows its first log line.
    awaitLog("Waiting for camera over USB... saving to /photos");
    // Two notifications: one for the log line, one for the status that follows it. Checking after
    // the first would still find the old status.
    ASSERT_TRUE(eventually([&] { return changes.count() == 2; }));
    EXPECT_EQ(camera->status(), CameraStatus::waiting);
    EXPECT_TRUE(camera->liveViewOn());
    EXPECT_EQ(camera->liveViewSource(), LiveViewSource::hdmi);
    EXPECT_EQ(camera->hdmiName(), kCardName);
}

TEST_F(CameraServiceTest, AStopDuringTheFirstPictureWaitStopsTheCardAndEndsTheStartQuietly) {
    auto start = startTask(camera->startLiveView());
    awaitFirstFrameWait();
    waitForTask(camera->stopLiveView());
    ASSERT_TRUE(start->waitUntilDone());
    // The outer optional is filled once the task has ended, and the inner one holds its error. A
    // filled outer with an empty inner is thus an end without error, not a task still open.
    EXPECT_EQ(start->value, std::make_optional(std::optional<QString>())) << "not a quiet end";
    EXPECT_EQ(card().interruptions(), 1) << "the card kept streaming";
    EXPECT_FALSE(time.hasPendingTask());

    // A picture the card had on its way brings nothing back, and nothing falls back to USB.
    card().deliver(kPicture);
    // Well past the 8 s limit, so a wait that had survived the stop would run out here and show
    // itself.
    time.advance(10s);
    // Handles what is still queued first. The checks below expect that nothing happened, and would
    // pass too early on an unhandled event.
    testsupport::drainUiQueue();
    EXPECT_FALSE(camera->liveViewOn());
    EXPECT_EQ(camera->hdmiProblem(), std::nullopt);
    EXPECT_FALSE(logHas(kNoPictureNote));
    EXPECT_FALSE(logHas("Live view: No camera connected"));
}

TEST_F(CameraServiceTest, ASecondStartTakesOverTheCardFromAStartStillWaiting) {
    auto first = startTask(camera->startLiveView());
    awaitFirstFrameWait();
    auto second = startTask(camera->startLiveView());
    ASSERT_TRUE(first->waitUntilDone());
    EXPECT_EQ(first->value, std::make_optional(std::optional<QString>())) << "not a quiet end";

    // This is the wait of the second start. A picture delivered before it could not be told from
    // one meant for the first.
    awaitFirstFrameWait();
    card().deliver(kPicture);
    ASSERT_TRUE(second->waitUntilDone());
    EXPECT_EQ(second->value, std::make_optional(std::optional<QString>())) << "not a quiet end";
    // Taking over restarts the stream, so the count is noted here and only has to stay the same
    // from now on.
    const int interruptions = card().interruptions();  // the second start restarted the stream

    // The first start's 8 s pass without stopping the card the second one uses.
    time.advance(10s);
    testsupport::drainUiQueue();
    EXPECT_TRUE(camera->liveViewOn());
    EXPECT_EQ(camera->liveViewSource(), LiveViewSource::hdmi);
    EXPECT_EQ(card().interruptions(), interruptions);
    EXPECT_EQ(camera->hdmiProblem(), std::nullopt);
}

TEST_F(CameraServiceTest, LiveViewIsPossibleWhileNoCameraHasSaidOtherwise) {
    camera->setHdmiInput("off");
    // With cards off and no camera known, the answer is still yes: only a connected camera that
    // lacks live view makes it no.
    EXPECT_TRUE(camera->liveViewPossible());
}

class CameraLogTest : public CameraServiceTest {
protected:
    std::filesystem::path localAppData = testsupport::makeTempDir("local");

    // The service was already built by the base constructor, so this works only because the
    // variable is read when a line is written, not when the service is made.
    void SetUp() override { setenv("LOCALAPPDATA", localAppData.c_str(), 1); }
    // The file's lines without their time stamps "YYYY-MM-DD hh:mm:ss ".
    static QStringList linesOf(const std::filesystem::path& file) {
        // The line break at the end of the file would otherwise give an empty last line, which
        // fails the time stamp check.
        QStringList lines = QString::fromStdString(testsupport::readBytes(file)).split('\n', Qt::SkipEmptyParts);
        for (QString& line : lines) {
            EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ").match(line).hasMatch()) << line.toStdString();
            // 10 characters of date, a space, 8 of time and a space make 20.
            line.remove(0, 20);
        }
        return lines;
    }
};

TEST_F(CameraLogTest, NotesGoToTheLogAndAreAppendedToTheSharedLogFile) {
    const auto file = localAppData / "Orvela/Orvela.log";
    waitForTask(camera->start(QStringLiteral("/photos")));
    // The file is read right after this returns, so note() must have written its line by then.
    camera->note("Sample shot: No camera connected");
    // The plug-in's own line is in the file once: the service keeps log events in memory.
    EXPECT_EQ(linesOf(file), QStringList({"Waiting for camera over USB... saving to /photos",
                                          "Sample shot: No camera connected"}));
    EXPECT_TRUE(logHas("Sample shot: No camera connected"));
}

TEST_F(CameraLogTest, WithoutLocalAppDataTheFileIsInTheDataFolder) {
    unsetenv("LOCALAPPDATA");
    const auto dataHome = testsupport::makeTempDir("data");
    // On Linux this variable names the folder for user data. Set before the note, it keeps the
    // line out of the real home folder.
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    camera->note("Kiosk: could not save the edited photos of A1B2");
    EXPECT_EQ(linesOf(dataHome / "Orvela/Orvela.log"),
              QStringList({"Kiosk: could not save the edited photos of A1B2"}));
}

TEST_F(CameraLogTest, AFileThatCannotBeWrittenLosesOnlyTheFileLine) {
    // A folder cannot be made below a regular file, not even by root, whom a read-only folder
    // would not stop.
    const auto blocker = localAppData / "not a folder";
    testsupport::writeBytes(blocker, "x");
    setenv("LOCALAPPDATA", blocker.c_str(), 1);
    camera->note("Live view: No camera connected");
    EXPECT_EQ(camera->log(), QStringList({"Live view: No camera connected"}));
    EXPECT_EQ(testsupport::readBytes(blocker), "x");
}

TEST_F(CameraLogTest, TheLogKeepsTheLatest500Lines) {
    QSignalSpy changes(camera.get(), &CameraService::changed);
    for (int i = 1; i <= 501; ++i) camera->note(QString("line %1").arg(i));
    EXPECT_EQ(changes.count(), 501);
    ASSERT_EQ(camera->log().size(), 500);
    EXPECT_EQ(camera->log().first(), "line 2");
    EXPECT_EQ(camera->log().last(), "line 501");
    EXPECT_EQ(linesOf(localAppData / "Orvela/Orvela.log").size(), 501) << "the file is not trimmed";
}

}  // namespace
