#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Moving finished files into place without ever replacing one, and making them durable.
namespace platform {

// Renames `from` to `to` only while nothing is at `to`; 0, or the errno (EEXIST when the
// name is taken). Where the file system refuses the no-replace rename (EINVAL: some
// network and FUSE mounts), a hard link to the new name and the removal of the old one
// do the same.
int RenameNoReplace(const std::string& from, const std::string& to);

// Stands in for RenameNoReplace, and so for every move to a free name, for as long as it
// lives (tests make the rename fail). Not for use while other threads move files.
class ScopedRenameNoReplace {
public:
    using Rename = std::function<int(const std::string& from, const std::string& to)>;
    explicit ScopedRenameNoReplace(Rename rename);
    ~ScopedRenameNoReplace();
    ScopedRenameNoReplace(const ScopedRenameNoReplace&) = delete;
    ScopedRenameNoReplace& operator=(const ScopedRenameNoReplace&) = delete;

private:
    Rename previous_;
};

// Moves `from` into `folder` under `name`, or, while that is taken, under UniqueName's next
// free name ("stem-1.ext", ...), never replacing anything; a name taken between the choice
// and the move is passed over. 0 with `moved` set to the path taken, or the errno.
int MoveToFreeName(const std::string& from, std::string_view folder, std::string_view name, std::string& moved);

// A saved file held open from the moment it got its name, so that it can still be flushed
// and measured after another program renamed it (the application names shots as they
// arrive).
class HeldFile {
public:
    HeldFile() = default;
    // Opens `path` for reading; `IsOpen` tells whether that worked.
    explicit HeldFile(const std::string& path);
    HeldFile(HeldFile&& other) noexcept;
    HeldFile& operator=(HeldFile&& other) noexcept;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile();

    bool IsOpen() const { return fd_ >= 0; }
    // Flushes the file's data and the folder it was opened in to the disk (fsync of both);
    // 0, or the errno of the first step that failed (EBADF when the file was never opened).
    int Flush() const;
    // The file's size in bytes now, or -1.
    std::int64_t Size() const;

private:
    int fd_ = -1;
    std::string folder_;
};

}  // namespace platform
