#include "sim_camera.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "clock.h"
#include "sim_bytes.h"
#include "sim_sony_body.h"

namespace tethra::simcam {
namespace {

Bytes header(std::uint32_t length, std::uint16_t type, std::uint16_t code, std::uint32_t transactionId) {
    Bytes bytes;
    put32(bytes, length);
    put16(bytes, type);
    put16(bytes, code);
    put32(bytes, transactionId);
    return bytes;
}

constexpr std::uint16_t kCommand = 1, kData = 2, kResponse = 3, kEvent = 4;
constexpr std::uint16_t kOk = 0x2001, kSessionNotOpen = 0x2003,
                        kOperationNotSupported = 0x2005, kInvalidObjectHandle = 0x2009,
                        kDevicePropNotSupported = 0x200A, kDeviceBusy = 0x2019, kSessionAlreadyOpen = 0x201E;
constexpr std::uint8_t kCancelRequest = 0x64, kDeviceReset = 0x66, kGetDeviceStatus = 0x67;
constexpr std::uint8_t kBulkInAddress = 0x81, kBulkOutAddress = 0x02;
constexpr auto kTestPatience = std::chrono::seconds(30);

// Fujifilm body.
constexpr std::uint16_t kGetObjectHandles = 0x1007, kGetObjectInfo = 0x1008, kGetObject = 0x1009,
                        kDeleteObject = 0x100B, kInitiateCapture = 0x100E, kGetDevicePropValue = 0x1015,
                        kSetDevicePropValue = 0x1016, kTerminateOpenCapture = 0x1018, kInitiateOpenCapture = 0x101C;
constexpr std::uint16_t kPriorityMode = 0xD207, kCaptureControl = 0xD208, kAutoFocusStatus = 0xD209,
                        kChangeList = 0xD212;
// The property the change list names for a new shot, with the object's handle as value.
constexpr std::uint16_t kShotEntryProperty = 0xD20E;
constexpr std::uint16_t kFocus = 0x0200, kShoot = 0x0304;
constexpr std::uint32_t kLiveViewHandle = 0x80000001;

SimPersonality camera(std::uint16_t vendorId, std::uint16_t productId, std::string usbManufacturer,
                      std::string usbProduct, std::u16string manufacturer, std::u16string model,
                      std::uint32_t vendorExtensionId) {
    SimPersonality personality;
    personality.vendorId = vendorId;
    personality.productId = productId;
    personality.usbManufacturer = std::move(usbManufacturer);
    personality.usbProduct = std::move(usbProduct);
    personality.manufacturer = std::move(manufacturer);
    personality.model = std::move(model);
    personality.vendorExtensionId = vendorExtensionId;
    personality.operations = {0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1007, 0x1008,
                              0x1009, 0x100B, 0x100E, 0x1014, 0x1015, 0x1016};
    personality.events = {0x4002, 0x4006};
    return personality;
}

}  // namespace

Bytes jpegFrame(int number, std::size_t size) {
    Bytes frame{0x00, 0x10, 0x20, 0x30, 0xFF, 0xD8, 0xFF, 0xE0, static_cast<std::uint8_t>(number % 200)};
    for (std::size_t i = 0; i < size; ++i) frame.push_back(static_cast<std::uint8_t>(i % 200));
    frame.insert(frame.end(), {0xFF, 0xD9, 0x00, 0x01});
    return frame;
}

SimPersonality SimPersonality::Fujifilm() {
    auto personality = camera(0x04CB, 0x02E3, "FUJIFILM", "X-T4", u"FUJIFILM", u"X-T4", 0x0000000E);
    personality.operations.insert(personality.operations.end(), {kTerminateOpenCapture, kInitiateOpenCapture});
    personality.properties = {kPriorityMode, kCaptureControl, kAutoFocusStatus, kChangeList};
    personality.fujifilmBody = true;
    return personality;
}
SimPersonality SimPersonality::Sony() {
    auto personality = camera(0x054C, 0x0CCC, "Sony", "ILCE-7M3", u"Sony Corporation", u"ILCE-7M3", 0x00000011);
    personality.operations.insert(personality.operations.end(), {0x9201, 0x9202, 0x9205, 0x9207, 0x9209});
    personality.events.insert(personality.events.end(), {0xC201, 0xC203, 0xC204});
    personality.sonyBody = true;
    return personality;
}
SimPersonality SimPersonality::Nikon() {
    auto personality = camera(0x04B0, 0x0442, "Nikon", "NIKON DSC D850", u"Nikon Corporation", u"D850", 0x0000000A);
    personality.operations.insert(personality.operations.end(), {0x90C0, 0x90C7, 0x941C});
    return personality;
}
SimPersonality SimPersonality::Canon() {
    auto personality = camera(0x04A9, 0x32D4, "Canon Inc.", "Canon Digital Camera", u"Canon Inc.",
                              u"Canon EOS R6", 0x0000000B);
    personality.operations.insert(personality.operations.end(), {0x9114, 0x9115, 0x9116, 0x9128, 0x9129});
    return personality;
}
SimPersonality SimPersonality::Generic() {
    return camera(0x1D6B, 0x0104, "Acme Imaging", "PTP Camera", u"Acme Imaging", u"PTP Camera", 0);
}

// The claimed interface the bus hands out; it keeps the camera alive.
class SimEndpoints final : public PtpEndpoints {
public:
    explicit SimEndpoints(std::shared_ptr<SimCamera> camera) : camera_(std::move(camera)) {}
    ~SimEndpoints() override { camera_->stopInterrupts(); }

