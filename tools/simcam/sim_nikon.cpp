/*
 * Plays the camera's side of the vendor protocol: answer() serves the requests, and the setters
 * choose how the body refuses, stalls or fails. A shot passes through addShot(), which stores the
 * object, notes its handle for the next event request, starts the countdown of not-ready answers
 * and ends live view. The host is therefore expected to poll readiness, fetch events and start
 * live view again after a capture. The public methods that touch this state lock mutex_, and the
 * helpers below them rely on that.
 */
#include "sim_nikon.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace tethra::simcam {
namespace {

// The body's own code table: it shares nothing with the plug-in, so a wrong code there
// cannot hide.
constexpr std::uint16_t kInitiateCapture = 0x100E, kGetDevicePropValue = 0x1015;
constexpr std::uint16_t kChangeCameraMode = 0x90C2, kGetEvent = 0x90C7, kDeviceReady = 0x90C8,
                        kStartLiveView = 0x9201, kEndLiveView = 0x9202, kGetLiveViewImg = 0x9203,
                        kInitiateCaptureRecInMedia = 0x9207, kGetEventEx = 0x941C;
constexpr std::uint16_t kLiveViewStatus = 0xD1A2, kProhibitCondition = 0xD1A4;
constexpr std::uint16_t kParameterNotSupported = 0x2006, kNotInLiveView = 0xA00B;
constexpr std::uint16_t kObjectAdded = 0x4002, kCaptureComplete = 0x400D;
// What the camera puts before the JPEG of a live-view picture.
constexpr std::size_t kLiveViewHeader = 384;

// Low byte first, so 0x4002 goes out as 02 40; put32 sends its low half first in the same way.
void put16(Bytes& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}
void put32(Bytes& bytes, std::uint32_t value) {
    put16(bytes, static_cast<std::uint16_t>(value));
    put16(bytes, static_cast<std::uint16_t>(value >> 16));
}

// Big enough that its transfer takes more than one USB read.
constexpr std::size_t kShotSize = 600'000;

// The header, then a JPEG that carries its number in the two bytes after its first
// segment marker, each below 200 so that no marker can appear by chance.
Bytes livePicture(int number) {
    Bytes picture(kLiveViewHeader, 0);
    // The number is split in base 200: picture 201 carries 1 and 1. The pair repeats after 40000
    // pictures.
    picture.insert(picture.end(), {0xFF, 0xD8, 0xFF, 0xE0, static_cast<std::uint8_t>(number % 200),
                                   static_cast<std::uint8_t>(number / 200 % 200)});
    // The pattern stops at 199, so 0xFF never occurs in it and the closing FF D9 is the only end
    // marker. The whole picture is 992 bytes.
    for (int i = 0; i < 600; ++i) picture.push_back(static_cast<std::uint8_t>(i % 200));
    picture.insert(picture.end(), {0xFF, 0xD9});
    return picture;
}

}  // namespace

SimPersonality SimNikonBody::Personality() {
    SimPersonality personality = SimPersonality::Nikon();
    // Operations are added to those of SimPersonality::Nikon(), while the property list below is
    // replaced outright.
    personality.operations.insert(personality.operations.end(),
                                  {kChangeCameraMode, kDeviceReady, kStartLiveView, kEndLiveView, kGetLiveViewImg,
                                   kInitiateCaptureRecInMedia});
    personality.properties = {kLiveViewStatus, kProhibitCondition};
    return personality;
}

void SimNikonBody::shootOnCamera(SimCamera& camera) {
    // The store is entered before mutex_ is taken, matching answer(), which already has the store
    // when it locks.
    camera.withStore([this](SimStore& store) {
        const std::lock_guard lock(mutex_);
        addShot(store);
    });
}

void SimNikonBody::setChangeModeAnswer(std::uint16_t code) {
    const std::lock_guard lock(mutex_);
    changeModeAnswer_ = code;
}
// Affects only InitiateCaptureRecInMedia; InitiateCapture accepts any number of parameters.
void SimNikonBody::setSingleParameterOnly(bool only) {
    const std::lock_guard lock(mutex_);
    singleParameterOnly_ = only;
}
// Refuses the next captures without taking a picture: with times at 2, two requests get the code
// and the third stores a shot.
void SimNikonBody::answerCapture(std::uint16_t code, int times) {
    const std::lock_guard lock(mutex_);
    captureAnswer_ = code;
    captureAnswers_ = times;
}
// The count is loaded by addShot(), so a change applies from the next shot on and leaves a running
// countdown alone. The code is also what a never-ready body answers.
void SimNikonBody::setStoringAnswers(std::uint16_t code, int times) {
    const std::lock_guard lock(mutex_);
    storingAnswer_ = code;
    storingAnswersPerShot_ = times;
}
void SimNikonBody::setNeverReady(bool never) {
    const std::lock_guard lock(mutex_);
    neverReady_ = never;
}
void SimNikonBody::setProhibitCondition(std::uint32_t bits) {
    const std::lock_guard lock(mutex_);
    prohibitCondition_ = bits;
}
void SimNikonBody::sendFramesWithoutJpeg(int count) {
    const std::lock_guard lock(mutex_);
    framesWithoutJpeg_ = count;
}
void SimNikonBody::setRawEventBlock(std::vector<std::uint8_t> block) {
    const std::lock_guard lock(mutex_);
    rawEvents_ = std::move(block);
}
// Holds, for each start that led to a real picture, the number of that first picture, so a test
// can tell which frame followed a restart.
std::vector<int> SimNikonBody::firstFramesAfterStarts() const {
    const std::lock_guard lock(mutex_);
    return firstFrames_;
}
bool SimNikonBody::liveViewOn() const {
    const std::lock_guard lock(mutex_);
    return liveViewOn_;
}

