/*
 * Turns the state of the services into what the start page tells staff. StartFacts::of() takes a
 * snapshot, startConditions() reduces it to four flags and the list of missing steps, and the text
 * functions and startSteps() build the wording from those. startSteps() reads facts.account on the
 * strength of the flags, so both arguments must come from the same snapshot. Nothing here watches
 * the services, so a change shows only once the results are built again.
 */
#include "app/ui/start/start_checklist.h"

#include <cmath>

#include "app/kiosk/kiosk_controller.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"

StartFacts StartFacts::of(AppController& app) {
    KioskAccount& account = app.account();
    const CameraService& camera = app.camera();
    // hdmiCard and checking are not set here and stay at none and false until the page fills them
    // in.
    return StartFacts{.signedIn = account.signedIn(),
                      .account = account.account(),
                      .cameraStatus = camera.status(),
                      .cameraName = camera.cameraName(),
                      .cameraError = camera.error(),
                      .canCapture = camera.canCapture(),
                      .supportsLiveView = camera.supportsLiveView(),
                      .hdmiProblem = camera.hdmiProblem(),
                      .staffPin = app.kiosk().staffPin()};
}

StartConditions startConditions(const StartFacts& facts) {
    StartConditions conditions;
    conditions.accountOk = facts.signedIn && facts.account.has_value();
    // accountOk comes first: it proves that facts.account holds a value before the arrow reads it.
    conditions.driveOk = conditions.accountOk && facts.account->driveReady;
    // A camera that never said whether the computer can fire it counts as able.
    conditions.cameraOk = facts.cameraStatus == CameraStatus::ready && facts.canCapture != false;
    conditions.pinOk = facts.staffPin != QLatin1String(KioskSettings::defaultStaffPin);
    // The order of these checks is the order staff read. ready() looks only at this list, so a
    // condition without an entry here would not hold the selfbooth back.
    if (!conditions.accountOk) conditions.missing << l10n::tr("sign in the studio account");
    // Drive can only be connected through a known account.
    if (conditions.accountOk && !conditions.driveOk) conditions.missing << l10n::tr("connect Google Drive");
    if (!conditions.cameraOk) conditions.missing << l10n::tr("connect the camera");
    if (!conditions.pinOk) conditions.missing << l10n::tr("change the staff PIN");
    return conditions;
}

QString startHeadline(const StartConditions& conditions) {
    if (conditions.ready()) return l10n::tr("The selfbooth is ready");
    if (conditions.missing.size() == 1) return l10n::tr("One more step before\nthe selfbooth can open");
    // Reached with two or more entries. Signed out, with the default PIN and a ready camera, the
    // list holds the account and the PIN, so n is 2; Drive can join only after sign-in.
    return l10n::tr("{n} more steps before\nthe selfbooth can open", {{"n", int(conditions.missing.size())}});
}

QString stillNeeded(const StartConditions& conditions) {
    return l10n::tr("Still needed: {list}.", {{"list", conditions.missing.join(QStringLiteral(", "))}});
}

QString cameraText(const StartFacts& facts) {
    switch (facts.cameraStatus) {
    case CameraStatus::ready:
        // Only a definite false gets this text; with canCapture unset the camera's name is shown,
        // in line with cameraOk.
        if (facts.canCapture == false) return l10n::tr("This camera cannot be fired from the computer.");
        return facts.cameraName && !facts.cameraName->isEmpty() ? *facts.cameraName : l10n::tr("Camera");
    case CameraStatus::connecting: return l10n::tr("Connecting…");
    case CameraStatus::failed:
        return facts.cameraError && !facts.cameraError->isEmpty() ? *facts.cameraError : l10n::tr("Camera error");
    case CameraStatus::unsupported: return l10n::tr("This computer cannot shoot over USB yet.");
    case CameraStatus::waiting: break;
    }
    return l10n::tr("No camera found. Plug in the USB cable and turn the camera on.");
}

std::optional<QString> cameraWarning(const StartFacts& facts) {
    if (const std::optional<HdmiProblem>& problem = facts.hdmiProblem) {
        if (problem->noPicture)
            return l10n::tr("{card} gives no picture, so live view comes over USB. Check that the camera sends its "
                            "picture over HDMI (turned on, not in playback) and that a Cam Link 4K is plugged into "
                            "a USB 3 port, then try again.",
                            {{"card", problem->card}});
        return l10n::tr("{card} cannot be used ({reason}), so live view comes over USB.",
                        {{"card", problem->card}, {"reason", problem->reason}});
    }
    // Only a definite false counts: while supportsLiveView is unset nothing is claimed. A found
    // card silences the hint, as startSteps() then names the card in the detail.
    if (facts.cameraStatus == CameraStatus::ready && facts.supportsLiveView == false && !facts.hdmiCard) {
        QString text = l10n::tr(
            "This camera does not send live view over USB. Add an HDMI capture card: an HDMI cable from the camera to "
            "the card, the card into the computer, and turn on HDMI live view in Settings.");
        if (!text.isEmpty()) text[0] = text[0].toUpper();
        return text;
    }
    return std::nullopt;
}

