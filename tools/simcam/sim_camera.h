#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "clock.h"
#include "ptp/ptp_endpoints.h"

// A USB PTP camera for tests. It receives the raw bytes the host writes to its bulk-out
// pipe and answers raw containers on bulk-in and interrupt, with USB transfer semantics
// (short packets, zero-length packets, overflow, halted pipes), so the code under test
// meets the protocol as a real camera speaks it.
namespace tethra::simcam {

using Bytes = std::vector<std::uint8_t>;

struct SimObject {
    std::uint32_t storageId = 0x00010001;
    std::uint16_t format = 0x3801;  // EXIF/JPEG
    std::u16string filename;
    std::shared_ptr<const Bytes> bytes = std::make_shared<Bytes>();
    // The size ptp::ObjectInfo reports, when it differs from the bytes (a camera mistaken, or
    // 0xFFFFFFFF for an object over 4 GiB).
    std::optional<std::uint32_t> reportedSize;
};

// Who the camera claims to be, on the bus and in its ptp::DeviceInfo.
struct SimPersonality {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string usbManufacturer;
    std::string usbProduct;
    std::u16string manufacturer;
    std::u16string model;
    std::uint32_t vendorExtensionId = 0;
    std::u16string vendorExtensionDesc;
    std::vector<std::uint16_t> operations;
    std::vector<std::uint16_t> events;
    std::vector<std::uint16_t> properties;
    // Behaves as a Fujifilm body in USB tether mode (see SimCamera's Fujifilm section).
    bool fujifilmBody = false;
    // Behaves as a Sony body in PC Remote (SonyBody).
    bool sonyBody = false;

    // A Fujifilm body with its capture, auto-focus, change-list and live-view behaviour.
    static SimPersonality Fujifilm();
    // A Sony body in PC Remote.
    static SimPersonality Sony();
    static SimPersonality Nikon();
    static SimPersonality Canon();
    // A PTP camera of a maker the plug-in does not know.
    static SimPersonality Generic();
};

struct SimRequest {
    std::uint16_t code = 0;
    std::vector<std::uint32_t> params;
    Bytes data;  // the host's data phase, for operations that have one
    tethra::Clock::TimePoint at{};  // when the command arrived, on the camera's clock
};

struct SimReply {
    std::uint16_t code = 0x2001;
    std::vector<std::uint32_t> params;
    std::shared_ptr<const Bytes> data;  // a camera-to-host data phase, when set

    static SimReply WithData(Bytes bytes, std::uint16_t code = 0x2001) {
        return {code, {}, std::make_shared<const Bytes>(std::move(bytes))};
    }
};

// A small JPEG the way a camera wraps a viewfinder picture: a few bytes of its own before
// the start marker and after the end marker.
Bytes jpegFrame(int number, std::size_t size);

using SimOperation = std::function<SimReply(const SimRequest&)>;

// What a maker's body may change while it answers; the camera's lock is held meanwhile.
struct SimStore {
    std::map<std::uint32_t, SimObject>& objects;
    std::uint32_t& nextHandle;
    std::map<std::uint16_t, Bytes>& properties;

    std::uint32_t add(SimObject object) {
        const std::uint32_t handle = nextHandle++;
        objects[handle] = std::move(object);
        return handle;
    }
};

// A maker's stateful behaviour behind the camera's transport: it answers the operations
// it knows and leaves the rest (nothing) to the standard ones.
class SimBody {
public:
    virtual ~SimBody() = default;
    virtual std::optional<SimReply> answer(const SimRequest& request, SimStore& store) = 0;
    // The host sends a data phase with this operation.
    virtual bool hostSendsData(std::uint16_t) const { return false; }
};

// The ptp::ObjectInfo dataset a camera sends for the object.
Bytes ObjectInfoBytes(const SimObject& object);

class SonyBody;

class SimCamera : public std::enable_shared_from_this<SimCamera> {
public:
    static constexpr std::size_t kBulkPacketSize = 512;
    // The interrupt endpoint's wMaxPacketSize unless set otherwise.
    static constexpr std::size_t kDefaultInterruptPacketSize = 64;

    SimCamera(SimPersonality personality, Clock& clock);
    ~SimCamera();

    const SimPersonality& personality() const { return personality_; }
    // The claimed Still Image interface, as the bus's open gives it.
    std::unique_ptr<PtpEndpoints> endpoints();

    // Object store.
    std::uint32_t addObject(SimObject object);
    bool hasObject(std::uint32_t handle) const;
    // Device-property table: the raw value bytes of GetDevicePropValue and SetDevicePropValue.
    void setProperty(std::uint16_t code, Bytes value);
    std::optional<Bytes> property(std::uint16_t code) const;
    // A vendor operation, or a different answer to a standard one.
    void setOperation(std::uint16_t code, SimOperation operation, bool hostSendsData = false);

