// What the selfbooth start page derives from the services' state: the conditions for opening,
// what is still missing, the steps with their states and actions, the camera's lines and the
// guest's style.
#include <gtest/gtest.h>

#include "app/l10n/tr.h"
#include "app/services/booth/kiosk_settings.h"
#include "app/services/looks/preset_store.h"
#include "app/ui/start/start_checklist.h"
#include "tests/app/support/memory_secrets.h"
#include "tests/app/support/print_qstring.h"

namespace {

using State = StepState;

// Drive is connected in either case and only `driveReady` varies, so a Drive step that is not done
// comes from that flag alone.
BoothAccount account(bool driveReady) {
    return BoothAccount{.kioskName = "Booth 1",
                        .accountEmail = "manager@studio.example",
                        .studioName = "Studio Hoa",
                        .driveConnected = true,
                        .driveEmail = "drive@studio.example",
                        .driveReady = driveReady};
}

// The steps' states, in the order of the column.
std::vector<State> statesOf(const std::vector<StartStep>& steps) {
    // The result keeps the column's order (account, Drive, camera, PIN, look, style), which the
    // expected lists rely on.
    std::vector<State> states;
    for (const StartStep& step : steps) states.push_back(step.state());
    return states;
}

// "key: label" of each step that offers an action.
QStringList actionsOf(const std::vector<StartStep>& steps) {
    // Steps without an action are left out, so an empty place in the expected list means that the
    // step offers no button.
    QStringList actions;
    for (const StartStep& step : steps)
        if (step.action != StepAction::none) actions << step.key + ": " + step.actionLabel;
    return actions;
}

// The expected texts are English, so the language is set before each test whatever ran earlier.
class StartChecklistTest : public ::testing::Test {
protected:
    StartChecklistTest() { l10n::setVietnamese(false); }
};

// One row holds the facts that go in and the results expected from them. An empty `canCapture`
// means that the camera never said whether it can be fired, which differs from false.
struct ConditionCase {
    const char* name;
    bool signedIn;
    bool accountKnown;
    bool driveReady;
    CameraStatus camera;
    std::optional<bool> canCapture;
    QString pin;
    QStringList missing;
    QString headline;
    std::vector<State> states;  // account, drive, camera, PIN, look, style
    QStringList actions;
};

TEST_F(StartChecklistTest, TheStateDecidesWhatIsMissingAndWhatEachStepOffers) {
    constexpr auto done = State::done;
    constexpr auto todo = State::todo;
    // These three steps offer their action in every row, done or not. The camera step offers none
    // here, because no row has a card problem.
    const QStringList always{"step-pin: Change", "step-theme: Choose", "step-looks: Edit"};
    // Missing things and unfinished steps are counted apart. In the first row four steps are still
    // to do, but Drive waits for the account, so three things are missing and the headline says 3.
    // A signed-in kiosk without an account, or an account without a sign-in, counts as not signed
    // in. The PIN is compared as a whole: "5827" is the default, while "58270" counts as changed.
    const ConditionCase cases[] = {
        {"nothing set up: Drive waits for the account", false, false, false, CameraStatus::waiting, std::nullopt,
         "5827", {"sign in the studio account", "connect the camera", "change the staff PIN"},
         "3 more steps before\nthe selfbooth can open", {todo, todo, todo, todo, done, done},
         QStringList{"step-account: Sign in"} + always},
        {"a key but the account never fetched", true, false, true, CameraStatus::ready, true, "1234",
         {"sign in the studio account"}, "One more step before\nthe selfbooth can open",
         {todo, todo, done, done, done, done}, QStringList{"step-account: Sign in"} + always},
        {"an account kept from before but signed out", false, true, true, CameraStatus::ready, true, "1234",
         {"sign in the studio account"}, "One more step before\nthe selfbooth can open",
         {todo, todo, done, done, done, done}, QStringList{"step-account: Sign in"} + always},
        {"signed in, Drive not ready", true, true, false, CameraStatus::ready, true, "1234",
         {"connect Google Drive"}, "One more step before\nthe selfbooth can open",
         {done, todo, done, done, done, done}, QStringList{"step-drive: Connect"} + always},
        {"a ready camera that cannot be fired is not connected", true, true, true, CameraStatus::ready, false, "1234",
         {"connect the camera"}, "One more step before\nthe selfbooth can open",
         {done, done, todo, done, done, done}, always},
        {"a camera that never said whether it can be fired", true, true, true, CameraStatus::ready, std::nullopt,
         "1234", {}, "The selfbooth is ready", {done, done, done, done, done, done}, always},
        {"connecting", true, true, true, CameraStatus::connecting, true, "1234", {"connect the camera"},
         "One more step before\nthe selfbooth can open", {done, done, todo, done, done, done}, always},
        {"failed", true, true, true, CameraStatus::failed, std::nullopt, "1234", {"connect the camera"},
         "One more step before\nthe selfbooth can open", {done, done, todo, done, done, done}, always},
        {"the default PIN", true, true, true, CameraStatus::ready, true, "5827", {"change the staff PIN"},
         "One more step before\nthe selfbooth can open", {done, done, done, todo, done, done}, always},
        {"everything ready", true, true, true, CameraStatus::ready, true, "58270", {}, "The selfbooth is ready",
         {done, done, done, done, done, done}, always},
        {"Drive and camera and PIN", true, true, false, CameraStatus::unsupported, std::nullopt, "5827",
         {"connect Google Drive", "connect the camera", "change the staff PIN"},
         "3 more steps before\nthe selfbooth can open", {done, todo, todo, todo, done, done},
         QStringList{"step-drive: Connect"} + always},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartFacts facts{.signedIn = c.signedIn,
                         .account = c.accountKnown ? std::optional(account(c.driveReady)) : std::nullopt,
                         .cameraStatus = c.camera,
                         .canCapture = c.canCapture,
                         .staffPin = c.pin};
        const StartConditions conditions = startConditions(facts);
        EXPECT_EQ(conditions.missing, c.missing);
        // Being ready means exactly that nothing is missing, so the two may never disagree.
        EXPECT_EQ(conditions.ready(), c.missing.isEmpty());
        EXPECT_EQ(startHeadline(conditions), c.headline);
        const std::vector<StartStep> steps = startSteps(facts, conditions, "Classic", "Starts with Original");
        EXPECT_EQ(statesOf(steps), c.states);
        EXPECT_EQ(actionsOf(steps), c.actions);
    }
}

TEST_F(StartChecklistTest, TheStepsSayWhoIsSignedInWhereTheDriveIsAndWhatThePinStillIs) {
    // No camera status is given, and the default counts as not connected. The summary below
    // therefore asks for the camera as well as the PIN.
    StartFacts facts{.signedIn = true, .account = account(true), .staffPin = "5827"};
    std::vector<StartStep> steps = startSteps(facts, startConditions(facts), "Velmoor", "Starts with Airy");
    EXPECT_EQ(steps[0].detail, "manager@studio.example");
    EXPECT_EQ(steps[1].detail, "Photos upload to drive@studio.example");
    EXPECT_EQ(steps[3].detail, "Still 5827. Change it so customers cannot leave the selfbooth.");
    EXPECT_EQ(steps[4].detail, "Velmoor");
    EXPECT_EQ(steps[5].detail, "Starts with Airy");
    // The missing things are joined with commas after the opening words and closed with a full
    // stop.
    EXPECT_EQ(stillNeeded(startConditions(facts)), "Still needed: connect the camera, change the staff PIN.");

    // Without an e-mail the account step falls back to the kiosk's name. The Drive account keeps
    // its own address, but since Drive is no longer ready the step asks to connect it instead of
    // naming it.
    facts.account->accountEmail = std::nullopt;
    facts.account->driveReady = false;
    facts.staffPin = "2468";
    steps = startSteps(facts, startConditions(facts), "Velmoor", "");
    EXPECT_EQ(steps[0].detail, "Booth 1") << "the kiosk's name without a manager's e-mail";
    EXPECT_EQ(steps[1].detail, "Connect the studio’s Google Drive on the admin page.");
    EXPECT_EQ(steps[3].detail, "Changed");

    // The account is still in the facts here. Being signed out outweighs it, so the Drive step
    // asks for the sign-in first.
    facts.signedIn = false;
    steps = startSteps(facts, startConditions(facts), "Velmoor", "");
    EXPECT_EQ(steps[0].detail, "Sign this kiosk in with a manager account first.");
}

TEST_F(StartChecklistTest, TheCameraTextFollowsTheStatus) {
    struct Case {
        CameraStatus status;
        std::optional<QString> name, error;
        std::optional<bool> canCapture;
        QString text;
    };
    // A ready camera that cannot be fired gets that message instead of its name, while one that
    // never said so keeps its name. An empty name is treated like a missing one and becomes
    // "Camera". While connecting the name is not used, and a failure shows its own error when it
    // has one.
    const Case cases[] = {
        {CameraStatus::ready, "FUJIFILM X-T4", {}, false, "This camera cannot be fired from the computer."},
        {CameraStatus::ready, "FUJIFILM X-T4", {}, true, "FUJIFILM X-T4"},
        {CameraStatus::ready, {}, {}, std::nullopt, "Camera"},
        {CameraStatus::ready, "", {}, std::nullopt, "Camera"},
        {CameraStatus::connecting, "X-T4", {}, {}, "Connecting…"},
        {CameraStatus::failed, {}, "The camera is busy (0x2019)", {}, "The camera is busy (0x2019)"},
        {CameraStatus::failed, {}, {}, {}, "Camera error"},
        {CameraStatus::unsupported, {}, {}, {}, "This computer cannot shoot over USB yet."},
        {CameraStatus::waiting, {}, {}, {}, "No camera found. Plug in the USB cable and turn the camera on."},
    };
    for (const Case& c : cases) {
        // The rows have no names, so the expected text marks the row in a failure.
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(cameraText({.cameraStatus = c.status, .cameraName = c.name, .cameraError = c.error,
                              .canCapture = c.canCapture}),
                  c.text);
    }
}

TEST_F(StartChecklistTest, TheCameraWarningIsTheFirstThatApplies) {
    const VideoInput card{"/dev/video4", "Cam Link 4K"};
    // The flag in the middle picks the wording. When true, the warning gives the advice about HDMI
    // and the USB port and leaves the message out. When false, the message appears in brackets, as
    // in "(Device busy)".
    const HdmiProblem dark{"Cam Link 4K", true, "no picture"};
    const HdmiProblem broken{"Cam Link 4K", false, "Device busy"};
    const QString noPicture =
        "Cam Link 4K gives no picture, so live view comes over USB. Check that the camera sends its picture over "
        "HDMI (turned on, not in playback) and that a Cam Link 4K is plugged into a USB 3 port, then try again.";
    const QString addCard =
        "This camera does not send live view over USB. Add an HDMI capture card: an HDMI cable from the camera to "
        "the card, the card into the computer, and turn on HDMI live view in Settings.";
    struct Case {
        const char* name;
        CameraStatus status;
        std::optional<bool> liveView;
        std::optional<HdmiProblem> problem;
        std::optional<VideoInput> card;
        std::optional<QString> warning;
    };
    // A card problem comes first and is reported even when the camera is gone. The advice to add a
    // card needs three things together: a ready camera, live view over USB known to be absent, and
    // no card found. A camera that has not said yet gets no warning, because unknown is not the
    // same as absent.
    const Case cases[] = {
        {"the card gave no picture", CameraStatus::ready, false, dark, card, noPicture},
        {"the card did not start", CameraStatus::ready, false, broken, card,
         "Cam Link 4K cannot be used (Device busy), so live view comes over USB."},
        {"a problem with the camera gone", CameraStatus::waiting, std::nullopt, broken, std::nullopt,
         "Cam Link 4K cannot be used (Device busy), so live view comes over USB."},
        {"no USB live view and no card", CameraStatus::ready, false, std::nullopt, std::nullopt, addCard},
        {"no USB live view, a card found", CameraStatus::ready, false, std::nullopt, card, std::nullopt},
        {"live view not said yet", CameraStatus::ready, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"USB live view", CameraStatus::ready, true, std::nullopt, std::nullopt, std::nullopt},
        {"no camera ready", CameraStatus::connecting, false, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cameraWarning({.cameraStatus = c.status,
                                 .supportsLiveView = c.liveView,
                                 .hdmiProblem = c.problem,
                                 .hdmiCard = c.card}),
                  c.warning);
    }
}

TEST_F(StartChecklistTest, TheCameraStepNamesTheCardAndOffersARetryOnlyWithAProblem) {
    const VideoInput card{"/dev/video4", "Cam Link 4K"};
    StartFacts facts{.cameraStatus = CameraStatus::ready,
                     .cameraName = "FUJIFILM X-T4",
                     .canCapture = true,
                     .supportsLiveView = false,
                     .hdmiCard = card};
    // The facts are captured by reference and the steps are worked out anew on each call, so every
    // change below shows in the next camera(). Index 2 is the camera step, returned as a copy
    // because the list is a temporary.
    const auto camera = [&facts] { return startSteps(facts, startConditions(facts), "", "")[2]; };
    EXPECT_EQ(camera().detail, "FUJIFILM X-T4\nLive view from Cam Link 4K");
    EXPECT_EQ(camera().action, StepAction::none);
    EXPECT_EQ(camera().state(), State::done);

    // A problem adds the retry and the warning but does not undo the step: the camera is still
    // connected, so the state is done with a warning.
    facts.hdmiProblem = HdmiProblem{"Cam Link 4K", true, "no picture"};
    EXPECT_EQ(camera().action, StepAction::retryHdmi);
    EXPECT_EQ(camera().actionLabel, "Try again");
    EXPECT_TRUE(camera().actionEnabled);
    EXPECT_EQ(camera().state(), State::doneWithWarning);
    // While a check runs the action stays but cannot be pressed, which keeps a second check from
    // being started on top of it.
    facts.checking = true;
    EXPECT_EQ(camera().actionLabel, "Checking…");
    EXPECT_FALSE(camera().actionEnabled);

    // The card and its problem are still in the facts. With live view over USB the detail no
    // longer names the card.
    facts.supportsLiveView = true;
    EXPECT_EQ(camera().detail, "FUJIFILM X-T4") << "the card gives live view only where USB cannot";
    // The problem is still set here too, but a camera that is not ready makes the step one to do,
    // whatever warnings there are.
    facts.cameraStatus = CameraStatus::waiting;
    EXPECT_EQ(camera().state(), State::todo) << "not done, with or without a warning";
}

TEST_F(StartChecklistTest, TheStyleLineNamesTheOfferedDefaultLookTheSmoothingAndTheRemote) {
    // The secrets are kept in memory, so the test leaves the system's keyring alone.
    KioskSettings kiosk(std::make_unique<testsupport::MemorySecrets>());
    PresetStore presets;
    // `changes` holds just the settings that a row alters. Everything else stays as the rows
    // before left it.
    struct Case {
        const char* name;
        KioskSettings::Changes changes;
        QString line;
    };
    // All rows work on the same settings, so their order matters. The third row offers only the
    // empty id, so "portrait-warm" from the row before is no longer on offer and the line goes
    // back to Original. An amount of 0.355 is 35.5% and is shown as 36%. The next row replaces the
    // amounts with one for the eyes, so smoothing returns to 60% while the look stays Warm Skin,
    // which the last row then inherits.
    const Case cases[] = {
        {"nothing chosen", {}, "Starts with Original, smooth skin 60%"},
        {"an offered look", {.lookIds = QStringList{"", "portrait-warm"}, .defaultLookId = "portrait-warm"},
         "Starts with Warm Skin, smooth skin 60%"},
        {"a look no longer offered", {.lookIds = QStringList{""}}, "Starts with Original, smooth skin 60%"},
        {"an offered look the store does not know",
         {.lookIds = QStringList{"gone-look"}, .defaultLookId = "gone-look"}, "Starts with Original, smooth skin 60%"},
        {"a smoothing of its own, rounded",
         {.lookIds = QStringList{"portrait-warm"}, .defaultLookId = "portrait-warm",
          .defaultBeauty = QMap<QString, double>{{"skinSmooth", 0.355}}},
         "Starts with Warm Skin, smooth skin 36%"},
        {"other beauty amounts leave the default",
         {.defaultBeauty = QMap<QString, double>{{"eyes", 0.2}}}, "Starts with Warm Skin, smooth skin 60%"},
        {"with a remote", {.remoteShutter = true}, "Starts with Warm Skin, smooth skin 60%, shot with a remote"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The changes are added to the shared settings before the line is made, so running a row
        // by itself could give another result.
        kiosk.update(c.changes);
        EXPECT_EQ(styleLine(kiosk, presets), c.line);
    }
}

}  // namespace