    TransferResult bulkOut(std::span<const std::uint8_t> data, Timeout timeout) override {
        return camera_->bulkOut(data, timeout, cancelled_);
    }
    TransferResult bulkIn(std::span<std::uint8_t> buffer, Timeout timeout) override {
        return camera_->bulkIn(buffer, timeout, cancelled_);
    }
    std::size_t packetSize(Endpoint endpoint) const override {
        return endpoint == Endpoint::InterruptIn ? camera_->interruptPacketSize() : SimCamera::kBulkPacketSize;
    }
    TransferResult controlOut(std::uint8_t request, std::span<const std::uint8_t> data, Timeout) override {
        return camera_->controlOut(request, data, cancelled_);
    }
    TransferResult controlIn(std::uint8_t request, std::span<std::uint8_t> buffer, Timeout) override {
        return camera_->controlIn(request, buffer, cancelled_);
    }
    UsbError clearHalt(Endpoint endpoint) override { return camera_->clearHalt(endpoint); }
    UsbError startInterrupts(InterruptHandler handler) override { return camera_->startInterrupts(std::move(handler)); }
    void stopInterrupts() override { camera_->stopInterrupts(); }
    void cancel() override {
        cancelled_ = true;
        camera_->wakeTransfers();
    }

private:
    std::shared_ptr<SimCamera> camera_;
    std::atomic<bool> cancelled_{false};
};

SimCamera::SimCamera(SimPersonality personality, Clock& clock)
    : personality_(std::move(personality)), clock_(clock), shotBytes_(jpegFrame(0, 4000)) {
    if (personality_.fujifilmBody) {
        properties_[kPriorityMode] = {1, 0};
        properties_[kCaptureControl] = {0, 0};
    }
    if (personality_.sonyBody)
        sony_ = std::make_unique<SonyBody>(clock_, [this](std::uint16_t event) { injectEvent(event); });
}

SimCamera::~SimCamera() = default;

std::unique_ptr<PtpEndpoints> SimCamera::endpoints() { return std::make_unique<SimEndpoints>(shared_from_this()); }

std::uint32_t SimCamera::addObject(SimObject object) {
    std::lock_guard lock(mutex_);
    const std::uint32_t handle = nextHandle_++;
    objects_[handle] = std::move(object);
    return handle;
}

bool SimCamera::hasObject(std::uint32_t handle) const {
    std::lock_guard lock(mutex_);
    return objects_.contains(handle);
}

void SimCamera::setProperty(std::uint16_t code, Bytes value) {
    std::lock_guard lock(mutex_);
    properties_[code] = std::move(value);
}

std::optional<Bytes> SimCamera::property(std::uint16_t code) const {
    std::lock_guard lock(mutex_);
    auto found = properties_.find(code);
    if (found == properties_.end()) return std::nullopt;
    return found->second;
}

void SimCamera::setOperation(std::uint16_t code, SimOperation operation, bool hostSendsData) {
    std::lock_guard lock(mutex_);
    custom_[code] = {std::move(operation), hostSendsData};
}

void SimCamera::attachBody(std::shared_ptr<SimBody> body) {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
}

void SimCamera::withStore(const std::function<void(SimStore&)>& change) {
    std::lock_guard lock(mutex_);
    SimStore store{objects_, nextHandle_, properties_};
    change(store);
}

void SimCamera::failTransfer(int n, UsbError error) {
    std::lock_guard lock(mutex_);
    faults_[transfersSeen_ + n] = {TransferFault::Error, error};
}
void SimCamera::stallTransfer(int n) {
    std::lock_guard lock(mutex_);
    faults_[transfersSeen_ + n] = {TransferFault::Stall, UsbError::Pipe};
}
void SimCamera::goneAtTransfer(int n) {
    std::lock_guard lock(mutex_);
    faults_[transfersSeen_ + n] = {TransferFault::Gone, UsbError::NoDevice};
}
void SimCamera::answerBusy(int times) {
    std::lock_guard lock(mutex_);
    busyAnswers_ = times;
}
void SimCamera::endNextDataEarly(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    earlyEnd_ = bytes;
}
void SimCamera::answerShort(std::uint16_t code, std::size_t bytes) {
    std::lock_guard lock(mutex_);
    shortAnswers_[code] = bytes;
}
void SimCamera::setSessionOpen(bool open) {
    std::lock_guard lock(mutex_);
    sessionOpen_ = open;
}
void SimCamera::neverAnswer(std::uint16_t code) {
    std::lock_guard lock(mutex_);
    unanswered_.push_back(code);
}
void SimCamera::holdNextObjectData(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    holdRequest_ = bytes;
    holdReleased_ = false;
}
bool SimCamera::awaitHeld() {
    std::unique_lock lock(mutex_);
    return transfersWake_.wait_for(lock, kTestPatience, [&] { return held_; });
}
void SimCamera::releaseHold() {
    std::lock_guard lock(mutex_);
    holdReleased_ = true;
    transfersWake_.notify_all();
}
void SimCamera::wakeTransfers() {
    std::lock_guard lock(mutex_);
    transfersWake_.notify_all();
}

void SimCamera::setAutoFocusScript(std::vector<std::uint16_t> statuses) {
    std::lock_guard lock(mutex_);
    autoFocusScript_ = std::move(statuses);
    autoFocusReads_ = 0;
}
void SimCamera::setShotBytes(Bytes bytes) {
    std::lock_guard lock(mutex_);
    shotBytes_ = std::move(bytes);
}
void SimCamera::loseShots(int shots) {
    std::lock_guard lock(mutex_);
    shotsToLose_ = shots;
}
bool SimCamera::liveViewOpen() const {
    std::lock_guard lock(mutex_);
    return liveViewOpen_;
}
int SimCamera::liveViewFramesSent() const {
    std::lock_guard lock(mutex_);
    return liveViewFrames_;
}

void SimCamera::unplug() {
    {
        std::lock_guard lock(mutex_);
        if (gone_) return;
        gone_ = true;
        transfersWake_.notify_all();
    }
    markGone();
}

void SimCamera::plugIn() {
    std::lock_guard lock(mutex_);
    gone_ = false;
    sessionOpen_ = false;
    liveViewOpen_ = false;
    if (sony_) sony_->reconnect();
    halted_[0] = halted_[1] = false;
    abortTransaction();
    std::lock_guard interruptLock(interruptMutex_);
    eventStream_.clear();
    goneOwed_ = false;
}

bool SimCamera::gone() const {
    std::lock_guard lock(mutex_);
    return gone_;
}

std::size_t SimCamera::largestBulkInRequest() const {
    std::lock_guard lock(mutex_);
    return largestBulkIn_;
}
std::vector<std::uint16_t> SimCamera::operationsReceived() const {
    std::lock_guard lock(mutex_);
    std::vector<std::uint16_t> codes;
    for (const SimRequest& request : requests_) codes.push_back(request.code);
    return codes;
}
std::vector<SimRequest> SimCamera::requestsReceived() const {
    std::lock_guard lock(mutex_);
    return requests_;
}
std::vector<std::uint32_t> SimCamera::transactionIds() const {
    std::lock_guard lock(mutex_);
    return transactionIds_;
}
std::vector<std::size_t> SimCamera::bulkOutSizes() const {
    std::lock_guard lock(mutex_);
    return bulkOutSizes_;
}
std::vector<std::string> SimCamera::protocolErrors() const {
    std::lock_guard lock(mutex_);
    return protocolErrors_;
}
int SimCamera::cancelRequests() const {
    std::lock_guard lock(mutex_);
    return cancelRequests_;
}
int SimCamera::haltsCleared() const {
    std::lock_guard lock(mutex_);
    return haltsCleared_;
}
bool SimCamera::sessionOpen() const {
    std::lock_guard lock(mutex_);
    return sessionOpen_;
}

SimCamera::TransferFault SimCamera::takeFault(UsbError& error) {
    auto due = faults_.find(++transfersSeen_);
    if (due == faults_.end()) return TransferFault::None;
    const auto [fault, faultError] = due->second;
    faults_.erase(due);
    error = faultError;
    return fault;
}

std::optional<TransferResult> SimCamera::bulkRefusal(std::unique_lock<std::mutex>& lock, std::size_t pipe,
                                                    std::chrono::milliseconds timeout,
                                                    const std::atomic<bool>& cancelled) {
    if (cancelled) return TransferResult{UsbError::Interrupted, 0};
    if (gone_) return TransferResult{UsbError::NoDevice, 0};
    if (halted_[pipe]) return TransferResult{UsbError::Pipe, 0};
    UsbError error = UsbError::None;
    switch (takeFault(error)) {
        case TransferFault::None: return std::nullopt;
        case TransferFault::Stall:
            // A camera halts a pipe to give up the transaction it was in.
            halted_[pipe] = true;
            abortTransaction();
            return TransferResult{UsbError::Pipe, 0};
        case TransferFault::Gone:
            gone_ = true;
            lock.unlock();
            markGone();
            return TransferResult{UsbError::NoDevice, 0};
        case TransferFault::Error:
            lock.unlock();
            if (error == UsbError::Timeout) clock_.sleepFor(timeout);
            return TransferResult{error, 0};
    }
    return std::nullopt;
}

TransferResult SimCamera::bulkOut(std::span<const std::uint8_t> data, std::chrono::milliseconds timeout,
                                  const std::atomic<bool>& cancelled) {
    std::unique_lock lock(mutex_);
    if (const auto refused = bulkRefusal(lock, 0, timeout, cancelled)) return *refused;
    bulkOutSizes_.push_back(data.size());
    incoming_.insert(incoming_.end(), data.begin(), data.end());
    // Containers are taken as soon as their announced length has arrived.
    while (incoming_.size() >= 12 && incoming_.size() >= get32(incoming_, 0)) {
        const std::size_t length = std::max<std::size_t>(get32(incoming_, 0), 12);
        Bytes container(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(length));
        incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(length));
        receiveContainer(container);
    }
    return {UsbError::None, data.size()};
}

