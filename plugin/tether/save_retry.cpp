#include "tether/save_retry.h"

#include <algorithm>

namespace tethra {
namespace {

using namespace std::chrono_literals;

constexpr auto kRetryInterval = 5s;

}  // namespace

void LocalSaveRetries::Postpone(std::uint32_t handle) { dueAt_[handle] = clock_.now() + kRetryInterval; }

void LocalSaveRetries::Forget(std::uint32_t handle) { dueAt_.erase(handle); }

void LocalSaveRetries::KeepOnly(const std::set<std::uint32_t>& handles) {
    std::erase_if(dueAt_, [&](const auto& entry) { return !handles.contains(entry.first); });
}

bool LocalSaveRetries::Waiting(std::uint32_t handle) const {
    const auto found = dueAt_.find(handle);
    return found != dueAt_.end() && found->second > clock_.now();
}

bool LocalSaveRetries::AnyDue() const {
    const Clock::TimePoint now = clock_.now();
    return std::any_of(dueAt_.begin(), dueAt_.end(), [now](const auto& entry) { return entry.second <= now; });
}

}  // namespace tethra
