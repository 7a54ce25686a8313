#pragma once

#include <string_view>

namespace platform {

// Appends one line to the camera log (LogFilePath): the local time as
// "YYYY-MM-DD hh:mm:ss", a space, `text` and a line feed, in one write to the file opened
// for appending, so that lines of the plug-in and the application never mix. Makes the
// folder when missing; nothing happens when there is no log file or it cannot be written.
void AppendLogLine(std::string_view text);

}  // namespace platform
