#include "app/support/name_hash.h"

namespace name_hash {

std::uint32_t fnv1a32(QByteArrayView bytes) {
    std::uint32_t hash = 0x811C9DC5u;
    for (const char byte : bytes) {
        hash ^= static_cast<std::uint8_t>(byte);
        hash *= 16777619u;
    }
    return hash;
}

QString fnv1aBase36(QByteArrayView bytes) { return QString::number(fnv1a32(bytes), 36); }

QString folderTag(const std::filesystem::path& folder) {
    const std::string& bytes = folder.native();
    return fnv1aBase36(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

}  // namespace name_hash
