/*
 * Answers requests on behalf of a simulated Sony body and hands back nullopt for those it leaves
 * to its caller. Each request enters through operation(), which takes mutex_, lets a shot that has
 * fallen due be taken, then checks handshake progress before serving controls, properties or
 * objects. Button state set by controlDevice() feeds takeShotWhenFocused(), which queues the shot
 * in buffer_ and announces it; reads are served from the front until shotRead() pops it. Time
 * passes only through clock_, and setters may change behaviour between requests, since they share
 * the same mutex.
 */
#include "sim_sony_body.h"

#include <cstdio>
#include <cstring>

#include "sim_bytes.h"

namespace tethra::simcam {
namespace {

// Sony's codes as the camera knows them.
constexpr std::uint16_t kGetDeviceInfo = 0x1001, kGetObjectInfo = 0x1008, kGetObject = 0x1009;
constexpr std::uint16_t kConnect = 0x9201, kGetExtDeviceInfo = 0x9202, kControlDevice = 0x9207,
                        kGetAllProperties = 0x9209;
constexpr std::uint16_t kHalfButton = 0xD2C1, kFullButton = 0xD2C2, kDown = 2, kUp = 1;
constexpr std::uint16_t kFNumber = 0x5007, kFocusMode = 0x500A, kFocusIndication = 0xD213, kShotCount = 0xD215;
constexpr std::uint16_t kCapturedEvent = 0xC201;
constexpr std::uint32_t kLiveViewHandle = 0xFFFFC002;
constexpr std::uint16_t kOk = 0x2001, kGeneralError = 0x2002, kInvalidObjectHandle = 0x2009,
                        kAccessDenied = 0x200F, kDeviceBusy = 0x2019;
constexpr std::uint16_t kUint16 = 4;
constexpr std::uint8_t kNoForm = 0, kRangeForm = 1, kEnumerationForm = 2;

struct Step {
    std::uint16_t operation;
    std::uint32_t firstParam;
};
// Indexed by handshakeStep_: 0x9201 with 1, 0x9201 with 2, 0x9202 with 200, then 0x9201 with 3.
// The finished value 4 lies past the end, so it has to be tested before indexing.
constexpr Step kSteps[4] = {{kConnect, 1}, {kConnect, 2}, {kGetExtDeviceInfo, 200}, {kConnect, 3}};

SimReply refusal(std::uint16_t code) { return {code, {}, nullptr}; }

// One descriptor of the all-properties block: code, type, two flags, default and current value.
void putDescriptor(Bytes& block, std::uint16_t code, std::uint16_t value) {
    // Stops before the form flag: the caller must append it, with the form's values if it has any,
    // or the next descriptor is read out of place.
    put16(block, code);
    put16(block, kUint16);
    block.push_back(1);  // settable
    block.push_back(1);
    put16(block, value);
    put16(block, value);
}

// Builds 307 bytes of filler between JPEG start and end markers. Keeping each filler byte below
// 200 means no 0xFF, and so no false marker, occurs before the closing pair. Numbers 200 apart
// give identical bytes.
Bytes viewfinderJpeg(int number) {
    Bytes jpeg{0xFF, 0xD8, 0xFF, 0xE0, static_cast<std::uint8_t>(number % 200)};
    for (int i = 0; i < 300; ++i) jpeg.push_back(static_cast<std::uint8_t>((i * 7 + number) % 200));
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

}  // namespace

SonyBody::SonyBody(Clock& clock, Announce announce)
    : clock_(clock), announce_(std::move(announce)), shotBytes_(viewfinderJpeg(0)) {}

// The step must be 1 to 4, as it indexes the array unchecked. A new count replaces what was left
// of the old one.
void SonyBody::refuseHandshakeStep(int step, int times) {
    std::lock_guard lock(mutex_);
    refusals_[step - 1] = times;
}
void SonyBody::setRemoteModel(std::u16string model) {
    std::lock_guard lock(mutex_);
    remoteModel_ = std::move(model);
}
void SonyBody::setRemoteCapture(bool listed) {
    std::lock_guard lock(mutex_);
    remoteCapture_ = listed;
}
void SonyBody::refuseControl(std::uint16_t control, std::uint16_t value) {
    std::lock_guard lock(mutex_);
    refusedControls_.insert({control, value});
}
void SonyBody::setFocusTime(std::optional<Clock::Duration> time) {
    std::lock_guard lock(mutex_);
    focusTime_ = time;
}
void SonyBody::setManualFocus(bool manual) {
    std::lock_guard lock(mutex_);
    manualFocus_ = manual;
}
void SonyBody::setShotBytes(Bytes bytes) {
    std::lock_guard lock(mutex_);
    shotBytes_ = std::move(bytes);
}
void SonyBody::setBlockFault(BlockFault fault) {
    std::lock_guard lock(mutex_);
    blockFault_ = fault;
}
void SonyBody::setLiveViewFault(LiveViewFault fault) {
    std::lock_guard lock(mutex_);
    liveViewFault_ = fault;
}
// The lock ends before the announcement, so the callback can call back into this body and already
// finds the shot buffered.
void SonyBody::takeShot(SimObject shot) {
    {
        std::lock_guard lock(mutex_);
        buffer_.push_back(std::move(shot));
    }
    announce_(kCapturedEvent);
}

bool SonyBody::handshakeDone() const {
    std::lock_guard lock(mutex_);
    return handshakeStep_ == 4;
}
std::size_t SonyBody::bufferedShots() const {
    std::lock_guard lock(mutex_);
    return buffer_.size();
}
int SonyBody::liveViewFramesSent() const {
    std::lock_guard lock(mutex_);
    return liveViewFrames_;
}

bool SonyBody::hostSendsData(std::uint16_t code) const { return code == kControlDevice; }

std::optional<std::pair<std::u16string, std::vector<std::uint16_t>>> SonyBody::remoteIdentity(
    const std::vector<std::uint16_t>& operations) const {
    std::lock_guard lock(mutex_);
    if (handshakeStep_ < 4) return std::nullopt;
    std::vector<std::uint16_t> remote = operations;
    if (!remoteCapture_) std::erase(remote, kControlDevice);
    return std::pair{remoteModel_, remote};
}

// Pops the front without knowing which object was read, so it belongs only after a full read of
// kShotHandle, not of the live view object.
void SonyBody::shotRead() {
    std::lock_guard lock(mutex_);
    if (!buffer_.empty()) buffer_.pop_front();
}

// Buttons are cleared too, so a press held before the reconnect cannot fire a shot after it.
// Settings, remaining refusals and counters stay.
void SonyBody::reconnect() {
    std::lock_guard lock(mutex_);
    handshakeStep_ = 0;
    halfDown_ = fullDown_ = shotThisPress_ = false;
}

std::optional<SimReply> SonyBody::operation(const SimRequest& request) {
    std::unique_lock lock(mutex_);
    // Nothing runs between requests, so focusing is settled here. With both buttons down at 0 ms
    // and a focus time of 300 ms, a property read at 250 ms shows no new shot, while one at 300 ms
    // takes the shot first and counts it.
    takeShotWhenFocused();
    const std::uint32_t param = request.params.empty() ? 0 : request.params[0];
    if (request.code == kConnect || request.code == kGetExtDeviceInfo) return handshake(request);
    const bool remote = handshakeStep_ == 4;
    switch (request.code) {
        case kGetDeviceInfo: return std::nullopt;
        case kControlDevice: {
            if (!remote) return refusal(kAccessDenied);
            const SimReply reply = controlDevice(request);
            // Checked again because this very press may complete the conditions, as in manual
            // focus; the shot is then buffered before the reply goes out.
            takeShotWhenFocused();
            return reply;
        }
        case kGetAllProperties:
            if (!remote) return refusal(kAccessDenied);
            return SimReply::WithData(propertiesBlock());
        case kGetObjectInfo:
        case kGetObject:
            if (param != kShotHandle && param != kLiveViewHandle) return std::nullopt;
            // Before the handshake ends both handles answer as if they did not exist, unlike the
            // vendor operations, which answer access denied.
            if (!remote) return refusal(kInvalidObjectHandle);
            if (param == kLiveViewHandle) {
                // Uses picture 0, so asking for the info does not advance liveViewFrames_ and
                // ignores the live view fault.
                if (request.code == kGetObjectInfo) {
                    SimObject frame;
                    frame.bytes = std::make_shared<const Bytes>(viewfinderJpeg(0));
                    return SimReply::WithData(ObjectInfoBytes(frame));
                }
                return liveViewFault_ == LiveViewFault::AccessDenied ? refusal(kAccessDenied)
                       : liveViewFault_ == LiveViewFault::Busy       ? refusal(kDeviceBusy)
                                                                     : SimReply::WithData(liveViewObject());
            }
            if (buffer_.empty()) return refusal(kInvalidObjectHandle);
            if (request.code == kGetObjectInfo) return SimReply::WithData(ObjectInfoBytes(buffer_.front()));
            // Read to the end, the shot leaves the buffer (shotRead); a transfer cut short leaves it there.
            return SimReply{kOk, {}, buffer_.front().bytes};
        default: return std::nullopt;
    }
}

SimReply SonyBody::handshake(const SimRequest& request) {
    const std::uint32_t param = request.params.empty() ? 0 : request.params[0];
    if (handshakeStep_ >= 4) return {};
    const Step& due = kSteps[handshakeStep_];
    // A wrong request leaves the progress as it is; the same step stays due.
    if (request.code != due.operation || param != due.firstParam) return refusal(kGeneralError);
    // Only the request that is due uses up a refusal: with a count of 2, the step succeeds on its
    // third sending.
    if (refusals_[handshakeStep_] > 0) {
        --refusals_[handshakeStep_];
        return refusal(kGeneralError);
    }
    ++handshakeStep_;
    if (request.code == kGetExtDeviceInfo) {
        Bytes info;
        put16(info, 200);
        putArray(info, {kFNumber, kFocusMode, kFocusIndication, kShotCount});
        return SimReply::WithData(std::move(info));
    }
    return {};
}

SimReply SonyBody::controlDevice(const SimRequest& request) {
    const std::uint16_t control = request.params.empty() ? 0 : static_cast<std::uint16_t>(request.params[0]);
    if (request.data.size() < 2) return refusal(kGeneralError);
    const std::uint16_t value = get16(request.data, 0);
    if (refusedControls_.contains({control, value})) return refusal(kGeneralError);
    if (control == kHalfButton && value == kDown) {
        // Repeating the half press while it is held must not restart the focus time.
        if (!halfDown_) halfPressedAt_ = clock_.now();
        halfDown_ = true;
    } else if (control == kHalfButton && value == kUp) {
        halfDown_ = false;
        // Only releasing the half button allows another shot; releasing and pressing the full
        // button again under a held half press takes none.
        shotThisPress_ = false;
    } else if (control == kFullButton && value == kDown) {
        fullDown_ = true;
    } else if (control == kFullButton && value == kUp) {
        fullDown_ = false;
    } else {
        return refusal(kGeneralError);
    }
    return {};
}

// Reads the current focus time, so changing it affects a press already under way. Manual focus is
// not considered here, so the indication can stay 1 while a shot is taken.
bool SonyBody::focused() const {
    return halfDown_ && focusTime_ && clock_.now() - halfPressedAt_ >= *focusTime_;
}

void SonyBody::takeShotWhenFocused() {
    if (!halfDown_ || !fullDown_ || shotThisPress_ || !(manualFocus_ || focused())) return;
    shotThisPress_ = true;
    SimObject shot;
    char name[16];
    // The remainder keeps five digits, so the name and its terminator need 13 of the 16 bytes;
    // shot 100000 becomes DSC00000.JPG.
    std::snprintf(name, sizeof name, "DSC%05d.JPG", ++shotNumber_ % 100000);
    shot.filename.assign(name, name + std::strlen(name));
    // Copied for this shot, so a later setShotBytes() leaves buffered shots unchanged.
    shot.bytes = std::make_shared<const Bytes>(shotBytes_);
    buffer_.push_back(std::move(shot));
    // Runs with mutex_ held, so the callback must not call this body's locking methods from here.
    announce_(kCapturedEvent);
}

Bytes SonyBody::propertiesBlock() const {
    const bool counter = blockFault_ != BlockFault::NoCounter;
    Bytes block;
    // CountBeyondSize claims 16777215 descriptors although the usual four follow; without the
    // counter the count drops to 3 to match.
    put32(block, blockFault_ == BlockFault::CountBeyondSize ? 0x00FFFFFF : (counter ? 4 : 3));
    put32(block, 0);
    // An aperture with its list of choices, which a reader has to pass over.
    putDescriptor(block, kFNumber, 280);
    block.push_back(kEnumerationForm);
    put16(block, 3);
    for (const std::uint16_t value : {280, 400, 560}) put16(block, value);
    putDescriptor(block, kFocusMode, manualFocus_ ? 1 : 2);
    block.push_back(kRangeForm);
    for (const std::uint16_t value : {1, 2, 1}) put16(block, value);
    putDescriptor(block, kFocusIndication, focused() ? 2 : 1);
    block.push_back(kNoForm);
    if (counter) {
        // Two buffered shots read as 0x8002, an empty buffer as 0x8000.
        putDescriptor(block, kShotCount, static_cast<std::uint16_t>(0x8000 + buffer_.size()));
        block.push_back(kNoForm);
    }
    // The full 66 bytes become 33, which ends inside the focus mode descriptor while the count
    // still says four.
    if (blockFault_ == BlockFault::CutShort) block.resize(block.size() / 2);
    return block;
}

Bytes SonyBody::liveViewObject() {
    // The filler without a JPEG does not count as a sent frame, since only the chosen branch
    // increments the counter.
    const Bytes jpeg = liveViewFault_ == LiveViewFault::NoJpeg ? Bytes(300, 0x55) : viewfinderJpeg(++liveViewFrames_);
    Bytes object;
    // The picture starts at 8, right after the offset and size fields. The faulty offset, 65536,
    // lies far beyond the object's 315 bytes.
    put32(object, liveViewFault_ == LiveViewFault::OffsetPastData ? 0x10000 : 8);
    put32(object, static_cast<std::uint32_t>(jpeg.size()));
    object.insert(object.end(), jpeg.begin(), jpeg.end());
    return object;
}

}  // namespace tethra::simcam
