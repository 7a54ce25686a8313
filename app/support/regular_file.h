#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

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

// An ordinary file opened for reading, with its size at opening; closed with this object
// unless its descriptor was released to a new owner.
class OpenFile {
public:
    OpenFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~OpenFile();
    OpenFile(OpenFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    OpenFile& operator=(OpenFile&&) = delete;

    int fd() const { return fd_; }
    std::uint64_t size() const { return size_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
    std::uint64_t size_;
};

// `file` opened, when it is an ordinary file of at most `maxBytes`. Throws ReadError.
OpenFile open(const std::filesystem::path& file,
              std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

// The whole content of `file`. Throws ReadError.
std::string read(const std::filesystem::path& file,
                 std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

}  // namespace regular_file
