#include "app/support/unique_path.h"

#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path numbered(const fs::path& path, int n) {
    if (n == 0) return path;
    auto name = path.stem().string() + "-" + std::to_string(n) + path.extension().string();
    return path.parent_path() / name;
}

bool taken(const fs::path& path) {
    std::error_code ec;
    // A dangling link counts as taken: writing through it would land elsewhere.
    return fs::exists(fs::symlink_status(path, ec));
}

fs::path _uniquePath(const fs::path& path) {
    int n = 0;
    while (taken(numbered(path, n))) ++n;
    return numbered(path, n);
}

}  // namespace

fs::path copyToUniquePath(const fs::path& source, const fs::path& target) {
    for (;;) {
        const fs::path candidate = _uniquePath(target);
        std::error_code ec;
        fs::copy_file(source, candidate, fs::copy_options::none, ec);
        if (!ec) return candidate;
        // Taken since it was found free: look again.
        if (ec != std::errc::file_exists) throw fs::filesystem_error("Could not copy the file", source, candidate, ec);
    }
}
