#include "device/event_assembler.h"

#include "ptp/ptp_container.h"

namespace tethra {
namespace {

// Larger than any event a camera sends; a length beyond it means the bytes are out of
// step, and what is held is dropped rather than waiting for it.
constexpr std::uint32_t kLongestEvent = 1024;

}  // namespace

void EventAssembler::Add(ptp::ByteView packet, const ContainerHandler& handler) {
    pending_.insert(pending_.end(), packet.begin(), packet.end());
    const bool transferEnded = packetSize_ == 0 || packet.size() < packetSize_;
    std::size_t at = 0;
    while (pending_.size() - at >= ptp::kContainerHeaderSize) {
        const std::uint32_t length = ptp::U32At(pending_, at);
        if (length < ptp::kContainerHeaderSize || length > kLongestEvent) {
            at = pending_.size();
            break;
        }
        if (pending_.size() - at < length) break;
        handler(ptp::ByteView(pending_).subspan(at, length));
        at += length;
    }
    if (transferEnded && at < pending_.size()) {
        handler(ptp::ByteView(pending_).subspan(at));
        at = pending_.size();
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace tethra
