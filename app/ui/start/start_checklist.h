#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "app/services/booth/studio_records.h"
#include "app/services/camera/camera_service.h"
#include "app/services/camera/video_input.h"

class AppController;
class KioskSettings;
class PresetStore;

// What the selfbooth start page reads to tell staff what is still missing: the services' state
// and the page's own card search and retry.
struct StartFacts {
    bool signedIn = false;
    std::optional<BoothAccount> account{};
    CameraStatus cameraStatus = CameraStatus::waiting;
    std::optional<QString> cameraName{};
    std::optional<QString> cameraError{};
    std::optional<bool> canCapture{};
    std::optional<bool> supportsLiveView{};
    std::optional<HdmiProblem> hdmiProblem{};
    QString staffPin{};
    // The capture card the page found for live view, and whether a retry of it runs.
    std::optional<VideoInput> hdmiCard{};
    bool checking = false;

    // The services' part; the page adds its own.
    static StartFacts of(AppController& app);
};

// The conditions for opening the selfbooth.
struct StartConditions {
    bool accountOk = false;
    bool driveOk = false;
    bool cameraOk = false;
    bool pinOk = false;
    // What is still needed, translated, in the order staff should do it.
    QStringList missing;

    bool ready() const { return missing.isEmpty(); }
};

StartConditions startConditions(const StartFacts& facts);

// "One more step…" or "{n} more steps…" while something is missing; "The selfbooth is ready" else.
QString startHeadline(const StartConditions& conditions);
// "Still needed: …." listing what is missing.
QString stillNeeded(const StartConditions& conditions);

// The camera step's first line, by the camera status.
QString cameraText(const StartFacts& facts);
// Why live view does not come as it should, or none.
std::optional<QString> cameraWarning(const StartFacts& facts);

// "Starts with {look}, smooth skin {n}%{remote}": the guest's default style.
QString styleLine(const KioskSettings& kiosk, const PresetStore& presets);

enum class StepAction { none, signIn, connectDrive, retryHdmi, changePin, chooseTheme, editStyle };

// How a step's status icon reads.
enum class StepState { done, doneWithWarning, todo };

// One row of the setup steps.
struct StartStep {
    QString key{};
    QString title{};
    bool done = false;
    QString detail{};
    std::optional<QString> warning{};
    StepAction action = StepAction::none;  // none: no button
    QString actionLabel{};
    bool actionEnabled = true;

    StepState state() const;
};

// The setup steps in their order: studio account, Google Drive, camera, staff PIN, selfbooth
// look, style and shooting. `lookName` is the current kiosk skin's name.
std::vector<StartStep> startSteps(const StartFacts& facts, const StartConditions& conditions, const QString& lookName,
                                  const QString& style);
