#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "camera_finder.h"
#include "tether/camera_tether.h"
#include "tether/save_retry.h"
#include "tether/shot_keys.h"

namespace tethra {

// A Nikon or a Canon camera: new photos are found by polling the camera's event queue and
// by comparing listings of its card (the first listing leaves what the card held), and are
// saved into the destination folder and left on the card. One class serves both makers and
// takes the Nikon path where `vendor` is Nikon, the Canon path otherwise.
class EventTether final : public CameraTether {
public:
    // `unsavedShots`: the plug-in's, shots whose download began and has not saved them yet,
    // kept across connections so that one cut off by an unplug is taken up again.
    EventTether(CameraVendor vendor, TetherContext context, ShotKeys& unsavedShots);

    std::optional<std::string> Connect() override;
    void Run() override;

private:
    // The worker's remote capture.
    std::optional<std::string> CaptureShot();
    // The last value the Canon camera reported for a property.
    std::optional<std::uint32_t> CachedPropertyValue(std::uint32_t property);
    // One poll of the event queue; downloads what it reports and gives the raw answer.
    std::vector<std::uint8_t> PollEvents();
    void DownloadObject(std::uint32_t handle);
    void ScanCard();
    // The handles among a connection's first listing that are shots an earlier connection
    // began and did not save; the other shots of that connection are no longer on the card.
    std::vector<std::uint32_t> TakeUpUnsavedShots(const std::set<std::uint32_t>& listed);
    bool IsNikon() const { return vendor_ == CameraVendor::Nikon; }
    const char* FallbackPrefix() const { return IsNikon() ? "NIKON" : "CANON"; }
    bool Lists(std::uint16_t operation) const { return operations_.contains(operation); }

    // Nikon capture.
    std::optional<std::string> CaptureNikon();
    std::optional<std::string> CaptureInMedia();
    // DeviceReady until the camera is ready, at most `limit` more times `interval` apart
    // and, when given, no longer than `patience`: 0x2001 when ready, else the last code
    // (0 when none came).
    std::uint16_t WaitDeviceReady(Clock::Duration interval, int limit,
                                  std::optional<Clock::Duration> patience = std::nullopt);

    // Canon capture.
    std::optional<std::string> CaptureCanon();
    void PrepareCanonRemote();
    bool IsEosMFamily() const;
    void SetCaptureDestination();
    std::optional<std::string> CaptureRemoteRelease();
    std::optional<std::string> CaptureEosM();
    std::optional<std::string> CaptureEos();
    // True when the camera reported that it could not focus.
    bool WaitCanonFocus(bool manual);
    std::uint16_t Release(std::uint32_t press);
    std::uint32_t FieldLayoutRow();

    CameraVendor vendor_;
    std::uint16_t eventOperation_ = 0;
    bool hasEventQueue_ = false;
    std::optional<std::set<std::uint32_t>> knownHandles_;
    std::set<std::uint32_t> handledHandles_;
    std::set<std::uint16_t> operations_;
    std::set<std::uint16_t> properties_;
    std::string model_;
    std::mutex propertyLock_;  // guards the next three
    std::map<std::uint32_t, std::uint32_t> propertyValues_;
    std::map<std::uint32_t, std::vector<std::uint32_t>> allowedValues_;
    std::optional<std::uint32_t> cameraStatus_;
    bool modeChanged_ = false;
    bool singleParameterCapture_ = false;
    bool remotePrepared_ = false;
    LocalSaveRetries localRetries_;
    ShotKeys& unsavedShots_;
};

// "Nikon " + operation + ": " + why the camera refused, in words where the code has some.
std::string NikonErrorText(const std::string& operation, std::uint16_t code);

}  // namespace tethra
