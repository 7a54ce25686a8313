#include "app/support/atomic_writer.h"

#include "platform/file_moves.h"

#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace fs = std::filesystem;

namespace atomic_writer {
namespace {

std::error_code renameReplacing(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    return error;
}

std::error_code renameNoReplace(const fs::path& from, const fs::path& to) {
    const int error = platform::RenameNoReplace(from.string(), to.string());
    return error == 0 ? std::error_code{} : std::error_code(error, std::generic_category());
}

// The step tests put in place of both renames.
std::optional<RenameStep>& injectedRenameStep() {
    static std::optional<RenameStep> step;
    return step;
}

QString failure(const QString& what, const fs::path& target, const std::error_code& reason) {
    return QStringLiteral("Could not %1 %2: %3")
        .arg(what, QString::fromStdString(target.string()), QString::fromStdString(reason.message()));
}

std::error_code lastError() { return {errno, std::generic_category()}; }

constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kMaxRandomDigits = 16;

// The name of a temporary file for `target`: "." + its name + "." + random hex digits + ".tmp".
std::string temporaryName(const fs::path& target, quint64 random) {
    return "." + target.filename().string() + "." + QByteArray::number(random, 16).toStdString() +
           std::string(kTemporarySuffix);
}

bool isTemporaryNameOf(const std::string& name, const fs::path& target) {
    const std::string prefix = "." + target.filename().string() + ".";
    if (!name.starts_with(prefix) || !name.ends_with(kTemporarySuffix)) return false;
    const std::string_view digits =
        std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - kTemporarySuffix.size());
    return !digits.empty() && digits.size() <= kMaxRandomDigits &&
           std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The file a write to `target` replaces: the end of its chain of symbolic links, or itself.
fs::path replacedFile(const fs::path& target) {
    // A cycle of links ends the walk where the system would give up too.
    constexpr int kMaxLinks = 40;
    fs::path file = target;
    for (int link = 0; link < kMaxLinks; ++link) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(file, error))) break;
        const fs::path next = fs::read_symlink(file, error);
        if (error) break;
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    return file;
}

// A freshly created file beside the target; removed again unless it was moved into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const fs::path& target) {
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
            path_ = folder / temporaryName(target, QRandomGenerator::global()->generate64());
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0) error_ = lastError();
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const fs::path& path() const { return path_; }
    // The reason the file could not be created, or no error.
    std::error_code error() const { return error_; }

    std::error_code copyPermissionsOf(const fs::path& target) {
        struct stat existing {};
        if (::stat(target.c_str(), &existing) != 0) return {};  // a new file: the default mode
        return ::fchmod(fd_, existing.st_mode & 07777) == 0 ? std::error_code{} : lastError();
    }

    std::error_code writeAll(QByteArrayView bytes) {
        const char* next = bytes.data();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(fd_, next, static_cast<size_t>(left));
            if (written < 0) {
                if (errno == EINTR) continue;
                return lastError();
            }
            next += written;
            left -= written;
        }
        return {};
    }

    // The data reaches the disk before the rename makes it the target's.
    std::error_code flushAndClose() {
        const bool flushed = ::fsync(fd_) == 0;
        std::error_code error = flushed ? std::error_code{} : lastError();
        if (::close(fd_) != 0 && !error) error = lastError();
        fd_ = -1;
        return error;
    }

    void keep() { kept_ = true; }

private:
    fs::path path_;
    int fd_ = -1;
    std::error_code error_;
    bool kept_ = false;
};

std::optional<QString> writeThrough(const fs::path& target, QByteArrayView bytes, const RenameStep& rename) {
    TemporaryFile temporary(target);
    if (const auto error = temporary.error()) return failure("write", target, error);
    if (const auto error = temporary.copyPermissionsOf(target)) return failure("write", target, error);
    if (const auto error = temporary.writeAll(bytes)) return failure("write", target, error);
    if (const auto error = temporary.flushAndClose()) return failure("write", target, error);
    const RenameStep& step = injectedRenameStep() ? *injectedRenameStep() : rename;
    if (const auto error = step(temporary.path(), target)) return failure("replace", target, error);
    temporary.keep();
    return std::nullopt;
}

}  // namespace

std::optional<QString> write(const fs::path& link, QByteArrayView bytes) {
    return writeThrough(replacedFile(link), bytes, renameReplacing);
}

std::optional<QString> writeNew(const fs::path& target, QByteArrayView bytes) {
    return writeThrough(target, bytes, renameNoReplace);
}

void removeLeftovers(const fs::path& link) {
    const fs::path target = replacedFile(link);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (isTemporaryNameOf(it->path().filename().string(), target)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

ScopedRenameStep::ScopedRenameStep(RenameStep step)
    : previous_(std::exchange(injectedRenameStep(), std::move(step))) {}

ScopedRenameStep::~ScopedRenameStep() { injectedRenameStep() = std::move(previous_); }

}  // namespace atomic_writer
