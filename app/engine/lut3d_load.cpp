// Loading look tables by path, and a worker's cache of recently used tables.
#include <QByteArrayView>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "app/engine/lut3d.h"
#include "app/engine/lut3d_failure.h"
#include "app/support/regular_file.h"

namespace {

constexpr std::size_t kCachedTables = 6;

// A .cube of the largest size (65 points) written at 17 characters a value takes ~15 MB;
// beyond this a file is no colour table of ours, and reading it would only cost memory.
constexpr std::size_t kMaxCubeBytes = 64u << 20;

bool isCubePath(std::string path) {
    std::transform(path.begin(), path.end(), path.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return path.ends_with(".cube");
}

// The file's bytes; throws the message a render reports. Only regular files are opened, so a
// pipe or a device fails at once instead of blocking the render or reading without end.
std::string fileBytes(const std::string& path, bool isCube) {
    using Kind = regular_file::ReadError::Kind;
    try {
        return regular_file::read(path, isCube ? kMaxCubeBytes : std::numeric_limits<std::size_t>::max());
    } catch (const regular_file::ReadError& error) {
        if (error.kind() == Kind::notRegular)
            failLookFile(isCube ? "Not a 3D .cube file" : "Not a Orvela look file");
        if (error.kind() == Kind::tooLarge) failLookFile("The .cube file is too large");
        failLookFile("Cannot read the look file");
    }
}

Lut3d tableOfFile(const std::string& path) {
    const bool isCube = isCubePath(path);
    const std::string bytes = fileBytes(path, isCube);
    if (!isCube) return Lut3d::decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    if (!QByteArrayView(bytes).isValidUtf8()) failLookFile("The .cube file is not UTF-8 text");
    return Lut3d::parseCube(bytes);
}

}  // namespace

std::shared_ptr<const Lut3d> Lut3d::load(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) return nullptr;
    return std::make_shared<const Lut3d>(tableOfFile(path));
}

std::shared_ptr<const Lut3d> LookCache::load(const std::string& path) {
    const auto cached = std::find_if(entries_.begin(), entries_.end(),
                                     [&](const Entry& entry) { return entry.path == path; });
    if (cached != entries_.end()) {
        std::rotate(cached, cached + 1, entries_.end());
        return entries_.back().table;
    }
    auto table = Lut3d::load(path);
    if (!table) return nullptr;
    entries_.push_back({path, table});
    if (entries_.size() > kCachedTables) entries_.erase(entries_.begin());
    return table;
}
