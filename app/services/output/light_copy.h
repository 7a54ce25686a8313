#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <qcoro/qcorotask.h>

// The small JPEG copy of a photo that an order page shows before the full file arrives: at
// most 1600 pixels on its longer side, quality 82, in the temporary folder's "orvela-light"
// under a folder named by a tag of the source folder's path. Static operations, no state.
class LightCopy {
public:
    LightCopy() = delete;

    static constexpr int kLongestSide = 1600;
    static constexpr int kQuality = 82;

    // <temp>/orvela-light/<tag of the source folder>/<nameFor>.
    static std::filesystem::path destFor(const std::filesystem::path& source, bool edited);
    // "e_" (edited copy) or "o_" (original), the stem, ".jpg".
    static QString nameFor(const std::filesystem::path& source, bool edited);
    // The file name without its extension and without a trailing edit marker ("-edited",
    // "_edit (2)", " Edited", ...), lower-cased: an edited copy and its original share it.
    static QString stemOf(const std::filesystem::path& source);

    // Writes the copy off the calling thread; the destination when written, else none (and
    // one "[light] " log line).
    static QCoro::Task<std::optional<std::filesystem::path>> make(std::filesystem::path source,
                                                                  std::filesystem::path destination);

private:
    static std::optional<std::filesystem::path> _write(const std::filesystem::path& source,
                                                       const std::filesystem::path& destination);
};