std::uint32_t SimNikonBody::addShot(SimStore& store) {
    SimObject shot;
    char name[16];
    // Counting starts at 1 and the name wraps at 10000, while the picture itself gets the full
    // number.
    std::snprintf(name, sizeof name, "DSC_%04d.JPG", ++shotNumber_ % 10000);
    shot.filename.assign(name, name + std::strlen(name));
    shot.bytes = std::make_shared<const Bytes>(jpegFrame(shotNumber_, kShotSize));
    const std::uint32_t handle = store.add(std::move(shot));
    addedObjects_.push_back(handle);
    // Assigned, not added: a second shot during the countdown starts it afresh.
    storingLeft_ = storingAnswersPerShot_;
    // Taking a picture ends live view on the camera.
    liveViewOn_ = false;
    return handle;
}

SimReply SimNikonBody::capture(const SimRequest& request, SimStore& store) {
    // Checked before the refusal count, so a request with too many parameters does not use up one
    // of the answers set by answerCapture().
    if (request.code == kInitiateCaptureRecInMedia && singleParameterOnly_ && request.params.size() > 1)
        return {kParameterNotSupported, {}, nullptr};
    if (captureAnswers_ > 0) {
        --captureAnswers_;
        return {captureAnswer_, {}, nullptr};
    }
    addShot(store);
    return {};
}

SimReply SimNikonBody::events(bool extended) {
    if (rawEvents_) {
        Bytes block = std::move(*rawEvents_);
        rawEvents_.reset();
        return SimReply::WithData(std::move(block));
    }
    // Each shot reports its object, and a capture-complete event that carries no object.
    Bytes block;
    // Two events per shot. One shot takes 14 bytes in the plain form and 18 in the extended one,
    // whose events each carry an extra 16-bit 1; with no shots the block is just a zero count.
    put16(block, static_cast<std::uint16_t>(addedObjects_.size() * 2));
    for (const std::uint32_t handle : addedObjects_) {
        put16(block, kObjectAdded);
        if (extended) put16(block, 1);
        put32(block, handle);
        put16(block, kCaptureComplete);
        if (extended) put16(block, 1);
        put32(block, 0);
    }
    // Both event requests drain this one list, so a shot reported through one is not repeated by
    // the other.
    addedObjects_.clear();
    return SimReply::WithData(std::move(block));
}

std::optional<SimReply> SimNikonBody::answer(const SimRequest& request, SimStore& store) {
    const std::lock_guard lock(mutex_);
    const std::uint32_t param = request.params.empty() ? 0 : request.params[0];
    switch (request.code) {
        case kGetEvent: return events(false);
        case kGetEventEx: return events(true);
        case kChangeCameraMode: return SimReply{changeModeAnswer_, {}, nullptr};
        case kDeviceReady:
            // Tested ahead of the countdown, which stays untouched and resumes once the body may
            // become ready again.
            if (neverReady_) return SimReply{storingAnswer_, {}, nullptr};
            if (storingLeft_ > 0) {
                --storingLeft_;
                return SimReply{storingAnswer_, {}, nullptr};
            }
            return SimReply{};
        case kInitiateCapture:
        case kInitiateCaptureRecInMedia: return capture(request, store);
        case kStartLiveView:
            liveViewOn_ = true;
            // Marks that the next real picture is the first of this run; the picture request
            // clears it.
            started_ = true;
            return SimReply{};
        case kEndLiveView: liveViewOn_ = false; return SimReply{};
        case kGetLiveViewImg: {
            if (!liveViewOn_) return SimReply{kNotInLiveView, {}, nullptr};
            // Runs before started_ is looked at, so a frame without a JPEG is neither numbered nor
            // recorded as the first after a start.
            if (framesWithoutJpeg_ > 0) {
                --framesWithoutJpeg_;
                return SimReply::WithData(Bytes(kLiveViewHeader + 600, 0x11));
            }
            // Reads and clears the mark in one step. frames_ is raised only on the next line,
            // hence the + 1 to record the number this picture will carry.
            if (std::exchange(started_, false)) firstFrames_.push_back(frames_ + 1);
            return SimReply::WithData(livePicture(++frames_));
        }
        case kGetDevicePropValue:
            // Live-view status is a single byte, 0 or 1, while the prohibit condition below takes
            // four.
            if (param == kLiveViewStatus) return SimReply::WithData(Bytes{static_cast<std::uint8_t>(liveViewOn_)});
            if (param == kProhibitCondition) {
                Bytes value;
                put32(value, prohibitCondition_);
                return SimReply::WithData(std::move(value));
            }
            // Any other property is left unanswered here, just like an unknown operation code.
            return std::nullopt;
        default: return std::nullopt;
    }
}

}  // namespace tethra::simcam
