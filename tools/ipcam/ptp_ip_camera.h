#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ptp/ptp_reader.h"

// A Wi-Fi camera of ours for the tether's tests, on 127.0.0.1 only, on a thread of its own:
// it hears the computer's announcement, sends its hello to the HOST it names, then speaks
// the Fujifilm handshake or standard PTP/IP with their real framing over an object store,
// with the faults a real camera or network shows. Everything it received is recorded.
namespace ipcam {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

struct StoredObject {
    std::string name;  // the ObjectInfo's file name, as sent (may hold a path or be empty)
    Bytes data;
    std::uint16_t format = 0x3801;  // EXIF/JPEG
    // The size ObjectInfo reports; nothing = the data's size.
    std::optional<std::uint32_t> reportedSize;
};

// A fault that fires once (or for a number of times) when its operation comes.
struct Faults {
    int fujiRefusals = 0;  // Init Fail answers before the accepted one; -1: always
    std::uint32_t refusalReason = 0x2019;
    bool refuseStandardInit = false;
    bool refuseEventConnection = false;
    // Closes the connection after this many bytes of GetObject's data phase (once).
    std::optional<std::size_t> dropAtDataByte;
    // Sends only the first `shortObjectBytes` bytes of the object, framed as all of it, and
    // then OK: for this many GetObjects; -1: always.
    int shortObjectAnswers = 0;
    std::size_t shortObjectBytes = 0;
    // Closes the connection after a whole data phase, before GetObject's response (once).
    bool dropBeforeGetObjectResponse = false;
    // Closes the connection when DeleteObject arrives, without deleting (once).
    bool dropOnDelete = false;
    // Answers nothing from the n-th operation on (counting from 1; OpenSession is 1).
    std::optional<int> silentFromOperation;
    std::chrono::milliseconds delayPerPacket = 0ms;
    // Sends every packet in pieces of this many bytes, pausing delayPerPacket between them.
    std::size_t trickleBytes = 0;
    // Answers this operation with one packet whose length field is `badLength` (once).
    std::optional<std::uint16_t> badLengthFor;
    std::uint32_t badLength = 3;
    // Answers this operation with a container of another type (Fujifilm: an event, 4).
    std::optional<std::uint16_t> wrongTypeFor;
    std::uint32_t standardInitReplyType = 2;
    std::uint16_t openSessionCode = 0x2001;
};

struct Config {
    std::string name = "X-T5";
    bool acceptsFuji = true;  // false: the Fujifilm init is answered by closing
    // A standard camera that takes the Fujifilm init for an Init Command Request: it answers
    // an Init Command Ack, then closes at the first operation, which it cannot read.
    bool takesFujiInitAsStandard = false;
    // The hello: header lines sent to the HOST's hello port. Nothing = send no bytes.
    std::optional<std::string> hello;
    // Cuts the hello into sends of this many bytes, pausing helloPause between them.
    std::size_t helloPieces = 0;
    std::chrono::milliseconds helloPause = 0ms;
    std::uint16_t helloPort = 0;  // the computer's hello port
    // False: no announcement or hello, sessions are taken at once (for benchmarks).
    bool discoverable = true;
    std::vector<StoredObject> objects;
    Faults faults;
};

class PtpIpCamera {
public:
    explicit PtpIpCamera(Config config);
    ~PtpIpCamera();
    PtpIpCamera(const PtpIpCamera&) = delete;
    PtpIpCamera& operator=(const PtpIpCamera&) = delete;

    // Where the computer announces itself (UDP) and where PTP connects (TCP).
    std::uint16_t discoveryPort() const { return discoveryPort_; }
    std::uint16_t ptpPort() const { return ptpPort_; }
    // The standard hello with DSC 127.0.0.1, DSCPORT ptpPort and CAMERANAME.
    std::string standardHello() const;
    void setHello(std::optional<std::string> hello);
    void setFaults(const Faults& faults);

    struct Operation {
        std::uint16_t code;
        std::vector<std::uint32_t> params;
    };
    struct Record {
        std::vector<std::string> announcements;
        std::vector<std::string> helloAnswers;
        std::vector<std::string> handshakes;  // "fuji" or "standard", once per accepted init
        int initAttempts = 0;
        std::vector<Operation> operations;
        int probeResponses = 0;
        bool fujiCloseReceived = false;
        std::vector<std::string> remaining;  // names still on the camera
    };
    Record record() const;
    // Waits until `done` holds for the record, at most `timeout`.
    bool waitFor(const std::function<bool(const Record&)>& done, std::chrono::milliseconds timeout = 10s) const;

private:
    void run();
    bool serveOneRound();
    // Hears an announcement and sends the hello; true when the computer took it.
    bool helloAccepted();
    bool serveSession();
    void serveFuji(int fd, const Bytes& init);
    void serveStandard(int command, const Bytes& init);
    Bytes initAckBody() const;
    void serveOperations(int command, int events, bool fuji);
    bool answer(int command, bool fuji, std::uint16_t code, const std::vector<std::uint32_t>& params,
                std::uint32_t transactionId);
    bool sendPacket(int fd, ptp::ByteView bytes);
    std::optional<Bytes> readPacket(int fd, int extraFd = -1, bool* fromExtra = nullptr);
    bool readExact(int fd, std::uint8_t* into, std::size_t size);
    int waitReadable(int fd, int other = -1);
    Bytes objectInfoOf(const StoredObject& object) const;
    void noteChange();

    Config config_;
    int discovery_ = -1;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::uint16_t discoveryPort_ = 0;
    std::uint16_t ptpPort_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Record record_;
    int operationCount_ = 0;
    std::thread thread_;
};

}  // namespace ipcam
