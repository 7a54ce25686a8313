#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "clock.h"
#include "sim_camera.h"

namespace tethra::simcam {

// A Sony body with its USB connection set to PC Remote. Its vendor operations answer only
// after the four handshake steps, sent in order; it then reports a second ptp::DeviceInfo (its
// remote model, with or without the control operation 0x9207), its properties in one
// all-properties block (0x9209: the shots in its buffer as 0x8000 + n in 0xD215, the focus
// indication 0xD213, the focus mode 0x500A), the oldest buffered shot as the object
// 0xFFFFC001 and the viewfinder picture as 0xFFFFC002. A half press starts focusing; with
// both buttons down the shot is taken once focus is found (at once in manual focus),
// buffered and announced with 0xC201. A shot leaves the buffer only when its GetObject has
// been read to the end.
class SonyBody {
public:
    enum class BlockFault { None, NoCounter, CutShort, CountBeyondSize };
    enum class LiveViewFault { None, AccessDenied, Busy, NoJpeg, OffsetPastData };
    using Announce = std::function<void(std::uint16_t event)>;

    static constexpr std::uint32_t kShotHandle = 0xFFFFC001;

    SonyBody(Clock& clock, Announce announce);

    // Steps are numbered 1 to 4; a refused step answers 0x2002 and stays due.
    void refuseHandshakeStep(int step, int times);
    void setRemoteModel(std::u16string model);
    void setRemoteCapture(bool listed);
    // ControlDevice with this code and value answers 0x2002.
    void refuseControl(std::uint16_t control, std::uint16_t value);
    // How long focusing takes after a half press; never when absent.
    void setFocusTime(std::optional<Clock::Duration> time);
    void setManualFocus(bool manual);
    void setShotBytes(Bytes bytes);
    void setBlockFault(BlockFault fault);
    void setLiveViewFault(LiveViewFault fault);
    // A shot taken on the camera itself: buffered and announced.
    void takeShot(SimObject shot);

    bool handshakeDone() const;
    std::size_t bufferedShots() const;
    int liveViewFramesSent() const;

    // Camera side, with the camera's lock held.
    std::optional<SimReply> operation(const SimRequest& request);
    bool hostSendsData(std::uint16_t code) const;
    // The ptp::DeviceInfo after the handshake: the remote model and operations, when it is done.
    std::optional<std::pair<std::u16string, std::vector<std::uint16_t>>> remoteIdentity(
        const std::vector<std::uint16_t>& operations) const;
    // The host has read the oldest shot to the end: it leaves the buffer.
    void shotRead();
    // Plugged in again: the handshake is due anew; the buffer keeps its shots.
    void reconnect();

private:
    SimReply handshake(const SimRequest& request);
    SimReply controlDevice(const SimRequest& request);
    // With both buttons down, the shot falls due once the camera has focused.
    void takeShotWhenFocused();
    bool focused() const;
    Bytes propertiesBlock() const;
    Bytes liveViewObject();

    Clock& clock_;
    Announce announce_;
    mutable std::mutex mutex_;
    std::size_t handshakeStep_ = 0;  // the next step due, 0 to 4
    int refusals_[4] = {0, 0, 0, 0};
    std::u16string remoteModel_ = u"ILCE-7M3";
    bool remoteCapture_ = true;
    std::set<std::pair<std::uint16_t, std::uint16_t>> refusedControls_;
    std::optional<Clock::Duration> focusTime_ = std::chrono::milliseconds(300);
    bool manualFocus_ = false;
    bool halfDown_ = false;
    bool fullDown_ = false;
    bool shotThisPress_ = false;
    Clock::TimePoint halfPressedAt_{};
    Bytes shotBytes_;
    int shotNumber_ = 0;
    std::deque<SimObject> buffer_;
    BlockFault blockFault_ = BlockFault::None;
    LiveViewFault liveViewFault_ = LiveViewFault::None;
    int liveViewFrames_ = 0;
};

}  // namespace tethra::simcam
