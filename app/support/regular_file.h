#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>

// Whole-file reads of files that must be ordinary files. A pipe, a device, a folder or a link
// to one is refused before a byte is read, so that a read never blocks or runs without end.
namespace regular_file {

class ReadError : public std::runtime_error {
public:
    enum class Kind {
        missing,     // nothing of that name (a dangling link, a path through a file included)
        notRegular,  // a folder, pipe, device or socket, or a link to one
        tooLarge,    // larger than the limit the caller set
        unreadable,  // the system refused to open or read it
    };
    ReadError(Kind kind, const std::filesystem::path& file, std::error_code reason);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// The whole content of `file`. Throws ReadError.
std::string read(const std::filesystem::path& file,
                 std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

}  // namespace regular_file
