#include <QString>
#include <cstddef>
#include <cstdint>

#include "app/mobile/photo_drive/drive_entry.h"

// A queue entry that reads is written again as one that reads the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<drive::Entry> entry = drive::Entry::parse(text);
    if (!entry) return 0;
    const QString written = entry->text();
    const std::optional<drive::Entry> again = drive::Entry::parse(written);
    if (!again || again->text() != written) __builtin_trap();
    return 0;
}
