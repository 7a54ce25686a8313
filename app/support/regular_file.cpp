#include "app/support/regular_file.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace regular_file {
namespace {

std::string describe(ReadError::Kind kind, const fs::path& file, std::error_code reason) {
    std::string text = file.string() + ": ";
    switch (kind) {
    case ReadError::Kind::notRegular: return text + "not a regular file";
    case ReadError::Kind::tooLarge: return text + "too large";
    case ReadError::Kind::missing:
    case ReadError::Kind::unreadable: return text + reason.message();
    }
    return text;
}

std::error_code lastError() { return {errno, std::generic_category()}; }

}  // namespace

ReadError::ReadError(Kind kind, const fs::path& file, std::error_code reason)
    : std::runtime_error(describe(kind, file, reason)), kind_(kind) {}

OpenFile::~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
}

OpenFile open(const fs::path& file, std::size_t maxBytes) {
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    OpenFile opened(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), 0);
    if (opened.fd() < 0) {
        const auto reason = lastError();
        // A path through a regular file names nothing, as one through a missing folder does.
        const bool missing =
            reason == std::errc::no_such_file_or_directory || reason == std::errc::not_a_directory;
        throw ReadError(missing ? ReadError::Kind::missing : ReadError::Kind::unreadable, file, reason);
    }
    struct stat info {};
    if (::fstat(opened.fd(), &info) != 0) throw ReadError(ReadError::Kind::unreadable, file, lastError());
    if (!S_ISREG(info.st_mode)) throw ReadError(ReadError::Kind::notRegular, file, {});
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) throw ReadError(ReadError::Kind::tooLarge, file, {});
    return OpenFile(opened.release(), static_cast<std::uint64_t>(info.st_size));
}

std::string read(const fs::path& file, std::size_t maxBytes) {
    const OpenFile opened = open(file, maxBytes);
    // The size measured at opening is what is read: the files read here are replaced whole,
    // never written in place.
    std::string bytes(static_cast<std::size_t>(opened.size()), '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(opened.fd(), bytes.data() + filled, bytes.size() - filled);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            throw ReadError(ReadError::Kind::unreadable, file, lastError());
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace regular_file
