/*
 * Plays the camera's side of the vendor protocol: answer() takes each request, and tests steer the
 * replies through the setters. Whatever the host should learn of is queued as a length-and-type
 * record, and the next GetEvent drains that queue in order. A shot, from the host or from
 * shootOnCamera(), goes through storeShot(), which adds the object to the store and queues its
 * record. All state sits behind one mutex that the public entry points take; the private helpers
 * expect it to be held already.
 */
#include "sim_canon.h"

#include <cstdio>
#include <cstring>

namespace tethra::simcam {
namespace {

// The body's own code table: it shares nothing with the plug-in, so a wrong code there
// cannot hide.
constexpr std::uint16_t kRemoteRelease = 0x910F, kSetDevicePropValueEx = 0x9110, kSetRemoteMode = 0x9114,
                        kSetEventMode = 0x9115, kGetEvent = 0x9116, kKeepDeviceOn = 0x911D,
                        kRemoteReleaseOn = 0x9128, kRemoteReleaseOff = 0x9129, kSetRequestOlcInfoGroup = 0x913D,
                        kGetViewFinderData = 0x9153;
constexpr std::uint32_t kObjectAddedRecord = 0xC181, kPropertyRecord = 0xC189, kAllowedRecord = 0xC18A,
                        kStatusRecord = 0xC18B, kFieldRecord = 0xC1A5;
constexpr std::uint32_t kDestination = 0xD11C, kLayoutVersion = 0xD199, kEvfOutput = 0xD1B0;
constexpr std::uint32_t kComputerOnly = 4;
constexpr std::uint16_t kNotReady = 0xA102;
// Field 0 (the button state) is 2 bytes in every layout; field 8 (the focus report) is 6
// bytes up to layout 17 and 7 from 18 on.
constexpr std::uint16_t kButtonMask = 0x0001, kFocusMask = 0x0100;

// Low byte first: 0x9110 goes out as 10 91. put32 builds on this, so its low half comes first too.
void put16(Bytes& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}
void put32(Bytes& bytes, std::uint32_t value) {
    put16(bytes, static_cast<std::uint16_t>(value));
    put16(bytes, static_cast<std::uint16_t>(value >> 16));
}
// Bytes past the end count as zero, so a short data block gives a value instead of an out-of-range
// read: 04 00 01 at offset 0 reads as 0x00010004.
std::uint32_t get32(const Bytes& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i) value |= std::uint32_t{bytes[at + i]} << (8 * i);
    return value;
}
// The length field counts its own 8 header bytes: an empty payload gives 8, a property record with
// code and value gives 16.
Bytes record(std::uint32_t type, const Bytes& payload) {
    Bytes bytes;
    put32(bytes, static_cast<std::uint32_t>(8 + payload.size()));
    put32(bytes, type);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// Big enough that its transfer takes more than one USB read.
constexpr std::size_t kShotSize = 600'000;

}  // namespace

SimPersonality SimCanonBody::Personality(std::u16string model) {
    SimPersonality personality = SimPersonality::Canon();
    personality.model = std::move(model);
    // Assigns the whole list, so the operations that SimPersonality::Canon() filled in are
    // replaced, not extended.
    personality.operations = {0x1001, 0x1002, 0x1003, 0x1007, 0x1008, 0x1009, kRemoteRelease,
                              kSetDevicePropValueEx, kSetRemoteMode, kSetEventMode, kGetEvent, kKeepDeviceOn,
                              kRemoteReleaseOn, kRemoteReleaseOff, kSetRequestOlcInfoGroup, kGetViewFinderData};
    return personality;
}

void SimCanonBody::setPropertyValue(std::uint32_t code, std::uint32_t value) {
    const std::lock_guard lock(mutex_);
    values_[code] = value;
    // Before the first GetEvent the value is only stored, because that call reports the whole map;
    // queuing it here as well would send it twice.
    if (reported_) queuePropertyRecord(code);
}
// The map is read only while the first GetEvent builds its report; a later call stores the list
// but queues no record.
void SimCanonBody::setAllowedValues(std::uint32_t code, std::vector<std::uint32_t> values) {
    const std::lock_guard lock(mutex_);
    allowed_[code] = std::move(values);
}
void SimCanonBody::reportStatus(std::uint32_t status) {
    const std::lock_guard lock(mutex_);
    Bytes payload;
    put32(payload, status);
    records_.push_back(record(kStatusRecord, payload));
}
void SimCanonBody::shootOnCamera(SimCamera& camera) {
    // The store is entered first and mutex_ second, the order answer() also follows, since it is
    // handed the store before it locks.
    camera.withStore([this](SimStore& store) {
        const std::lock_guard lock(mutex_);
        storeShot(store);
    });
}
void SimCanonBody::setFocus(Focus focus) {
    const std::lock_guard lock(mutex_);
    focus_ = focus;
}
void SimCanonBody::setButtonStates(std::vector<std::uint16_t> states) {
    const std::lock_guard lock(mutex_);
    buttonStates_ = std::move(states);
}
void SimCanonBody::setReleaseParameter(std::optional<std::uint32_t> parameter) {
    const std::lock_guard lock(mutex_);
    releaseParameter_ = parameter;
}
void SimCanonBody::sendFramesWithoutJpeg(int count) {
    const std::lock_guard lock(mutex_);
    framesWithoutJpeg_ = count;
}
// The block replaces one whole answer. Queued records, and the first report if still due, wait for
// the GetEvent after it; an empty block counts as set too.
void SimCanonBody::setRawEventBlock(std::vector<std::uint8_t> block) {
    const std::lock_guard lock(mutex_);
    rawEvents_ = std::move(block);
}
std::optional<std::uint32_t> SimCanonBody::propertyValue(std::uint32_t code) const {
    const std::lock_guard lock(mutex_);
    const auto found = values_.find(code);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

bool SimCanonBody::hostSendsData(std::uint16_t code) const { return code == kSetDevicePropValueEx; }

void SimCanonBody::queuePropertyRecord(std::uint32_t code) {
    Bytes payload;
    put32(payload, code);
    // Callers pass a code that is already in the map, so the brackets read a value here and do not
    // insert a zero.
    put32(payload, values_[code]);
    records_.push_back(record(kPropertyRecord, payload));
}

// The fields start 8 bytes into the payload, after the mask and its padding; a 6-byte focus report
// makes a 22-byte record.
void SimCanonBody::queueFieldRecord(std::uint16_t mask, const Bytes& fields) {
    Bytes payload;
    put32(payload, 0);  // what the camera keeps before the mask
    put16(payload, mask);
    put16(payload, 0);
    payload.insert(payload.end(), fields.begin(), fields.end());
    records_.push_back(record(kFieldRecord, payload));
}

void SimCanonBody::storeShot(SimStore& store) {
    // A camera storing to the computer only keeps nothing on its card.
    if (values_.contains(kDestination) && values_[kDestination] == kComputerOnly) return;
    SimObject shot;
    char name[16];
    // The number is raised before the remainder is taken, so names run from 0001 and the 10000th
    // shot is IMG_0000.JPG. The 12 characters and the terminator fit the 16 bytes.
    std::snprintf(name, sizeof name, "IMG_%04d.JPG", ++shotNumber_ % 10000);
    shot.filename.assign(name, name + std::strlen(name));
    shot.bytes = std::make_shared<const Bytes>(jpegFrame(shotNumber_, kShotSize));
    const std::uint32_t handle = store.add(std::move(shot));
    Bytes payload;
    put32(payload, handle);
    put32(payload, 0x00010001);  // storage
    put32(payload, 0x3801);      // format
    records_.push_back(record(kObjectAddedRecord, payload));
}

SimReply SimCanonBody::events() {
    if (rawEvents_) {
        Bytes block = std::move(*rawEvents_);
        // Moving the bytes out leaves the optional engaged, so without the reset the next GetEvent
        // would answer with a raw block again.
        rawEvents_.reset();
        return SimReply::WithData(std::move(block));
    }
    if (!reported_) {
        reported_ = true;
        for (const auto& [code, value] : values_) queuePropertyRecord(code);
        for (const auto& [code, values] : allowed_) {
            Bytes payload;
            put32(payload, code);
            put32(payload, 3);  // a list of values
            // The count tells the reader where the list ends: two values make a 20-byte payload
            // and a 28-byte record.
            put32(payload, static_cast<std::uint32_t>(values.size()));
            for (const std::uint32_t value : values) put32(payload, value);
            records_.push_back(record(kAllowedRecord, payload));
        }
    }
    Bytes block;
    for (const Bytes& each : records_) block.insert(block.end(), each.begin(), each.end());
    records_.clear();
    // Appended even when nothing was queued, so an idle GetEvent answers 8 bytes: the length 8 and
    // type 0.
    const Bytes closing = record(0, {});
    block.insert(block.end(), closing.begin(), closing.end());
    return SimReply::WithData(std::move(block));
}

SimReply SimCanonBody::viewFinder() {
    const auto output = values_.find(kEvfOutput);
    // Bit 0 is masked off, so an output value of 1 is still not ready while 2 or 3 delivers
    // pictures. An unset property counts as off.
    if (output == values_.end() || (output->second & ~1u) == 0) return {kNotReady, {}, nullptr};
    Bytes payload;
    if (framesWithoutJpeg_ > 0) {
        --framesWithoutJpeg_;
        // Filler without a single 0xFF byte, so no JPEG marker can be found in it. frames_ stays
        // put, and the next real picture continues the numbering.
        payload.assign(600, 0x22);
    } else {
        payload = jpegFrame(++frames_, 600);
    }
    Bytes block = record(1, payload);
    const Bytes trailer = record(4, Bytes(16, 0));  // what follows the picture
    block.insert(block.end(), trailer.begin(), trailer.end());
    return SimReply::WithData(std::move(block));
}

std::optional<SimReply> SimCanonBody::answer(const SimRequest& request, SimStore& store) {
    // Held for the whole request. std::mutex is not recursive, so nothing called from here may use
    // the locking public methods.
    const std::lock_guard lock(mutex_);
    const std::uint32_t param = request.params.empty() ? 0 : request.params[0];
    switch (request.code) {
        case kGetEvent: return events();
        case kSetRemoteMode:
        case kSetEventMode:
        case kSetRequestOlcInfoGroup:
        case kKeepDeviceOn:
        case kRemoteReleaseOff: return SimReply{};
        case kSetDevicePropValueEx: {
            // The code is read at offset 4 and the value at offset 8; the first four bytes are
            // ignored.
            const std::uint32_t code = get32(request.data, 4);
            values_[code] = get32(request.data, 8);
            queuePropertyRecord(code);
            return SimReply{};
        }
        case kRemoteRelease: {
            SimReply reply;
            if (releaseParameter_) reply.params.push_back(*releaseParameter_);
            // An unset parameter and a parameter of 0 both take the picture; any other value is
            // returned without a shot.
            if (!releaseParameter_ || *releaseParameter_ == 0) storeShot(store);
            return reply;
        }
        case kRemoteReleaseOn: {
            // An unset layout version counts as row 0, which is below 7 and so suppresses both the
            // focus and the button records.
            const std::uint32_t row = values_.contains(kLayoutVersion) ? values_[kLayoutVersion] : 0;
            if (param == 1 && focus_ != Focus::Silent && row >= 7) {
                // Row 17 gives 6 bytes and row 18 gives 7; a focused report on row 18 is five
                // zeros, then 01 01.
                const std::size_t focusBytes = row >= 18 ? 7 : 6;
                Bytes report(focusBytes, 0);
                // The last two bytes name the outcome: 01 01 focused, 02 00 failed.
                report[focusBytes - 2] = focus_ == Focus::Focused ? 0x01 : 0x02;
                report[focusBytes - 1] = focus_ == Focus::Focused ? 0x01 : 0x00;
                queueFieldRecord(kFocusMask, report);
            }
            // Stores the shot whatever focus_ says; focus is reported for parameter 1 alone.
            if (param == 2) storeShot(store);
            if (param == 3) {
                // The button records are queued ahead of the shot, so the host reads the states
                // before the new object.
                if (row >= 7)
                    for (const std::uint16_t state : buttonStates_) {
                        Bytes field;
                        put16(field, state);
                        queueFieldRecord(kButtonMask, field);
                    }
                storeShot(store);
            }
            return SimReply{};
        }
        case kGetViewFinderData: return viewFinder();
        default: return std::nullopt;
    }
}

}  // namespace tethra::simcam
