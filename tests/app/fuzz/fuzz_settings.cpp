#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/services/settings/settings_file.h"

// Settings that read are written back as the store writes them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto settings = parseSettingsObject(QByteArrayView(data, qsizetype(size)));
    if (settings) {
        const std::string text = settings->dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
        if (!parseSettingsObject(QByteArrayView(text.data(), qsizetype(text.size())))) __builtin_trap();
    }
    return 0;
}