TransferResult SimCamera::bulkIn(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout,
                                 const std::atomic<bool>& cancelled) {
    std::unique_lock lock(mutex_);
    largestBulkIn_ = std::max(largestBulkIn_, buffer.size());
    if (const auto refused = bulkRefusal(lock, 1, timeout, cancelled)) return *refused;
    if (outgoing_.empty()) {
        // Nothing to send yet: the host's transfer waits out its time-out.
        clock_.waitUntil(lock, transfersWake_, clock_.now() + timeout,
                         [&] { return cancelled || gone_ || !outgoing_.empty(); });
        if (cancelled) return {UsbError::Interrupted, 0};
        if (gone_) return {UsbError::NoDevice, 0};
        if (outgoing_.empty()) return {UsbError::Timeout, 0};
    }
    const Outgoing& first = outgoing_.front();
    // A hold falls between transfers: the first one that would start past the held bytes waits.
    if (first.holdAt && first.sent >= first.header.size() + *first.holdAt && !waitOutHold(lock, cancelled))
        return {cancelled ? UsbError::Interrupted : UsbError::NoDevice, 0};
    {
        Outgoing& next = outgoing_.front();
        if (next.zeroLengthPacket) {
            outgoing_.pop_front();
            return {UsbError::None, 0};
        }
        const std::size_t left = next.size() - next.sent;
        // A packet that does not fit the buffer's room is an overflow, as on the wire.
        if (left > buffer.size() && buffer.size() % kBulkPacketSize != 0) return {UsbError::Overflow, 0};
        const std::size_t count = std::min(left, buffer.size());
        for (std::size_t done = 0; done < count;) {
            const std::size_t at = next.sent + done;
            if (at < next.header.size()) {
                const std::size_t length = std::min(count - done, next.header.size() - at);
                std::memcpy(buffer.data() + done, next.header.data() + at, length);
                done += length;
            } else {
                const std::size_t length = count - done;
                std::memcpy(buffer.data() + done, next.payload->data() + (at - next.header.size()), length);
                done += length;
            }
        }
        next.sent += count;
        if (next.sent == next.size()) {
            // A container of whole packets ends with a zero-length packet: in this
            // transfer when the buffer has room left, else in the next one.
            const bool wholePackets = next.size() % kBulkPacketSize == 0;
            const bool owesZeroLength = wholePackets && count == buffer.size();
            const std::function<void()> whenSent = std::move(next.whenSent);
            outgoing_.pop_front();
            if (whenSent) whenSent();
            if (owesZeroLength) {
                Outgoing zeroLength;
                zeroLength.zeroLengthPacket = true;
                outgoing_.push_front(std::move(zeroLength));
            }
        }
        return {UsbError::None, count};
    }
}

