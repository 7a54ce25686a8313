#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "clock.h"

namespace tethra {

// Shots whose save failed for a reason of this machine (the folder cannot be written, the
// disk is full): asking the camera again mends nothing until the disk does, so each is
// offered again at most every five seconds.
class LocalSaveRetries {
public:
    explicit LocalSaveRetries(Clock& clock) : clock_(clock) {}

    // The save failed just now.
    void Postpone(std::uint32_t handle);
    void Forget(std::uint32_t handle);
    // Only the shots the camera still holds stay postponed.
    void KeepOnly(const std::set<std::uint32_t>& handles);
    // Postponed, and not due yet.
    bool Waiting(std::uint32_t handle) const;
    bool AnyDue() const;

private:
    Clock& clock_;
    std::map<std::uint32_t, Clock::TimePoint> dueAt_;
};

}  // namespace tethra
