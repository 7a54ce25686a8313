#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <filesystem>

// Short stable tags for file names made from longer texts (a folder's path, an address).
namespace name_hash {

// 32-bit FNV-1a: offset basis 0x811C9DC5, prime 16777619, each byte XORed in first.
std::uint32_t fnv1a32(QByteArrayView bytes);

// fnv1a32 of the bytes, unsigned, in lower-case base 36.
QString fnv1aBase36(QByteArrayView bytes);

// The tag of a folder: fnv1aBase36 of its path's bytes as the library holds the folder. Light
// copies are filed under it, and Drive keys end with it, so equal names in two folders differ.
QString folderTag(const std::filesystem::path& folder);

}  // namespace name_hash