bool SimCamera::waitOutHold(std::unique_lock<std::mutex>& lock, const std::atomic<bool>& cancelled) {
    held_ = true;
    transfersWake_.notify_all();
    transfersWake_.wait(lock, [&] { return holdReleased_ || gone_ || cancelled; });
    held_ = false;
    if (gone_ || cancelled) return false;
    holdReleased_ = false;
    outgoing_.front().holdAt.reset();
    return true;
}

TransferResult SimCamera::controlOut(std::uint8_t request, std::span<const std::uint8_t> data,
                                     const std::atomic<bool>& cancelled) {
    std::lock_guard lock(mutex_);
    if (cancelled) return {UsbError::Interrupted, 0};
    if (gone_) return {UsbError::NoDevice, 0};
    if (request == kCancelRequest) {
        ++cancelRequests_;
        abortTransaction();
        return {UsbError::None, data.size()};
    }
    if (request == kDeviceReset) {
        abortTransaction();
        sessionOpen_ = false;
        return {UsbError::None, 0};
    }
    return {UsbError::Pipe, 0};
}

TransferResult SimCamera::controlIn(std::uint8_t request, std::span<std::uint8_t> buffer,
                                    const std::atomic<bool>& cancelled) {
    std::lock_guard lock(mutex_);
    if (cancelled) return {UsbError::Interrupted, 0};
    if (gone_) return {UsbError::NoDevice, 0};
    if (request != kGetDeviceStatus) return {UsbError::Pipe, 0};
    Bytes status;
    put16(status, 0);
    put16(status, kOk);
    if (halted_[0]) put32(status, kBulkOutAddress);
    if (halted_[1]) put32(status, kBulkInAddress);
    status[0] = static_cast<std::uint8_t>(status.size());
    const std::size_t count = std::min(status.size(), buffer.size());
    std::memcpy(buffer.data(), status.data(), count);
    return {UsbError::None, count};
}

