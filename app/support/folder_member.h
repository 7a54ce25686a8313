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

// Whether `a` and `b` name the same file or folder, their links and "." or ".." resolved;
// paths that do not exist are compared as far as they resolve.
inline bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) return true;
    std::error_code otherError;
    const std::filesystem::path resolvedA = std::filesystem::weakly_canonical(a, error);
    const std::filesystem::path resolvedB = std::filesystem::weakly_canonical(b, otherError);
    return !error && !otherError && resolvedA == resolvedB;
}
