#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/models/json_read.h"
#include "app/services/booth/studio_records.h"

// Any answer of the studio server is read into each record or refused with a failure of
// its own kinds; what reads is written again as the same record.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const StudioJson json = StudioJson::parse(data, data + size, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return 0;
    const auto tolerate = [](auto read) {
        try {
            read();
        } catch (const OnlineOrderException&) {
        } catch (const JsonTypeError&) {
        }
    };
    tolerate([&] { OnlineOrder::fromJson(json).driveTarget(); });
    tolerate([&] { OnlineOrderPreview::fromJson(json); });
    tolerate([&] { DeviceLinkCode::fromJson(json); });
    tolerate([&] { LinkApproval::fromJson(json); });
    tolerate([&] { readStudioTime(&json); });
    tolerate([&] {
        const StudioEvent event = StudioEvent::fromJson(json);
        event.target();
        if (!(StudioEvent::fromJson(StudioJson::parse(event.toJson().dump())) == event)) __builtin_trap();
    });
    tolerate([&] {
        const BoothAccount account = BoothAccount::fromJson(json);
        if (!(BoothAccount::fromJson(StudioJson::parse(account.toJson().dump())) == account)) __builtin_trap();
    });
    return 0;
}
