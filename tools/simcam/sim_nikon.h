#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "sim_camera.h"

namespace tethra::simcam {

// A Nikon body: shots on the camera or by remote capture add an object and an ObjectAdded
// event, which GetEventEx or GetEvent hands over once; DeviceReady is busy while a shot is
// stored; live view streams a picture behind a header until a shot ends it.
class SimNikonBody final : public SimBody {
public:
    // Every operation and property the body knows; tests remove what a variant lacks.
    static SimPersonality Personality();

    // A shot taken on the camera itself.
    void shootOnCamera(SimCamera& camera);
    // ChangeCameraMode's answer (OK unless set).
    void setChangeModeAnswer(std::uint16_t code);
    // InitiateCaptureRecInMedia refuses two parameters with 0x2006.
    void setSingleParameterOnly(bool only);
    // The next `times` capture commands answer `code` (busy, or a reason not to shoot).
    void answerCapture(std::uint16_t code, int times = 1);
    // DeviceReady answers `code` `times` times after each shot while it is stored.
    void setStoringAnswers(std::uint16_t code, int times);
    // DeviceReady never answers ready.
    void setNeverReady(bool never);
    void setProhibitCondition(std::uint32_t bits);
    // The next picture holds no JPEG.
    void sendFramesWithoutJpeg(int count);
    // The next event poll answers these bytes as they are.
    void setRawEventBlock(std::vector<std::uint8_t> block);
    bool liveViewOn() const;
    // The number of each picture sent first after a start of live view. A picture's number
    // is its bytes 4 and 5 (from its start marker on) as low and high digits of base 200.
    std::vector<int> firstFramesAfterStarts() const;

    std::optional<SimReply> answer(const SimRequest& request, SimStore& store) override;

private:
    std::uint32_t addShot(SimStore& store);
    SimReply capture(const SimRequest& request, SimStore& store);
    SimReply events(bool extended);

    mutable std::mutex mutex_;
    std::vector<std::uint32_t> addedObjects_;
    std::optional<std::vector<std::uint8_t>> rawEvents_;
    std::uint16_t changeModeAnswer_ = 0x2001;
    bool singleParameterOnly_ = false;
    std::uint16_t captureAnswer_ = 0x2001;
    int captureAnswers_ = 0;
    std::uint16_t storingAnswer_ = 0xA200;
    int storingAnswersPerShot_ = 0;
    int storingLeft_ = 0;
    bool neverReady_ = false;
    bool liveViewOn_ = false;
    std::uint32_t prohibitCondition_ = 0;
    int framesWithoutJpeg_ = 0;
    int frames_ = 0;
    bool started_ = false;
    std::vector<int> firstFrames_;
    int shotNumber_ = 0;
};

}  // namespace tethra::simcam
