#pragma once

#include <filesystem>
#include <system_error>

// Whether `file` lies directly in `folder`, both taken with their links resolved: a program
// that deletes only its own files asks this first.
inline bool liesDirectlyIn(const std::filesystem::path& file, const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::path resolvedFolder = std::filesystem::weakly_canonical(folder, error);
    if (error) return false;
    const std::filesystem::path resolvedFile = std::filesystem::weakly_canonical(file, error);
    return !error && resolvedFile.parent_path() == resolvedFolder;
}
