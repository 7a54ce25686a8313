/*
 * Parses arbitrary bytes as a JSON array and reads each element into a BoothSession. A session
 * that reads is written and read again, and the process traps if the second read fails or writes
 * different JSON. Bytes that are no array end the run quietly.
 */
#include <QDateTime>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "app/services/booth/booth_session.h"

// Each stored session that reads is written again as one that reads the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto stored = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (!stored.is_array()) return 0;
    // One fixed clock for both reads, so a value taken from `now` cannot make them differ.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(0);
    for (const nlohmann::json& element : stored) {
        const std::optional<BoothSession> session = BoothSession::fromJson(element, now);
        if (!session) continue;
        const nlohmann::json written = session->toJson();
        const std::optional<BoothSession> again = BoothSession::fromJson(written, now);
        if (!again || nlohmann::json(again->toJson()) != written) __builtin_trap();
    }
    return 0;
}
