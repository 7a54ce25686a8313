#include <QString>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "app/kiosk/event/saved_event.h"

// A stored running event that reads is written again as one that reads the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString stored = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QString written = SavedEvent::fromText(stored).text();
        if (SavedEvent::fromText(written).text() != written) __builtin_trap();
    } catch (const std::exception&) {
        // Not such a record: the controller keeps it aside and starts without an event.
    }
    return 0;
}
