#include "platform/file_moves.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/file_names.h"

namespace platform {
namespace {

// Names taken between the choice of a free name and the move into it are passed over, up
// to this many times.
constexpr int kFreeNameAttempts = 100;

int renameNoReplace(const char* from, const char* to) {
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    return errno;
#else
    return EINVAL;
#endif
}

int linkThenUnlink(const char* from, const char* to) {
    if (::link(from, to) != 0) return errno;
    if (::unlink(from) != 0) return errno;
    return 0;
}

int syncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

ScopedRenameNoReplace::Rename& injectedRename() {
    static ScopedRenameNoReplace::Rename rename;
    return rename;
}

}  // namespace

int RenameNoReplace(const std::string& from, const std::string& to) {
    if (injectedRename()) return injectedRename()(from, to);
    const int error = renameNoReplace(from.c_str(), to.c_str());
    return error == EINVAL ? linkThenUnlink(from.c_str(), to.c_str()) : error;
}

ScopedRenameNoReplace::ScopedRenameNoReplace(Rename rename)
    : previous_(std::exchange(injectedRename(), std::move(rename))) {}

ScopedRenameNoReplace::~ScopedRenameNoReplace() { injectedRename() = std::move(previous_); }

int MoveToFreeName(const std::string& from, std::string_view folder, std::string_view name, std::string& moved) {
    int error = EEXIST;
    for (int attempt = 0; attempt < kFreeNameAttempts && error == EEXIST; ++attempt) {
        moved = UniqueName(folder, name);
        error = RenameNoReplace(from, moved);
    }
    return error;
}

HeldFile::HeldFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    const std::size_t slash = path.rfind('/');
    folder_ = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

HeldFile::HeldFile(HeldFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), folder_(std::move(other.folder_)) {}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        folder_ = std::move(other.folder_);
    }
    return *this;
}

HeldFile::~HeldFile() {
    if (fd_ >= 0) ::close(fd_);
}

int HeldFile::Flush() const {
    if (fd_ < 0) return EBADF;
    if (::fsync(fd_) != 0) return errno;
    return syncPath(folder_, O_RDONLY | O_DIRECTORY);
}

std::int64_t HeldFile::Size() const {
    struct stat status{};
    if (fd_ < 0 || ::fstat(fd_, &status) != 0) return -1;
    return status.st_size;
}

}  // namespace platform