UsbError SimCamera::clearHalt(Endpoint endpoint) {
    std::lock_guard lock(mutex_);
    if (gone_) return UsbError::NoDevice;
    if (endpoint == Endpoint::InterruptIn) return UsbError::None;
    halted_[endpoint == Endpoint::BulkIn ? 1 : 0] = false;
    ++haltsCleared_;
    return UsbError::None;
}

void SimCamera::abortTransaction() {
    incoming_.clear();
    outgoing_.clear();
    pendingWrite_.reset();
}

void SimCamera::receiveContainer(const Bytes& container) {
    const std::uint16_t type = get16(container, 4);
    const std::uint16_t code = get16(container, 6);
    const std::uint32_t transactionId = get32(container, 8);
    if (type == kCommand) {
        if (pendingWrite_) protocolErrors_.push_back("command while a data phase was owed");
        pendingWrite_.reset();
        SimRequest request;
        request.code = code;
        request.at = clock_.now();
        for (std::size_t at = 12; at + 4 <= container.size() && request.params.size() < 5; at += 4)
            request.params.push_back(get32(container, at));
        requests_.push_back(request);
        transactionIds_.push_back(transactionId);
        auto custom = custom_.find(code);
        const bool hostSendsData = custom != custom_.end() ? custom->second.hostSendsData
                                   : code == 0x1016 || (sony_ && sony_->hostSendsData(code)) ||
                                         (body_ && body_->hostSendsData(code));
        if (hostSendsData) pendingWrite_ = PendingWrite{request, transactionId};
        else runOperation(request, transactionId);
        return;
    }
    if (type == kData && pendingWrite_) {
        if (code != pendingWrite_->request.code || transactionId != pendingWrite_->transactionId)
            protocolErrors_.push_back("data container of another transaction");
        PendingWrite write = std::move(*pendingWrite_);
        pendingWrite_.reset();
        write.request.data.assign(container.begin() + 12, container.end());
        requests_.back().data = write.request.data;
        runOperation(write.request, write.transactionId);
        return;
    }
    protocolErrors_.push_back("unexpected container of type " + std::to_string(type));
}