    // A maker's body answers after operations set above and before the standard ones.
    void attachBody(std::shared_ptr<SimBody> body);
    // Runs `change` under the camera's lock, as the camera itself would (a shot taken on it).
    void withStore(const std::function<void(SimStore&)>& change);

    // Events go out on the interrupt pipe: at once while the host listens, else when it
    // starts. The pipe carries them as one byte stream in packets of its packet size, with
    // no zero-length packet after a full one: events kept back meanwhile share packets.
    void injectEvent(std::uint16_t code, std::vector<std::uint32_t> params = {});
    void setInterruptPacketSize(std::size_t size);
    std::size_t interruptPacketSize() const;

    // Fujifilm body. InitiateCapture fires what SetDevicePropValue 0xD208 armed: 0x0200
    // focuses (0xD209 then reads the auto-focus script, one value a read, the last one
    // kept), 0x0304 shoots (a new object named DSCFnnnn.JPG with the shot bytes, and a
    // change-list entry in 0xD212, which a read empties). The live-view object
    // 0x80000001 exists only between InitiateOpenCapture and TerminateOpenCapture.
    void setAutoFocusScript(std::vector<std::uint16_t> statuses);
    void setShotBytes(Bytes bytes);
    // The next `shots` shots are fired and answered as usual but add no object and no
    // change-list entry: shots that never arrive.
    void loseShots(int shots = 1);
    bool liveViewOpen() const;
    int liveViewFramesSent() const;

    // The Sony body of a personality that has one.
    SonyBody& sony() { return *sony_; }

    // Faults. Bulk transfers are counted from the call: n = 1 is the next one.
    void failTransfer(int n, UsbError error);  // a time-out first waits its full time
    void stallTransfer(int n);                 // the pipe stays halted until cleared
    void goneAtTransfer(int n);                // unplugged in the middle of that transfer
    void answerBusy(int times);                // the next operations answer DeviceBusy
    void endNextDataEarly(std::size_t bytes);  // the next camera-to-host phase stops short
    // The next answer to the operation says OK and holds only the first `bytes` bytes of its
    // data, framed as if that were all of it; 0: no data phase at all.
    void answerShort(std::uint16_t code, std::size_t bytes);
    void setSessionOpen(bool open);            // as an earlier program left it
    // The operation's command is taken and never answered: the host waits for a
    // response until its time-out, or until it cancels.
    void neverAnswer(std::uint16_t code);
    // The next GetObject of an object of the store stops at the first transfer that would
    // start past `bytes` of its data, until release (or an unplug, or the host's cancel).
    void holdNextObjectData(std::size_t bytes);
    // Until a transfer is held; false when none was within the test's patience.
    bool awaitHeld();
    void releaseHold();
    void unplug();
    // Plugged in again: a fresh connection to the same camera and card.
    void plugIn();
    bool gone() const;

    // What the host did.
    std::size_t largestBulkInRequest() const;
    std::vector<std::uint16_t> operationsReceived() const;
    std::vector<SimRequest> requestsReceived() const;
    std::vector<std::uint32_t> transactionIds() const;
    std::vector<std::size_t> bulkOutSizes() const;  // 0 for a zero-length packet
    std::vector<std::string> protocolErrors() const;
    int cancelRequests() const;
    int haltsCleared() const;
    bool sessionOpen() const;

private:
    friend class SimEndpoints;

    // One container waiting on bulk-in; payload bytes beyond `length` are never sent.
    struct Outgoing {
        std::optional<std::size_t> holdAt;  // payload bytes sent before the hold
        Bytes header;
        std::shared_ptr<const Bytes> payload;
        std::size_t payloadSize = 0;
        std::size_t sent = 0;
        bool zeroLengthPacket = false;  // a ZLP alone, owed after a container of whole packets
        std::function<void()> whenSent;
        std::size_t size() const { return header.size() + payloadSize; }
    };
    struct PendingWrite {
        SimRequest request;
        std::uint32_t transactionId = 0;
    };
    enum class TransferFault { None, Error, Stall, Gone };

