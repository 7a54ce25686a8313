#include "tether/camera_tether.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "errno_name.h"
#include "platform/file_moves.h"
#include "platform/file_names.h"
#include "platform/text.h"
#include "ptp/ptp_codes.h"
#include "ptp/ptp_reader.h"

namespace tethra {
namespace {

using namespace std::chrono_literals;

constexpr auto kSleepStep = 100ms;
constexpr std::uint32_t kAllStorages = 0xFFFFFFFF;
constexpr std::size_t kHandleCountSize = 4;

}  // namespace

std::string FallbackShotName(const std::string& prefix, std::uint32_t handle) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(handle));
    return prefix + "_" + hex + ".JPG";
}

std::string ShotName(const ptp::ObjectInfo& info, const std::string& fallbackPrefix, std::uint32_t handle) {
    if (info.filename.empty()) return FallbackShotName(fallbackPrefix, handle);
    return platform::SanitizeFileName(platform::ToUtf8(info.filename));
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string SizeText(std::uint32_t bytes) { return std::to_string(bytes >> 10) + " KB"; }

CameraTether::CameraTether(TetherContext context)
    : context_(std::move(context)), worker_(*context_.clock, context_.logFunction) {}

void CameraTether::OnEvent(const UsbDevice::Event& event) {
    if (event.kind == EventKind::ObjectAdded) worker_.Wake();
}

bool CameraTether::KeepGoing() const { return context_.keepRunning() && context_.session->alive; }

bool CameraTether::SleepWhileRunning(Clock::Duration time) {
    Clock& clock = *context_.clock;
    const Clock::TimePoint end = clock.now() + time;
    for (;;) {
        if (!KeepGoing()) return false;
        const Clock::TimePoint now = clock.now();
        if (now >= end) return true;
        clock.sleepFor(std::min<Clock::Duration>(end - now, kSleepStep));
    }
}

std::optional<std::vector<std::uint32_t>> CameraTether::ListObjects() {
    const PtpResult answer = context_.session->ExecuteRead(ptp::kGetObjectHandles, {kAllStorages, 0, 0});
    if (answer.code != ptp::kResponseOk || answer.data.size() < kHandleCountSize) return std::nullopt;
    ptp::PtpReader reader(answer.data);
    return reader.ReadU32Array();
}

void CameraTether::LogSaveFailure(std::uint32_t handle, const std::string& text) {
    if (saveFailuresLogged_.insert(handle).second) Log(text);
}

SaveResult CameraTether::SaveObjectToFile(std::uint32_t handle, const std::string& name) {
    SaveResult result;
    // A shot under way keeps the folder it started in.
    const std::string folder = context_.currentDestination();
    platform::EnsureDirectory(folder);
    const std::string temporary = platform::JoinPath(folder, "." + name + ".part");
    auto cannotWrite = [&](int error) {
        LogSaveFailure(handle, "✗ Saving " + name + " failed: cannot write to " + folder + " (" + ErrnoText(error) + ")");
        result.localFailure = true;
        return std::move(result);
    };

    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Nothing was asked of the camera.
        result.code = ptp::kResponseOk;
        return cannotWrite(errno);
    }
    std::uint64_t written = 0;
    const PtpResult got = context_.session->ExecuteReadToFile(ptp::kGetObject, {handle}, fd, written);
    int writeError = got.writeError;
    if (::close(fd) != 0 && writeError == 0) writeError = errno;
    result.code = got.code;
    if (writeError != 0 || got.code != ptp::kResponseOk || written == 0) {
        ::unlink(temporary.c_str());
        if (writeError != 0) return cannotWrite(writeError);
        if (got.code == ptp::kResponseOk) result.code = 0xFFFF;
        return result;
    }

    std::string final;
    const int moveError = platform::MoveToFreeName(temporary, folder, name, final);
    if (moveError == 0) {
        // A later shot under the same handle gets its own failure line.
        saveFailuresLogged_.erase(handle);
        result.saved = true;
        result.path = final;
        result.file = platform::HeldFile(final);
        return result;
    }
    ::unlink(temporary.c_str());
    LogSaveFailure(handle, "✗ Saving " + name + " failed (" + ErrnoText(moveError) + ")");
    result.localFailure = true;
    return result;
}

}  // namespace tethra