void SimCamera::runOperation(const SimRequest& request, std::uint32_t transactionId) {
    const bool sessionFree = request.code == 0x1001 || request.code == 0x1002;
    if (busyAnswers_ > 0 && request.code != 0x1002) {
        --busyAnswers_;
        queueReply(request.code, transactionId, SimReply{kDeviceBusy, {}, nullptr});
        return;
    }
    if (!sessionOpen_ && !sessionFree) {
        queueReply(request.code, transactionId, SimReply{kSessionNotOpen, {}, nullptr});
        return;
    }
    if (std::find(unanswered_.begin(), unanswered_.end(), request.code) != unanswered_.end()) return;
    auto custom = custom_.find(request.code);
    std::optional<SimReply> reply;
    if (custom != custom_.end()) reply = custom->second.run(request);
    if (!reply && personality_.fujifilmBody) reply = fujifilmOperation(request);
    if (!reply && sony_) reply = sonyOperation(request);
    if (!reply && body_) {
        SimStore store{objects_, nextHandle_, properties_};
        reply = body_->answer(request, store);
    }
    if (!reply) reply = standardOperation(request);
    if (const auto cut = shortAnswers_.find(request.code); cut != shortAnswers_.end()) {
        const std::size_t kept = reply->data ? std::min(cut->second, reply->data->size()) : 0;
        reply->code = kOk;
        reply->data = kept == 0 ? nullptr
                                : std::make_shared<const Bytes>(reply->data->begin(), reply->data->begin() + kept);
        shortAnswers_.erase(cut);
    }
    const bool sonyShot = sony_ && request.code == kGetObject && !request.params.empty() &&
                          request.params[0] == SonyBody::kShotHandle && reply->code == kOk;
    std::optional<std::size_t> holdAt;
    if (holdRequest_ && request.code == kGetObject && !request.params.empty() &&
        (objects_.contains(request.params[0]) || sonyShot)) {
        holdAt = holdRequest_;
        holdRequest_.reset();
    }
    std::function<void()> whenSent;
    if (sonyShot) whenSent = [this] { sony_->shotRead(); };
    queueReply(request.code, transactionId, *reply, holdAt, std::move(whenSent));
}