    // `cancelled` is the host's cancel of the endpoints the call came through.
    TransferResult bulkOut(std::span<const std::uint8_t> data, std::chrono::milliseconds timeout,
                           const std::atomic<bool>& cancelled);
    TransferResult bulkIn(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout,
                          const std::atomic<bool>& cancelled);
    TransferResult controlOut(std::uint8_t request, std::span<const std::uint8_t> data,
                              const std::atomic<bool>& cancelled);
    TransferResult controlIn(std::uint8_t request, std::span<std::uint8_t> buffer, const std::atomic<bool>& cancelled);
    UsbError clearHalt(Endpoint endpoint);
    // Wakes the transfers that wait, so that they see a cancel.
    void wakeTransfers();
    UsbError startInterrupts(PtpEndpoints::InterruptHandler handler);
    void stopInterrupts();

    // Counts one bulk transfer and applies a fault due on it; the lock is held.
    TransferFault takeFault(UsbError& error);
    // What stops a bulk transfer on `pipe` (0 out, 1 in) before it moves data: the camera
    // gone, the pipe halted or a fault due on this transfer; nothing when it goes ahead.
    // Releases `lock` before it sleeps out a time-out or reports the camera gone.
    std::optional<TransferResult> bulkRefusal(std::unique_lock<std::mutex>& lock, std::size_t pipe,
                                              std::chrono::milliseconds timeout, const std::atomic<bool>& cancelled);
    // Waits out a hold on the container being sent; false when the camera went or the host cancelled.
    bool waitOutHold(std::unique_lock<std::mutex>& lock, const std::atomic<bool>& cancelled);
    void receiveContainer(const Bytes& container);
    void runOperation(const SimRequest& request, std::uint32_t transactionId);
    SimReply standardOperation(const SimRequest& request);
    // The Fujifilm body's own answers; nothing where it answers as the standard says.
    std::optional<SimReply> fujifilmOperation(const SimRequest& request);
    std::optional<SimReply> sonyOperation(const SimRequest& request);
    Bytes liveViewFrame();
    // `whenSent` runs once the host has read the whole answer, response included.
    void queueReply(std::uint16_t code, std::uint32_t transactionId, const SimReply& reply,
                    std::optional<std::size_t> holdAt = std::nullopt, std::function<void()> whenSent = nullptr);
    void abortTransaction();
    void markGone();
    void deliverEvents();
    Bytes deviceInfo(const std::u16string& model, const std::vector<std::uint16_t>& operations) const;

    SimPersonality personality_;
    Clock& clock_;
    mutable std::mutex mutex_;

    std::map<std::uint32_t, SimObject> objects_;
    std::uint32_t nextHandle_ = 1;
    std::map<std::uint16_t, Bytes> properties_;
    struct CustomOperation {
        SimOperation run;
        bool hostSendsData = false;
    };
    std::map<std::uint16_t, CustomOperation> custom_;
    std::shared_ptr<SimBody> body_;

    Bytes incoming_;
    std::optional<PendingWrite> pendingWrite_;
    std::deque<Outgoing> outgoing_;
    bool sessionOpen_ = false;
    bool gone_ = false;
    std::condition_variable transfersWake_;  // with mutex_: holds and waits for a response
    bool halted_[2] = {false, false};  // bulk out, bulk in

    int transfersSeen_ = 0;
    std::map<int, std::pair<TransferFault, UsbError>> faults_;  // by transfer number
    int busyAnswers_ = 0;
    std::optional<std::size_t> earlyEnd_;
    std::map<std::uint16_t, std::size_t> shortAnswers_;  // by operation: the bytes kept
    std::vector<std::uint16_t> unanswered_;
    std::optional<std::size_t> holdRequest_;  // bytes
    bool held_ = false;
    bool holdReleased_ = false;

    // Fujifilm body.
    std::uint16_t armedCapture_ = 0;
    std::vector<std::uint16_t> autoFocusScript_{2};
    std::size_t autoFocusReads_ = 0;
    std::vector<std::pair<std::uint16_t, std::uint32_t>> changeList_;
    Bytes shotBytes_;
    int shotNumber_ = 0;
    int shotsToLose_ = 0;
    bool liveViewOpen_ = false;
    int liveViewFrames_ = 0;

    std::unique_ptr<SonyBody> sony_;

    std::size_t largestBulkIn_ = 0;
    std::vector<SimRequest> requests_;
    std::vector<std::uint32_t> transactionIds_;
    std::vector<std::size_t> bulkOutSizes_;
    std::vector<std::string> protocolErrors_;
    int cancelRequests_ = 0;
    int haltsCleared_ = 0;

    // Interrupt side: its own lock, so stopInterrupts can wait out a delivery.
    mutable std::mutex interruptMutex_;
    PtpEndpoints::InterruptHandler interruptHandler_;
    Bytes eventStream_;  // not yet delivered
    bool goneOwed_ = false;
    std::size_t interruptPacketSize_ = kDefaultInterruptPacketSize;
};

}  // namespace tethra::simcam
