#pragma once

#include <QByteArrayView>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

// Every file the program writes goes through here: the bytes go to a temporary file beside
// the target, are flushed to the disk, and the temporary file is then renamed over the
// target, so a crash leaves either the old file or the new one, never half of one.
namespace atomic_writer {

// Moves `from` over `to`, replacing it; answers the failure, or no error.
using RenameStep =
    std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)>;

// Writes `bytes` as the whole content of `target`. An existing target keeps its permissions;
// a symbolic link stays one, the file it leads to is replaced. Answers the reason as text
// when the file could not be written; the target is then left as it was and no temporary
// file remains.
[[nodiscard]] std::optional<QString> write(const std::filesystem::path& target, QByteArrayView bytes);

// The same for a file that must not exist yet: the rename step never replaces, so a name
// taken meanwhile fails the write (EEXIST) and keeps what is there.
[[nodiscard]] std::optional<QString> writeNew(const std::filesystem::path& target, QByteArrayView bytes);

// Removes the temporary files a write to `target` left when the program died during it
// (only names of the writer's own pattern, beside the file a write would replace).
void removeLeftovers(const std::filesystem::path& target);

// Replaces the rename step of every write for as long as it lives (tests make it fail).
class ScopedRenameStep {
public:
    explicit ScopedRenameStep(RenameStep step);
    ~ScopedRenameStep();
    ScopedRenameStep(const ScopedRenameStep&) = delete;
    ScopedRenameStep& operator=(const ScopedRenameStep&) = delete;

private:
    std::optional<RenameStep> previous_;
};

}  // namespace atomic_writer
