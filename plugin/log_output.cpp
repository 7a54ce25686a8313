#include "log_output.h"

#include <cstdio>
#include <string>

#include "platform/log_file.h"

namespace tethra {

void LogOutput::Write(std::string_view text) {
    std::string line = "[tethra] ";
    line += text;
    line += '\n';
    const std::lock_guard lock(logMutex_);
    std::fwrite(line.data(), 1, line.size(), stderr);
    platform::AppendLogLine(text);
}

}  // namespace tethra