QString styleLine(const KioskSettings& kiosk, const PresetStore& presets) {
    std::optional<Preset> look;
    // A default look that is not among lookIds() is ignored even if the store has the preset; the
    // line then says Original, as it does when the store finds none.
    if (kiosk.lookIds().contains(kiosk.defaultLookId())) look = presets.byId(kiosk.defaultLookId());
    const double smooth = kiosk.defaultBeauty().value(QStringLiteral("skinSmooth"), KioskController::defaultSkinSmooth);
    // The rounding matters: 0.29 * 100 is slightly below 29 in a double, and a plain cast to int
    // would show 28.
    return l10n::tr("Starts with {look}, smooth skin {n}%{remote}",
                    {{"look", look ? look->name() : l10n::tr("Original")},
                     {"n", int(std::lround(smooth * 100))},
                     {"remote", kiosk.remoteShutter() ? l10n::tr(", shot with a remote") : QString()}});
}

StepState StartStep::state() const {
    if (!done) return StepState::todo;
    return warning ? StepState::doneWithWarning : StepState::done;
}

std::vector<StartStep> startSteps(const StartFacts& facts, const StartConditions& conditions, const QString& lookName,
                                  const QString& style) {
    std::vector<StartStep> steps;

    StartStep account{.key = "step-account", .title = l10n::tr("Studio account"), .done = conditions.accountOk};
    if (conditions.accountOk) {
        const std::optional<QString>& email = facts.account->accountEmail;
        account.detail = email && !email->isEmpty() ? *email : facts.account->kioskName;
    } else {
        account.detail = l10n::tr("Sign this kiosk in with a manager account first.");
        account.action = StepAction::signIn;
        account.actionLabel = l10n::tr("Sign in");
    }
    steps.push_back(account);

    StartStep drive{.key = "step-drive", .title = l10n::tr("Google Drive"), .done = conditions.driveOk};
    if (conditions.driveOk) {
        drive.detail = l10n::tr("Photos upload to {email}", {{"email", facts.account->driveEmail.value_or(QString())}});
    } else {
        drive.detail = l10n::tr("Connect the studio’s Google Drive on the admin page.");
        if (conditions.accountOk) {
            drive.action = StepAction::connectDrive;
            drive.actionLabel = l10n::tr("Connect");
        }
    }
    steps.push_back(drive);

    StartStep camera{.key = "step-camera",
                     .title = l10n::tr("Camera"),
                     .done = conditions.cameraOk,
                     .detail = cameraText(facts),
                     .warning = cameraWarning(facts)};
    // A second line under the camera's text, only when the card stands in for a camera that sends
    // no live view over USB.
    if (facts.hdmiCard && facts.supportsLiveView == false)
        camera.detail += QLatin1Char('\n') + l10n::tr("Live view from {card}", {{"card", facts.hdmiCard->name}});
    // The button depends on the card's problem alone. While a retry runs it stays visible but
    // disabled, so it cannot be pressed twice.
    if (facts.hdmiProblem) {
        camera.action = StepAction::retryHdmi;
        camera.actionLabel = facts.checking ? l10n::tr("Checking…") : l10n::tr("Try again");
        camera.actionEnabled = !facts.checking;
    }
    steps.push_back(camera);

    // The PIN is written out only while it equals the default; after that the row says just
    // Changed. The button stays in both cases.
    steps.push_back(StartStep{
        .key = "step-pin",
        .title = l10n::tr("Staff PIN"),
        .done = conditions.pinOk,
        .detail = conditions.pinOk ? l10n::tr("Changed")
                                   : l10n::tr("Still {pin}. Change it so customers cannot leave the selfbooth.",
                                              {{"pin", facts.staffPin}}),
        .action = StepAction::changePin,
        .actionLabel = l10n::tr("Change")});
    // This row and the next are done from the start: they have no entry in conditions.missing and
    // cannot hold the opening back.
    steps.push_back(StartStep{.key = "step-theme",
                              .title = l10n::tr("Selfbooth look"),
                              .done = true,
                              .detail = lookName,
                              .action = StepAction::chooseTheme,
                              .actionLabel = l10n::tr("Choose")});
    steps.push_back(StartStep{.key = "step-looks",
                              .title = l10n::tr("Style & shooting"),
                              .done = true,
                              .detail = style,
                              .action = StepAction::editStyle,
                              .actionLabel = l10n::tr("Edit")});
    return steps;
}