std::optional<SimReply> SimCamera::fujifilmOperation(const SimRequest& request) {
    const std::uint32_t param = request.params.empty() ? 0 : request.params[0];
    const bool liveViewObject = param == kLiveViewHandle;
    switch (request.code) {
        case kGetDevicePropValue:
            if (param == kAutoFocusStatus) {
                Bytes value;
                put16(value, autoFocusScript_[std::min(autoFocusReads_++, autoFocusScript_.size() - 1)]);
                return SimReply::WithData(std::move(value));
            }
            if (param == kChangeList) {
                Bytes list;
                put16(list, static_cast<std::uint16_t>(changeList_.size()));
                for (const auto& [property, value] : changeList_) {
                    put16(list, property);
                    put32(list, value);
                }
                changeList_.clear();
                return SimReply::WithData(std::move(list));
            }
            return std::nullopt;
        case kSetDevicePropValue:
            if (param == kCaptureControl && request.data.size() >= 2) armedCapture_ = get16(request.data, 0);
            return std::nullopt;
        case kInitiateCapture: {
            const std::uint16_t armed = std::exchange(armedCapture_, 0);
            if (armed == kFocus) autoFocusReads_ = 0;
            if (armed == kShoot && shotsToLose_ > 0) {
                --shotsToLose_;
            } else if (armed == kShoot) {
                SimObject shot;
                char name[16];
                std::snprintf(name, sizeof name, "DSCF%04d.JPG", ++shotNumber_ % 10000);
                shot.filename.assign(name, name + std::strlen(name));
                shot.bytes = std::make_shared<const Bytes>(shotBytes_);
                const std::uint32_t handle = nextHandle_++;
                objects_[handle] = std::move(shot);
                changeList_.emplace_back(kShotEntryProperty, handle);
            }
            return SimReply{};
        }
        case kInitiateOpenCapture: liveViewOpen_ = true; return SimReply{};
        case kTerminateOpenCapture: liveViewOpen_ = false; return SimReply{};
        case kGetObjectHandles: {
            Bytes handles;
            put32(handles, static_cast<std::uint32_t>(objects_.size() + (liveViewOpen_ ? 1 : 0)));
            for (const auto& entry : objects_) put32(handles, entry.first);
            if (liveViewOpen_) put32(handles, kLiveViewHandle);
            return SimReply::WithData(std::move(handles));
        }
        case kGetObjectInfo:
        case kGetObject:
        case kDeleteObject:
            if (!liveViewObject) return std::nullopt;
            if (!liveViewOpen_) return SimReply{kInvalidObjectHandle, {}, nullptr};
            if (request.code == kDeleteObject) return SimReply{};
            if (request.code == kGetObject) return SimReply::WithData(liveViewFrame());
            {
                SimObject frame;
                frame.bytes = std::make_shared<const Bytes>(jpegFrame(0, 200));
                return SimReply::WithData(ObjectInfoBytes(frame));
            }
        default: return std::nullopt;
    }
}

std::optional<SimReply> SimCamera::sonyOperation(const SimRequest& request) {
    if (request.code == 0x1001)
        if (const auto remote = sony_->remoteIdentity(personality_.operations))
            return SimReply::WithData(deviceInfo(remote->first, remote->second));
    return sony_->operation(request);
}

Bytes SimCamera::liveViewFrame() { return jpegFrame(++liveViewFrames_, 200); }

SimReply SimCamera::standardOperation(const SimRequest& request) {
    auto param = [&](std::size_t i) { return i < request.params.size() ? request.params[i] : 0u; };
    switch (request.code) {
        case 0x1001: return SimReply::WithData(deviceInfo(personality_.model, personality_.operations));
        case 0x1002:
            if (sessionOpen_) return {kSessionAlreadyOpen, {}, nullptr};
            sessionOpen_ = true;
            return {};
        case 0x1003: sessionOpen_ = false; return {};
        case 0x1007: {
            Bytes handles;
            put32(handles, static_cast<std::uint32_t>(objects_.size()));
            for (const auto& [handle, object] : objects_) put32(handles, handle);
            return SimReply::WithData(std::move(handles));
        }
        case 0x1008: {
            auto found = objects_.find(param(0));
            if (found == objects_.end()) return {kInvalidObjectHandle, {}, nullptr};
            return SimReply::WithData(ObjectInfoBytes(found->second));
        }
        case 0x1009: {
            auto found = objects_.find(param(0));
            if (found == objects_.end()) return {kInvalidObjectHandle, {}, nullptr};
            return {kOk, {}, found->second.bytes};
        }
        case 0x100B: return objects_.erase(param(0)) ? SimReply{} : SimReply{kInvalidObjectHandle, {}, nullptr};
        case 0x1015: {
            auto found = properties_.find(static_cast<std::uint16_t>(param(0)));
            if (found == properties_.end()) return {kDevicePropNotSupported, {}, nullptr};
            return SimReply::WithData(found->second);
        }
        case 0x1016: {
            auto found = properties_.find(static_cast<std::uint16_t>(param(0)));
            if (found == properties_.end()) return {kDevicePropNotSupported, {}, nullptr};
            found->second = request.data;
            return {};
        }
        default: return {kOperationNotSupported, {}, nullptr};
    }
}

