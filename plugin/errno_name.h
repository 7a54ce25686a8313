#pragma once

#include <cstring>
#include <string>

namespace tethra {

// An errno by its name ("EBUSY"), the form the plug-in's texts carry; its number when the
// C library has no name for it.
inline std::string ErrnoName(int error) {
    const char* name = strerrorname_np(error);
    return name ? name : std::to_string(error);
}

// The name and its text, for log lines that say why a file operation failed:
// "ENOSPC: No space left on device".
inline std::string ErrnoText(int error) {
    const char* text = strerrordesc_np(error);
    return ErrnoName(error) + ": " + (text ? text : "Unknown error");
}

}  // namespace tethra
