#include "platform/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/file_names.h"
#include "platform/folders.h"

namespace platform {
namespace {

std::string localTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return stamp;
}

}  // namespace

void AppendLogLine(std::string_view text) {
    const std::string path = LogFilePath();
    if (path.empty()) return;
    EnsureDirectory(std::string_view(path).substr(0, path.rfind('/')));
    // Opened for each line, so that the file may be moved or deleted between lines.
    const int file = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (file < 0) return;
    std::string line = localTimeStamp();
    line += text;
    line += '\n';
    [[maybe_unused]] const auto written = ::write(file, line.data(), line.size());
    ::close(file);
}

}  // namespace platform