void SimCamera::queueReply(std::uint16_t code, std::uint32_t transactionId, const SimReply& reply,
                           std::optional<std::size_t> holdAt, std::function<void()> whenSent) {
    if (reply.data) {
        Outgoing data;
        data.holdAt = holdAt;
        data.header = header(static_cast<std::uint32_t>(reply.data->size() + 12), kData, code, transactionId);
        data.payload = reply.data;
        data.payloadSize = reply.data->size();
        if (earlyEnd_) {
            data.payloadSize = std::min(data.payloadSize, *earlyEnd_);
            earlyEnd_.reset();
        }
        outgoing_.push_back(std::move(data));
    }
    Outgoing response;
    response.header = header(static_cast<std::uint32_t>(12 + 4 * reply.params.size()), kResponse, reply.code,
                             transactionId);
    response.whenSent = std::move(whenSent);
    for (auto value : reply.params) put32(response.header, value);
    outgoing_.push_back(std::move(response));
}

void SimCamera::injectEvent(std::uint16_t code, std::vector<std::uint32_t> params) {
    Bytes event = header(static_cast<std::uint32_t>(12 + 4 * params.size()), kEvent, code, 0);
    for (auto value : params) put32(event, value);
    std::lock_guard lock(interruptMutex_);
    eventStream_.insert(eventStream_.end(), event.begin(), event.end());
    deliverEvents();
}

void SimCamera::setInterruptPacketSize(std::size_t size) {
    std::lock_guard lock(interruptMutex_);
    interruptPacketSize_ = std::max<std::size_t>(size, 1);
}

std::size_t SimCamera::interruptPacketSize() const {
    std::lock_guard lock(interruptMutex_);
    return interruptPacketSize_;
}

void SimCamera::markGone() {
    std::lock_guard lock(interruptMutex_);
    goneOwed_ = true;
    deliverEvents();
}

void SimCamera::deliverEvents() {
    if (!interruptHandler_) return;
    for (std::size_t at = 0; at < eventStream_.size(); at += interruptPacketSize_) {
        const auto from = eventStream_.begin() + static_cast<std::ptrdiff_t>(at);
        const std::size_t count = std::min(interruptPacketSize_, eventStream_.size() - at);
        interruptHandler_({UsbError::None, Bytes(from, from + static_cast<std::ptrdiff_t>(count))});
    }
    eventStream_.clear();
    if (std::exchange(goneOwed_, false)) interruptHandler_({UsbError::NoDevice, {}});
}

UsbError SimCamera::startInterrupts(PtpEndpoints::InterruptHandler handler) {
    std::lock_guard lock(interruptMutex_);
    interruptHandler_ = std::move(handler);
    deliverEvents();
    return UsbError::None;
}

void SimCamera::stopInterrupts() {
    std::lock_guard lock(interruptMutex_);
    interruptHandler_ = nullptr;
}

Bytes SimCamera::deviceInfo(const std::u16string& model, const std::vector<std::uint16_t>& operations) const {
    Bytes info;
    put16(info, 100);  // StandardVersion
    put32(info, personality_.vendorExtensionId);
    put16(info, 100);
    putString(info, personality_.vendorExtensionDesc);
    put16(info, 0);  // FunctionalMode
    putArray(info, operations);
    putArray(info, personality_.events);
    putArray(info, personality_.properties);
    putArray(info, {});        // CaptureFormats
    putArray(info, {0x3801});  // ImageFormats
    putString(info, personality_.manufacturer);
    putString(info, model);
    putString(info, u"1.00");
    putString(info, u"0000001");
    return info;
}

Bytes ObjectInfoBytes(const SimObject& object) {
    Bytes info;
    put32(info, object.storageId);
    put16(info, object.format);
    put16(info, 0);  // ProtectionStatus
    put32(info, object.reportedSize.value_or(static_cast<std::uint32_t>(object.bytes->size())));
    put16(info, 0);  // ThumbFormat
    for (int field = 0; field < 7; ++field) put32(info, 0);  // thumbnail and image geometry, parent
    put16(info, 0);                                          // AssociationType
    put32(info, 0);                                          // AssociationDesc
    put32(info, 0);                                          // SequenceNumber
    putString(info, object.filename);
    putString(info, u"20240101T120000");
    putString(info, u"20240101T120000");
    putString(info, u"");
    return info;
}

}  // namespace tethra::simcam
