#pragma once

#include <QByteArrayView>
#include <QString>
#include <filesystem>
#include <string>

// Writes `bytes` as a new file in `folder` named `name`, or, while that is taken, the next
// free name ("stem-1.ext", "stem-2.ext", ...): first into a hidden temporary file made from
// `hiddenTemplate` (QTemporaryFile's form, such as ".Strip-XXXXXX.part") and flushed to the
// disk, then renamed without replacing, so that two writers never share a name and no half
// file ever carries one. Answers the path written; throws std::system_error, leaving no file.
std::filesystem::path writeUnderFreeName(const std::filesystem::path& folder, const std::string& name,
                                         QByteArrayView bytes, const QString& hiddenTemplate);
