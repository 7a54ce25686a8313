#pragma once

#include <filesystem>

// Copies `source` to `target` when no file has that name, else to the first free one of
// "stem-1.ext", "stem-2.ext", ... in the same folder (a clash on IMG_0001.jpg gives
// IMG_0001-1.jpg), and returns the path written. A file never gets replaced, also not one
// that appears between the check and the copy: the next free name is taken.
// Throws std::filesystem::filesystem_error when the copy fails.
std::filesystem::path copyToUniquePath(const std::filesystem::path& source,
                                       const std::filesystem::path& target);
